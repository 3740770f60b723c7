/*
 * Builds, once per class, the fixed XML texts that instances and instance names of that class are
 * written from. These are the INSTANCE and INSTANCENAME openings, each feature's property opening,
 * value opening and null element, and the key-binding openings. Each text is kept as a string and
 * also appended to one block. Slot records hold each property's or reference's field offset, its
 * kind and its offsets into the block, so a writer can copy fragments from a single buffer.
 */
#include "ClassText.h"

#include "CimXmlWriter.h"
#include "ValueText.h"

namespace cimserver {

using namespace cimple;

ClassText::ClassText(const Meta_Class* mc)
{
    instance_open = "<INSTANCE CLASSNAME=\"";
    CimXmlWriter::append_escaped(instance_open, mc->name);
    instance_open += "\">";
    name_open = "<INSTANCENAME CLASSNAME=\"";
    CimXmlWriter::append_escaped(name_open, mc->name);
    name_open += "\">";
    // Offsets into the block are stored as 32-bit values and recorded before each append, so each
    // one points at the start of its text.
    instance_open_at = static_cast<std::uint32_t>(block.size());
    block += instance_open;
    name_open_at = static_cast<std::uint32_t>(block.size());
    block += name_open;
    // The ends of the server's own subscriptions, filters and listener
    // destinations, are referenced as clients name them when they subscribe:
    // by name space and keys, without a host. A client that finds its
    // subscriptions again compares these references with the paths of the
    // filters and destinations it enumerates, whole.
    for (const Meta_Class* c = mc; c && !local_path; c = c->super_meta_class)
        local_path = eqi(c->name, "CIM_IndicationFilter") || eqi(c->name, "CIM_ListenerDestination");
    // These vectors are indexed by feature index; entries for methods and for other features stay
    // empty strings.
    feature_open.resize(mc->num_meta_features);
    key_open.resize(mc->num_meta_features);
    value_open.resize(mc->num_meta_features);
    null_property.resize(mc->num_meta_features);
    for (size_t i = 0; i < mc->num_meta_features; i++) {
        const Meta_Feature* mf = mc->meta_features[i];
        std::string& p = feature_open[i];
        if (mf->flags & CIMPLE_FLAG_PROPERTY) {
            auto* mp = reinterpret_cast<const Meta_Property*>(mf);
            p = mp->subscript ? "<PROPERTY.ARRAY NAME=\"" : "<PROPERTY NAME=\"";
            CimXmlWriter::append_escaped(p, mf->name);
            p += "\" TYPE=\"";
            p += type_name(mp->type);
            p += "\">";
            // An array property opens a VALUE.ARRAY instead of a VALUE, and its null form closes
            // PROPERTY.ARRAY; either null form is the empty element with an explicit end tag.
            if (!mp->subscript) {
                value_open[i] = p + "<VALUE>";
                null_property[i] = p + "</PROPERTY>";
            } else {
                value_open[i] = p + "<VALUE.ARRAY>";
                null_property[i] = p + "</PROPERTY.ARRAY>";
            }
        } else if (mf->flags & CIMPLE_FLAG_EMBEDDED_OBJECT) {
            p = "<PROPERTY NAME=\"";
            CimXmlWriter::append_escaped(p, mf->name);
            p += "\" TYPE=\"string\" EmbeddedObject=\"instance\">";
        } else if (mf->flags & CIMPLE_FLAG_REFERENCE) {
            auto* mr = reinterpret_cast<const Meta_Reference*>(mf);
            p = "<PROPERTY.REFERENCE NAME=\"";
            CimXmlWriter::append_escaped(p, mf->name);
            p += "\"";
            // REFERENCECLASS is written only when the reference declares a class.
            if (mr->meta_class) {
                p += " REFERENCECLASS=\"";
                CimXmlWriter::append_escaped(p, mr->meta_class->name);
                p += "\"";
            }
            p += ">";
            // Written as a scalar's: the opening, and the whole element
            // when the reference is null.
            value_open[i] = p;
            null_property[i] = p + "</PROPERTY.REFERENCE>";
        }
        if (mf->flags & (CIMPLE_FLAG_PROPERTY | CIMPLE_FLAG_REFERENCE)) {
            Slot slot{};
            slot.feature = mf;
            slot.index = static_cast<std::uint32_t>(i);
            if (mf->flags & CIMPLE_FLAG_PROPERTY) {
                auto* mp = reinterpret_cast<const Meta_Property*>(mf);
                slot.offset = mp->offset;
                // Kind is chosen in order: any subscript makes ARRAY, then a string makes TEXT,
                // and everything else is SCALAR; escaped is set only for CHAR16.
                slot.kind = mp->subscript ? Kind::ARRAY : mp->type == STRING ? Kind::TEXT : Kind::SCALAR;
                slot.escaped = mp->type == CHAR16;
                slot.type = mp->type;
            } else {
                slot.offset = reinterpret_cast<const Meta_Reference*>(mf)->offset;
                slot.kind = Kind::REFERENCE;
            }
            // The value opening and the null element are appended back to back, and the slot
            // records where each one starts and how long it is.
            slot.value_open = static_cast<std::uint32_t>(block.size());
            slot.value_open_size = static_cast<std::uint32_t>(value_open[i].size());
            block += value_open[i];
            slot.null_at = static_cast<std::uint32_t>(block.size());
            slot.null_size = static_cast<std::uint32_t>(null_property[i].size());
            block += null_property[i];
            slots.push_back(slot);
        }
        // A reference key's opening has no KEYVALUE, because the reference element follows it
        // directly.
        if (mf->flags & CIMPLE_FLAG_KEY) {
            keys.push_back(i);
            std::string& k = key_open[i];
            k = "<KEYBINDING NAME=\"";
            CimXmlWriter::append_escaped(k, mf->name);
            k += "\">";
            if (mf->flags & CIMPLE_FLAG_PROPERTY) {
                k += "<KEYVALUE VALUETYPE=\"";
                k += key_value_type(reinterpret_cast<const Meta_Property*>(mf)->type);
                k += "\">";
            }
            if (mf->flags & (CIMPLE_FLAG_PROPERTY | CIMPLE_FLAG_REFERENCE)) {
                // This relies on the slot pushed just above for this same feature; only the
                // opening is redirected to the key text, and null_at still points at the
                // property's null element.
                Slot slot = slots.back(); // the key's slot, made above
                slot.value_open = static_cast<std::uint32_t>(block.size());
                slot.value_open_size = static_cast<std::uint32_t>(k.size());
                block += k;
                key_slots.push_back(slot);
            }
        }
    }
    // The block ends with PAD zero bytes after the last text; none of the recorded offsets or
    // sizes include them.
    block.append(PAD, '\0');
}

} // namespace cimserver
