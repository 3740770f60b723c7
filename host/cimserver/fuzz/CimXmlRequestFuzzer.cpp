// libFuzzer target: arbitrary bytes as a CIM-XML request body. The body is
// loaded as CimOperations::handle loads it and its call is read as the
// operations read theirs (instance names, instances, named instances,
// class names, method parameters) against the framework's small test
// schema, whose classes have every kind of feature a request can bind:
// keys, arrays, references, reference arrays and embedded instances. Each
// property value read must write out to texts that read back the same.
#include "CimXmlReader.h"
#include "RequestDocument.h"
#include "Test_Schema.h"
#include "ValueText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cimple;
using namespace cimserver;

namespace {

// Every property of the instance (and of what its references and embedded
// instances hold) gives texts that another instance takes and gives back.
void check_values(const Instance* inst, int depth = 0)
{
    if (!inst || depth > 64)
        return;
    const Meta_Class* mc = inst->meta_class;
    Instance_Ptr copy(create(mc));
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = reinterpret_cast<const Meta_Property*>(mf);
            std::vector<std::string> texts, again;
            if (!property_texts(inst, mp, texts))
                continue;
            if (!set_property_texts(copy.get(), mp, texts, mp->subscript != 0))
                std::abort();
            if (!property_texts(copy.get(), mp, again) || again != texts)
                std::abort();
        } else if (mf->flags & CIMPLE_FLAG_REFERENCE) {
            auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
            if (mr->subscript == 0) {
                check_values(*static_cast<Instance* const*>(field_of(inst, mr->offset)), depth + 1);
            } else {
                const auto& refs = *static_cast<const Array<Instance*>*>(field_of(inst, mr->offset));
                for (size_t j = 0; j < refs.size(); j++)
                    check_values(refs[j], depth + 1);
            }
        }
    }
}

void intrinsic(const CimXmlReader& reader, pugi::xml_node call)
{
    (void)CimXmlReader::name_space(call.child("LOCALNAMESPACEPATH"));
    for (pugi::xml_node p : call.children("IPARAMVALUE")) {
        pugi::xml_node v = p.first_child();
        CimError error;
        Instance_Ptr inst;
        if (named(v, "INSTANCENAME")) {
            inst = reader.from_instance_name(v, nullptr, error);
        } else if (named(v, "INSTANCE")) {
            inst = reader.from_instance(v, error);
        } else if (named(v, "VALUE.NAMEDINSTANCE")) {
            Instance_Ptr name = reader.from_instance_name(v.child("INSTANCENAME"), nullptr, error);
            check_values(name.get());
            inst = reader.from_instance(v.child("INSTANCE"), error);
        } else if (named(v, "CLASSNAME")) {
            (void)reader.class_named(v.attribute("NAME").value(), nullptr, error);
        }
        check_values(inst.get());
    }
}

// The object and parameters of a method call, read as CimOperations reads
// them.
void extrinsic(const CimXmlReader& reader, pugi::xml_node call)
{
    CimError error;
    const Meta_Class* mc = nullptr;
    Instance_Ptr target;
    if (pugi::xml_node lip = call.child("LOCALINSTANCEPATH")) {
        (void)CimXmlReader::name_space(lip.child("LOCALNAMESPACEPATH"));
        target = reader.from_instance_name(lip.child("INSTANCENAME"), nullptr, error);
        if (target)
            mc = target->meta_class;
    } else if (pugi::xml_node lcp = call.child("LOCALCLASSPATH")) {
        mc = reader.class_named(lcp.child("CLASSNAME").attribute("NAME").value(), nullptr, error);
    }
    if (!mc)
        return;
    check_values(target.get());
    const Meta_Method* mm = find_method(mc, call.attribute("NAME").value());
    if (!mm)
        return;
    Instance_Ptr method(create(mm));
    nullify_properties(method.get());
    for (pugi::xml_node pv : call.children("PARAMVALUE")) {
        const char* pname = pv.attribute("NAME").value();
        const Meta_Feature* pf = nullptr;
        for (size_t i = 0; i < mm->num_meta_features; i++)
            if (eqi(mm->meta_features[i]->name, pname) && (mm->meta_features[i]->flags & CIMPLE_FLAG_IN))
                pf = mm->meta_features[i];
        if (!pf || !reader.set_feature(method.get(), pf, pv, error))
            return;
    }
    check_values(method.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CimXmlReader reader(&test_repository);
    const std::string body(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    if (!RequestDocument::load(body, doc))
        return 0;
    pugi::xml_node simple = doc.child("CIM").child("MESSAGE").child("SIMPLEREQ");
    if (pugi::xml_node imethod = simple.child("IMETHODCALL"))
        intrinsic(reader, imethod);
    else if (pugi::xml_node method = simple.child("METHODCALL"))
        extrinsic(reader, method);
    return 0;
}
