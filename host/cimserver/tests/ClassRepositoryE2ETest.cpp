// End to end: the classes cimserver serves carry the qualifiers a standard
// client reads them through (value maps and their names, In(false) of
// outputs), the class operations honour LocalOnly, IncludeQualifiers and
// IncludeClassOrigin, a client finds the arrays through the registered
// profiles by organisation and name, and every value the providers write on
// the simulated scenarios lies inside its property's value map.
#include "CimClient.h"
#include "CimserverProcess.h"

#include <ArraysimProcess.hpp>
#include <TempInstallDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cimserver::test {
namespace {

const char* const INTEROP = "interop";
const char* const ARRAYS = "root/kestris";

std::string flag(const char* name, bool value)
{
    return std::string("<IPARAMVALUE NAME=\"") + name + "\"><VALUE>" + (value ? "TRUE" : "FALSE") +
           "</VALUE></IPARAMVALUE>";
}

std::string raw(pugi::xml_node n)
{
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// The values of a qualifier element (one for a scalar).
std::vector<std::string> values_of(pugi::xml_node qualifier)
{
    std::vector<std::string> out;
    for (auto v : qualifier.select_nodes(".//VALUE"))
        out.emplace_back(v.node().text().get());
    return out;
}

// A feature's value map: its ValueMap entries and their Values names.
struct ValueMap {
    std::vector<std::string> map;
    std::vector<std::string> names;

    // The name of a value; empty when the map does not name it.
    std::string name_of(const std::string& value) const
    {
        for (size_t i = 0; i < map.size() && i < names.size(); i++)
            if (map[i] == value)
                return names[i];
        return "";
    }

    // True when the value is one the map lists or lies in one of its
    // ranges ("a..b", "a..", "..b"); the bare ".." marks reserved values,
    // which no provider may write.
    bool holds(const std::string& value) const
    {
        for (const auto& entry : map) {
            if (entry == value)
                return true;
            size_t dots = entry.find("..");
            if (dots == std::string::npos || entry == "..")
                continue;
            char* end = nullptr;
            long long v = std::strtoll(value.c_str(), &end, 0);
            if (end == value.c_str() || *end != '\0')
                continue;
            const std::string low = entry.substr(0, dots), high = entry.substr(dots + 2);
            if ((low.empty() || v >= std::strtoll(low.c_str(), nullptr, 0)) &&
                (high.empty() || v <= std::strtoll(high.c_str(), nullptr, 0)))
                return true;
        }
        return false;
    }
};

ValueMap value_map(pugi::xml_node feature)
{
    ValueMap m;
    m.map = values_of(feature.find_child_by_attribute("QUALIFIER", "NAME", "ValueMap"));
    m.names = values_of(feature.find_child_by_attribute("QUALIFIER", "NAME", "Values"));
    return m;
}

class ClassRepositoryE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sim = std::make_unique<testsupport::ArraysimProcess>("coverage", std::vector<std::string>{"--distinct-addresses"});
        install = std::make_unique<smis::test::TempInstallDir>();
        std::vector<std::string> env;
        for (size_t i = 0; i < sim->arrayCount(); ++i)
            env.push_back("StorageIP=" + sim->address(i) + "," + std::to_string(sim->port(i)));
        install->writeEnv(env);
        server = std::make_unique<CimserverProcess>(install->path());
        CimserverProcess::wait_for_tables(install->path(), sim->addresses());
    }
    static void TearDownTestSuite()
    {
        EXPECT_EQ(server->stop(), 0) << server->output();
        server.reset();
        install.reset();
        sim.reset();
    }

    static CimReply get_class(const std::string& name, const std::string& options, const char* ns = ARRAYS)
    {
        CimClient client(server->port());
        CimReply r;
        client.call("GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", name) + options, ns),
                    r);
        EXPECT_EQ(r.error_code, 0) << r.body;
        return r;
    }

    static std::unique_ptr<testsupport::ArraysimProcess> sim;
    static std::unique_ptr<smis::test::TempInstallDir> install;
    static std::unique_ptr<CimserverProcess> server;
};

std::unique_ptr<testsupport::ArraysimProcess> ClassRepositoryE2E::sim;
std::unique_ptr<smis::test::TempInstallDir> ClassRepositoryE2E::install;
std::unique_ptr<CimserverProcess> ClassRepositoryE2E::server;

// A client's profile discovery: the registered profiles in interop, their
// organisation read through the class's value map, the ("SNIA", "Array")
// profile, and through it each array's system.
TEST_F(ClassRepositoryE2E, AClientFindsTheArraysThroughTheSniaArrayProfile)
{
    CimReply cls = get_class("CIM_RegisteredProfile", flag("IncludeQualifiers", true), INTEROP);
    const ValueMap organizations =
        value_map(cls.doc.select_node("//PROPERTY[@NAME='RegisteredOrganization']").node());
    ASSERT_EQ(organizations.name_of("11"), "SNIA") << cls.body;

    CimClient client(server->port());
    CimReply profiles;
    client.call("EnumerateInstances",
                CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "CIM_RegisteredProfile"),
                                   INTEROP),
                profiles);
    std::vector<pugi::xml_node> arrays;
    for (auto named : profiles.all("VALUE.NAMEDINSTANCE")) {
        auto instance = named.child("INSTANCE");
        auto text = [&](const char* property) {
            return std::string(
                instance.find_child_by_attribute("PROPERTY", "NAME", property).child("VALUE").text().get());
        };
        if (organizations.name_of(text("RegisteredOrganization")) == "SNIA" && text("RegisteredName") == "Array")
            arrays.push_back(named.child("INSTANCENAME"));
    }
    ASSERT_EQ(arrays.size(), 1u) << profiles.body;

    CimReply systems;
    client.call("AssociatorNames",
                CimClient::imethod("AssociatorNames",
                                   "<IPARAMVALUE NAME=\"ObjectName\">" + raw(arrays[0]) + "</IPARAMVALUE>" +
                                       CimClient::class_param("AssocClass", "CIM_ElementConformsToProfile") +
                                       CimClient::class_param("ResultClass", "CIM_ComputerSystem"),
                                   INTEROP),
                systems);
    std::set<std::string> found;
    for (auto name : systems.all("INSTANCENAME")) {
        EXPECT_STREQ(name.attribute("CLASSNAME").value(), "VELDARO_StorageComputerSystem");
        found.insert(name.find_child_by_attribute("KEYBINDING", "NAME", "Name").child_value("KEYVALUE"));
    }
    const std::vector<std::string> addresses = sim->addresses();
    EXPECT_EQ(found, std::set<std::string>(addresses.begin(), addresses.end())) << systems.body;
}

TEST_F(ClassRepositoryE2E, GetClassHonoursItsOptions)
{
    struct Case {
        const char* what;
        std::string options;
        bool inherited;    // OperationalStatus, inherited, is there
        bool value_map;    // its ValueMap is there
        bool class_origin; // it names CIM_ManagedSystemElement as its origin
    };
    const Case cases[] = {
        {"defaults: local features with qualifiers", "", false, false, false},
        {"every feature with qualifiers", flag("LocalOnly", false), true, true, false},
        {"every feature without qualifiers", flag("LocalOnly", false) + flag("IncludeQualifiers", false), true,
         false, false},
        {"every feature with its origin", flag("LocalOnly", false) + flag("IncludeClassOrigin", true), true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CimReply r = get_class("VELDARO_StorageVolume", c.options);
        auto status = r.doc.select_node("//CLASS/PROPERTY.ARRAY[@NAME='OperationalStatus']").node();
        ASSERT_EQ(static_cast<bool>(status), c.inherited) << r.body;
        if (!status)
            continue;
        EXPECT_EQ(static_cast<bool>(status.find_child_by_attribute("QUALIFIER", "NAME", "ValueMap")), c.value_map);
        EXPECT_EQ(std::string(status.attribute("CLASSORIGIN").value()),
                  c.class_origin ? "CIM_ManagedSystemElement" : "");
        // Keys carry their qualifier whatever is asked: clients build names from them.
        auto key = r.doc.select_node("//CLASS/PROPERTY[@NAME='DeviceID']").node();
        EXPECT_TRUE(key.find_child_by_attribute("QUALIFIER", "NAME", "Key")) << r.body;
    }
}

// GetClass's PropertyList keeps the properties and references it names (by
// name without regard to case, names the class lacks ignored), whatever
// LocalOnly leaves; methods stay. An empty list keeps none.
TEST_F(ClassRepositoryE2E, GetClassWritesOnlyTheListedProperties)
{
    auto list = [](std::vector<std::string> names) {
        std::string p = "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY>";
        for (const auto& n : names)
            p += "<VALUE>" + n + "</VALUE>";
        return p + "</VALUE.ARRAY></IPARAMVALUE>";
    };
    struct Case {
        const char* what;
        std::string cls;
        std::string options;
        std::set<std::string> properties;
    };
    const Case cases[] = {
        {"two of the volume's", "VELDARO_StorageVolume",
         flag("LocalOnly", false) + list({"deviceid", "OperationalStatus", "NoSuchProperty"}),
         {"DeviceID", "OperationalStatus"}},
        {"an inherited one under LocalOnly", "VELDARO_StorageVolume", list({"DeviceID", "OperationalStatus"}), {}},
        {"none", "VELDARO_StorageVolume", flag("LocalOnly", false) + list({}), {}},
        {"a reference of an association", "CIM_SystemDevice", flag("LocalOnly", false) + list({"PartComponent"}),
         {"PartComponent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CimReply r = get_class(c.cls, c.options);
        std::set<std::string> written;
        for (auto p : r.doc.select_nodes("//CLASS/*[starts-with(name(), 'PROPERTY')]"))
            written.insert(p.node().attribute("NAME").value());
        EXPECT_EQ(written, c.properties);
    }
    // The methods are not properties: the list leaves them.
    CimReply service = get_class("VELDARO_StorageConfigurationService", flag("LocalOnly", false) + list({}));
    EXPECT_TRUE(service.doc.select_node("//CLASS/METHOD[@NAME='CreateOrModifyElementFromStoragePool']"))
        << service.body;
    EXPECT_FALSE(service.doc.select_node("//CLASS/PROPERTY")) << service.body;
}

// The association operations on a class path answer from the class
// repository: the association classes that refer to the class or one of its
// superclasses, and the classes at their other ends, each once, with their
// class paths; AssocClass and ResultClass take their subclasses, Role and
// ResultRole name the ends.
TEST_F(ClassRepositoryE2E, AssociationOperationsOnAClassAnswerTheSchemasAssociationsAndAssociatedClasses)
{
    const std::string object = "<IPARAMVALUE NAME=\"ObjectName\"><CLASSNAME NAME=\"VELDARO_StorageVolume\"/></IPARAMVALUE>";
    const std::string role = "<IPARAMVALUE NAME=\"Role\"><VALUE>%</VALUE></IPARAMVALUE>";
    auto named_role = [&](const char* name, const char* value) {
        std::string r = role;
        r.replace(r.find("Role"), 4, name);
        r.replace(r.find('%'), 1, value);
        return r;
    };
    using Names = std::set<std::string>;
    struct Case {
        const char* op;
        std::string params;
        Names exactly;  // when not empty: the answer's classes
        Names included; // else: these among them
        Names excluded; // and not these
    };
    const Case cases[] = {
        {"AssociatorNames", CimClient::class_param("AssocClass", "CIM_SystemDevice"), {"CIM_System"}, {}, {}},
        // The subclass of the association leads to the same far class.
        {"AssociatorNames", CimClient::class_param("AssocClass", "CIM_AllocatedFromStoragePool"), {"CIM_StoragePool"}, {}, {}},
        {"AssociatorNames",
         CimClient::class_param("AssocClass", "CIM_AllocatedFromStoragePool") + named_role("Role", "dependent") +
             named_role("ResultRole", "Antecedent") + CimClient::class_param("ResultClass", "CIM_ManagedElement"),
         {"CIM_StoragePool"}, {}, {}},
        // A volume is no pool: no association leads from it as Antecedent,
        // and a far class is not taken for one of its superclasses.
        {"AssociatorNames",
         CimClient::class_param("AssocClass", "CIM_AllocatedFromStoragePool") + named_role("Role", "Antecedent"),
         {}, {}, {"CIM_StoragePool", "CIM_LogicalElement"}},
        {"AssociatorNames",
         CimClient::class_param("AssocClass", "CIM_AllocatedFromStoragePool") +
             CimClient::class_param("ResultClass", "VELDARO_RAIDStoragePool"),
         {}, {}, {"CIM_StoragePool"}},
        {"AssociatorNames", "", {}, {"CIM_System", "CIM_StoragePool"}, {"VELDARO_StorageVolume"}},
        {"ReferenceNames", CimClient::class_param("ResultClass", "CIM_AllocatedFromStoragePool"),
         {"CIM_AllocatedFromStoragePool", "VELDARO_AllocatedFromStoragePool"}, {}, {}},
        {"ReferenceNames", "", {},
         {"CIM_SystemDevice", "CIM_SystemComponent", "CIM_AllocatedFromStoragePool", "VELDARO_AllocatedFromStoragePool"},
         // Associations of pools and systems, and of profiles among
         // themselves, do not refer to a volume.
         {"CIM_HostedStoragePool", "CIM_SubProfileRequiresProfile", "VELDARO_StorageVolume"}},
        {"ReferenceNames", named_role("Role", "GroupComponent") + CimClient::class_param("ResultClass", "CIM_SystemDevice"),
         {}, {}, {"CIM_SystemDevice"}},
    };
    CimClient client(server->port());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.params);
        CimReply r;
        client.call(c.op, CimClient::imethod(c.op, object + c.params), r);
        ASSERT_EQ(r.error_code, 0) << r.body;
        Names found;
        for (auto path : r.all("OBJECTPATH")) {
            auto cp = path.child("CLASSPATH");
            ASSERT_TRUE(cp) << r.body;
            std::string ns;
            for (auto part : cp.child("NAMESPACEPATH").child("LOCALNAMESPACEPATH").children("NAMESPACE"))
                ns += (ns.empty() ? "" : "/") + std::string(part.attribute("NAME").value());
            EXPECT_EQ(ns, ARRAYS);
            EXPECT_FALSE(std::string(cp.child("NAMESPACEPATH").child_value("HOST")).empty());
            EXPECT_TRUE(found.insert(cp.child("CLASSNAME").attribute("NAME").value()).second) << "twice: " << r.body;
        }
        EXPECT_TRUE(r.all("INSTANCENAME").empty()) << r.body;
        if (c.exactly.empty() && c.included.empty()) {
            EXPECT_TRUE(found.empty()) << r.body;
        }
        if (!c.exactly.empty()) {
            EXPECT_EQ(found, c.exactly) << r.body;
        }
        for (const auto& name : c.included)
            EXPECT_EQ(found.count(name), 1u) << name << " missing: " << r.body;
        for (const auto& name : c.excluded)
            EXPECT_EQ(found.count(name), 0u) << name << " answered: " << r.body;
    }

    // The classes themselves, whole, each with its class path; their
    // qualifiers when asked.
    CimReply pools;
    client.call("Associators",
                CimClient::imethod("Associators", object + CimClient::class_param("AssocClass", "CIM_AllocatedFromStoragePool")),
                pools);
    ASSERT_EQ(pools.error_code, 0) << pools.body;
    auto objects = pools.all("VALUE.OBJECTWITHPATH");
    ASSERT_EQ(objects.size(), 1u) << pools.body;
    EXPECT_STREQ(objects[0].child("CLASSPATH").child("CLASSNAME").attribute("NAME").value(), "CIM_StoragePool");
    auto pool = objects[0].child("CLASS");
    EXPECT_STREQ(pool.attribute("NAME").value(), "CIM_StoragePool");
    EXPECT_TRUE(pool.find_child_by_attribute("PROPERTY", "NAME", "InstanceID")) << pools.body;
    EXPECT_TRUE(pool.find_child_by_attribute("PROPERTY", "NAME", "ElementName")) << "inherited: " << pools.body;
    EXPECT_TRUE(pools.doc.select_nodes("//QUALIFIER[@NAME='ValueMap']").empty()) << pools.body;

    CimReply devices;
    client.call("References",
                CimClient::imethod("References", object + CimClient::class_param("ResultClass", "CIM_SystemDevice") +
                                                     flag("IncludeQualifiers", true)),
                devices);
    ASSERT_EQ(devices.error_code, 0) << devices.body;
    objects = devices.all("VALUE.OBJECTWITHPATH");
    ASSERT_EQ(objects.size(), 1u) << devices.body;
    auto device = objects[0].child("CLASS");
    EXPECT_STREQ(device.attribute("NAME").value(), "CIM_SystemDevice");
    EXPECT_STREQ(device.find_child_by_attribute("PROPERTY.REFERENCE", "NAME", "PartComponent")
                     .attribute("REFERENCECLASS").value(),
                 "CIM_LogicalDevice")
        << devices.body;
    EXPECT_TRUE(device.find_child_by_attribute("QUALIFIER", "NAME", "Association")) << devices.body;
    EXPECT_FALSE(devices.doc.select_nodes("//QUALIFIER[@NAME='Override']").empty()) << devices.body;

    // A class the server does not know is refused, as before.
    CimReply unknown;
    client.call("ReferenceNames",
                CimClient::imethod("ReferenceNames",
                                   "<IPARAMVALUE NAME=\"ObjectName\"><CLASSNAME NAME=\"VELDARO_NoSuchClass\"/></IPARAMVALUE>"),
                unknown);
    EXPECT_NE(unknown.error_code, 0) << unknown.body;
}

TEST_F(ClassRepositoryE2E, ValueMappedFeaturesCarryTheirMapsAndNames)
{
    CimClient client(server->port());
    CimReply all;
    client.call("EnumerateClasses",
                CimClient::imethod("EnumerateClasses", flag("DeepInheritance", true) + flag("LocalOnly", false)), all);
    ASSERT_EQ(all.error_code, 0);
    std::map<std::string, pugi::xml_node> classes;
    for (auto c : all.all("CLASS"))
        classes[c.attribute("NAME").value()] = c;

    // What standard clients read through their maps.
    struct Case {
        const char* cls;
        const char* feature; // "Method" or "Method.Parameter" for methods
        const char* value;
        const char* name;
    };
    const Case cases[] = {
        {"VELDARO_RegisteredProfile", "RegisteredOrganization", "11", "SNIA"},
        {"VELDARO_StorageVolume", "OperationalStatus", "2", "OK"},
        {"VELDARO_StorageVolume", "HealthState", "5", "OK"},
        {"VELDARO_StorageVolume", "EnabledState", "2", "Enabled"},
        {"VELDARO_RAIDStoragePool", "Usage", "2", "Unrestricted"},
        {"VELDARO_StorageConfigurationService", "CreateOrModifyElementFromStoragePool", "4097", "Size Not Supported"},
        {"VELDARO_StorageConfigurationService", "CreateOrModifyElementFromStoragePool.ElementType", "2",
         "StorageVolume"},
        {"VELDARO_StorageSynchronized", "SyncType", "6", "Mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.feature);
        ASSERT_TRUE(classes.count(c.cls));
        const std::string feature = c.feature;
        const size_t dot = feature.find('.');
        pugi::xml_node node;
        if (dot == std::string::npos) {
            node = classes[c.cls].find_child_by_attribute("NAME", c.feature);
        } else {
            node = classes[c.cls]
                       .find_child_by_attribute("METHOD", "NAME", feature.substr(0, dot).c_str())
                       .find_child_by_attribute("NAME", feature.substr(dot + 1).c_str());
        }
        ASSERT_TRUE(node);
        EXPECT_EQ(value_map(node).name_of(c.value), c.name);
    }

    // Every map names each of its values, and every output-only parameter
    // says In(false).
    for (auto& [name, cls] : classes) {
        for (auto q : cls.select_nodes(".//QUALIFIER[@NAME='ValueMap']")) {
            auto feature = q.node().parent();
            auto values = feature.find_child_by_attribute("QUALIFIER", "NAME", "Values");
            if (values) {
                EXPECT_EQ(values_of(q.node()).size(), values_of(values).size())
                    << name << "." << feature.attribute("NAME").value();
            }
        }
        for (auto p : cls.select_nodes(".//METHOD/*[starts-with(name(), 'PARAMETER')]")) {
            auto in = p.node().find_child_by_attribute("QUALIFIER", "NAME", "In");
            auto out = p.node().find_child_by_attribute("QUALIFIER", "NAME", "Out");
            const std::string where = name + "." + p.node().parent().attribute("NAME").value() + "." +
                                      p.node().attribute("NAME").value();
            ASSERT_TRUE(in) << where;
            if (std::string(in.child_value("VALUE")) == "FALSE") {
                EXPECT_TRUE(out) << where;
            }
        }
    }
}

// Every value the providers write on a scenario lies inside its property's
// value map, but for the known departures below, which the test lists in
// its output:
// - 0 or an empty text in a property that no builder fills: every property
//   of a built instance is present, with the class's default value;
// - ValidHardwareIdTypes 6: the array's own code of a SAS address, which the
//   published map names 7.
class ProviderValues : public ::testing::TestWithParam<const char*> {};

const std::set<std::string> KNOWN_DEPARTURES = {
    "VELDARO_ProtocolControllerMaskingCapabilities.ValidHardwareIdTypes=6",
};

TEST_P(ProviderValues, LieInsideTheirValueMaps)
{
    testsupport::ArraysimProcess sim(GetParam(), {"--distinct-addresses"});
    smis::test::TempInstallDir install;
    std::vector<std::string> env;
    for (size_t i = 0; i < sim.arrayCount(); ++i)
        env.push_back("StorageIP=" + sim.address(i) + "," + std::to_string(sim.port(i)));
    install.writeEnv(env);
    CimserverProcess server(install.path());
    CimserverProcess::wait_for_tables(install.path(), sim.addresses());
    CimClient client(server.port());

    std::map<std::string, std::map<std::string, ValueMap>> maps; // class -> property -> map
    auto maps_of = [&](const std::string& cls, const char* ns) -> const std::map<std::string, ValueMap>& {
        auto [it, fresh] = maps.try_emplace(cls);
        if (fresh) {
            CimReply r;
            client.call("GetClass",
                        CimClient::imethod("GetClass", CimClient::class_param("ClassName", cls) +
                                                           flag("LocalOnly", false),
                                           ns),
                        r);
            for (auto p : r.doc.select_nodes("//CLASS/*[QUALIFIER/@NAME='ValueMap']"))
                it->second[p.node().attribute("NAME").value()] = value_map(p.node());
        }
        return it->second;
    };

    size_t checked = 0;
    std::set<std::string> outside, known;
    // Every instance: those of the root classes (elements and associations).
    CimReply roots;
    client.call("EnumerateClassNames", CimClient::imethod("EnumerateClassNames", ""), roots);
    std::vector<std::string> root_names;
    for (auto n : roots.all("CLASSNAME"))
        root_names.emplace_back(n.attribute("NAME").value());
    ASSERT_FALSE(root_names.empty()) << roots.body;
    auto check = [&](const CimReply& answer, const char* ns) {
        for (auto inst : answer.all("INSTANCE")) {
            if (std::string(inst.parent().name()) != "VALUE.NAMEDINSTANCE")
                continue;
            const std::string cls = inst.attribute("CLASSNAME").value();
            const auto& props = maps_of(cls, ns);
            for (auto p : inst.children()) {
                auto it = props.find(p.attribute("NAME").value());
                if (it == props.end())
                    continue;
                for (auto v : p.select_nodes(".//VALUE")) {
                    ++checked;
                    const std::string value = v.node().text().get();
                    if (it->second.holds(value))
                        continue;
                    const std::string what = cls + "." + it->first + "=" + value;
                    if (value == "0" || value.empty() || KNOWN_DEPARTURES.count(what))
                        known.insert(what);
                    else
                        outside.insert(what);
                }
            }
        }
    };
    for (const char* ns : {ARRAYS, INTEROP}) {
        for (const auto& root : root_names) {
            CimReply all;
            client.call("EnumerateInstances",
                        CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", root), ns), all);
            if (all.error_code == 7) // CIM_ERR_NOT_SUPPORTED: indications are not enumerated
                continue;
            ASSERT_EQ(all.error_code, 0) << root << " in " << ns << ": " << all.body.substr(0, 2000);
            check(all, ns);
        }
    }
    auto listed = [](const std::set<std::string>& values) {
        std::string list;
        for (const auto& v : values)
            list += "  " + v + "\n";
        return list;
    };
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(outside.empty()) << listed(outside);
    std::cout << "known departures from the value maps on " << GetParam() << ":\n" << listed(known);
    EXPECT_EQ(server.stop(), 0) << server.output();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProviderValues, ::testing::Values("small", "coverage", "masking"));

} // namespace
} // namespace cimserver::test
