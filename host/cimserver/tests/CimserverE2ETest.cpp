// End to end: wbemcli and raw CIM-XML requests against cimserver hosting the
// provider module on the simulated `small` array.
#include "CimClient.h"
#include "CimserverProcess.h"
#include "SimulatedServer.h"
#include "TestCertificate.h"

#include <BuildTree.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace cimserver::test {
namespace {

// An operation and the CIM error code its answer must carry.
struct ErrorCase {
    const char* op;
    std::string body;
    int code;
};

void expect_error_codes(CimClient& client, const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.op + (" " + c.body.substr(c.body.find("SIMPLEREQ"), 300)));
        CimReply r;
        client.call(c.op, c.body, r);
        EXPECT_EQ(r.http_status, 200);
        EXPECT_EQ(r.error_code, c.code) << r.body;
    }
}

class CimserverE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setup = std::make_unique<SimulatedServer>("small");
        sim = &setup->sim;
        install = &setup->install;
        server = &setup->server;
        // Instances of pools, extents and their associations depend on both
        // the configuration table and the status records; the tests compare
        // enumerations made at different moments, so they start once the
        // polling service has stored both for every array.
        CimserverProcess::wait_for_tables(install->path(), sim->addresses());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        // The status file is written as each kind of status record arrives,
        // so its presence says that the first kind is in: the tests start
        // once two readings of every served class half a second apart agree.
        for (auto before = landed(); std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            auto now = landed();
            if (now == before)
                break;
            before = std::move(now);
        }
    }
    static void TearDownTestSuite()
    {
        int rc = server->stop();
        EXPECT_EQ(rc, 0) << server->output();
        setup.reset();
    }

    static std::map<std::string, bool> classes()
    {
        CimClient client(server->port());
        return repository_classes(client);
    }
    static std::map<std::string, std::vector<std::string>> landed()
    {
        CimClient client(server->port());
        return landed_classes(client);
    }

    static std::unique_ptr<SimulatedServer> setup;
    static testsupport::ArraysimProcess* sim;
    static smis::test::TempInstallDir* install;
    static CimserverProcess* server;
};

std::unique_ptr<SimulatedServer> CimserverE2E::setup;
testsupport::ArraysimProcess* CimserverE2E::sim;
smis::test::TempInstallDir* CimserverE2E::install;
CimserverProcess* CimserverE2E::server;

TEST_F(CimserverE2E, WbemcliListsClassNamesAndShowsAClassWithItsKeys)
{
    CommandResult names = CimserverProcess::wbemcli({"-nl", "ecn", server->url()});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_NE(names.out.find("CIM_ManagedElement"), std::string::npos) << names.out;

    CommandResult deep = CimserverProcess::wbemcli({"-nl", "ecn", server->url(":CIM_ManagedElement")});
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_NE(deep.out.find("VELDARO_StorageVolume"), std::string::npos) << deep.out;

    // wbemcli shows the class's properties; with -dx it also prints the reply
    // it parsed, where the keys carry their qualifier.
    CommandResult cls = CimserverProcess::wbemcli({"-dx", "gc", server->url(":VELDARO_StorageVolume")});
    ASSERT_EQ(cls.status, 0) << cls.err;
    const std::string dump = cls.out + cls.err;
    // (wbemcli asks for the class origins, which stand among the attributes.)
    auto keyed = [&](const char* name) {
        return std::regex_search(dump, std::regex(std::string("<PROPERTY NAME=\"") + name +
                                                  "\" TYPE=\"string\"[^>]*><QUALIFIER NAME=\"Key\""));
    };
    for (const char* key : {"SystemCreationClassName", "SystemName", "CreationClassName", "DeviceID"})
        EXPECT_TRUE(keyed(key)) << key;
    EXPECT_FALSE(keyed("ElementName"));
}

TEST_F(CimserverE2E, ClassesCarryInAndOutQualifiersOfMethodParameters)
{
    CimClient client(server->port());
    CimReply r;
    client.call("GetClass",
                CimClient::imethod("GetClass", CimClient::class_param("ClassName", "CIM_StorageConfigurationService") +
                                                   "<IPARAMVALUE NAME=\"LocalOnly\"><VALUE>FALSE</VALUE></IPARAMVALUE>"),
                r);
    ASSERT_EQ(r.error_code, 0) << r.body;
    auto method = r.doc.select_node("//METHOD[@NAME='CreateOrModifyElementFromStoragePool']").node();
    ASSERT_TRUE(method) << r.body;
    auto size = method.find_child_by_attribute("NAME", "Size");
    ASSERT_TRUE(size);
    EXPECT_TRUE(size.find_child_by_attribute("QUALIFIER", "NAME", "In"));
    EXPECT_TRUE(size.find_child_by_attribute("QUALIFIER", "NAME", "Out"));
    auto job = method.find_child_by_attribute("NAME", "Job");
    ASSERT_TRUE(job);
    EXPECT_EQ(std::string(job.name()), "PARAMETER.REFERENCE");
    // An output-only parameter says In(false): In defaults to true.
    EXPECT_STREQ(job.find_child_by_attribute("QUALIFIER", "NAME", "In").child_value("VALUE"), "FALSE") << r.body;
    EXPECT_TRUE(job.find_child_by_attribute("QUALIFIER", "NAME", "Out"));
    // No self-closing element anywhere.
    EXPECT_EQ(r.body.find("/>"), std::string::npos);
}

TEST_F(CimserverE2E, LandedProvidersAnswerNamesInstancesAndGets)
{
    auto served = landed();
    ASSERT_FALSE(served.empty()) << "no provider serves instances";
    CimClient client(server->port());
    for (auto& [name, names] : served) {
        SCOPED_TRACE(name);
        CommandResult ei = CimserverProcess::wbemcli({"-nl", "ei", server->url(":" + name)});
        ASSERT_EQ(ei.status, 0) << ei.err;
        CommandResult ein = CimserverProcess::wbemcli({"ein", server->url(":" + name)});
        ASSERT_EQ(ein.status, 0) << ein.err;
        size_t lines = 0;
        for (char c : ein.out)
            lines += c == '\n';
        EXPECT_EQ(lines, names.size()) << ein.out;
        CimReply r;
        client.call("GetInstance",
                    CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + names.front() +
                                                          "</IPARAMVALUE>"),
                    r);
        EXPECT_EQ(r.error_code, 0) << r.body;
        EXPECT_EQ(r.all("INSTANCE").size(), 1u) << r.body;
    }
}

// An extrinsic pool method end to end: the primordial pool's
// GetAvailableExtents, which the RAID group engine answers from the array's
// free disks, as a reference array.
TEST_F(CimserverE2E, ThePrimordialPoolAnswersItsAvailableExtentsAsAReferenceArray)
{
    const std::string address = sim->address(0);
    CimClient client(server->port());
    CimReply r;
    client.call("GetAvailableExtents",
                CimClient::method("GetAvailableExtents",
                                  "<INSTANCENAME CLASSNAME=\"VELDARO_PrimordialStoragePool\"><KEYBINDING "
                                  "NAME=\"InstanceID\"><KEYVALUE VALUETYPE=\"string\">VELDARO:PSP_" +
                                      address + "</KEYVALUE></KEYBINDING></INSTANCENAME>",
                                  ""),
                r);
    ASSERT_EQ(r.http_status, 200) << r.body;
    EXPECT_NE(r.body.find("<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE>"), std::string::npos) << r.body;
    auto extents = r.doc.select_nodes(
        "//PARAMVALUE[@NAME='AvailableExtents']/VALUE.REFARRAY/VALUE.REFERENCE//INSTANCENAME");
    // The small scenario's free disks: slots 10 to 15 of enclosure 0 and
    // slots 0 to 3 of enclosures 16, 32 and 48.
    EXPECT_EQ(extents.size(), 18u) << r.body;
    for (auto& e : extents)
        EXPECT_STREQ(e.node().attribute("CLASSNAME").value(), "VELDARO_DiskExtent");
    EXPECT_NE(r.body.find(">DE0x6003<"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(">DE0x000a<"), std::string::npos) << r.body;
}

TEST_F(CimserverE2E, DiskExtentsMatchTheScenariosDisks)
{
    auto served = landed();
    auto it = served.find("VELDARO_DiskExtent");
    ASSERT_NE(it, served.end()) << "the disk extent provider serves no instances";
    size_t disks = 0;
    for (size_t i = 0; i < sim->arrayCount(); i++)
        disks += sim->model(i)["disks"].size();
    EXPECT_EQ(it->second.size(), disks);
}

// EnumerateInstances of a base class: with DeepInheritance (the default) each
// instance carries its own class's properties; without it only the named
// class's, and a property list narrows either.
TEST_F(CimserverE2E, ShallowEnumerationLeavesOutThePropertiesOfSubclasses)
{
    const std::string list = "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>ElementName</VALUE>"
                             "<VALUE>RaidLevel</VALUE></VALUE.ARRAY></IPARAMVALUE>";
    auto deep = [](const char* value) {
        return std::string("<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>") + value + "</VALUE></IPARAMVALUE>";
    };
    struct Case {
        const char* what;
        std::string params;
        bool element_name; // a CIM_StorageVolume property
        bool raid_level;   // added by VELDARO_StorageVolume
        bool block_size;   // a CIM_StorageVolume property outside the list
    } cases[] = {
        {"default", "", true, true, true},
        {"deep", deep("TRUE"), true, true, true},
        {"shallow", deep("FALSE"), true, false, true},
        {"deep with a list", deep("TRUE") + list, true, true, false},
        {"shallow with a list", deep("FALSE") + list, true, false, false},
    };
    CimClient client(server->port());
    for (const Case& c : cases) {
        CimReply r;
        client.call("EnumerateInstances",
                    CimClient::imethod("EnumerateInstances",
                                       CimClient::class_param("ClassName", "CIM_StorageVolume") + c.params),
                    r);
        ASSERT_EQ(r.error_code, 0) << c.what << "\n" << r.body.substr(0, 2000);
        auto instances = r.all("INSTANCE");
        ASSERT_FALSE(instances.empty()) << c.what;
        for (auto inst : instances) {
            ASSERT_STREQ(inst.attribute("CLASSNAME").value(), "VELDARO_StorageVolume") << c.what;
            EXPECT_EQ(bool(inst.find_child_by_attribute("PROPERTY", "NAME", "ElementName")), c.element_name) << c.what;
            EXPECT_EQ(bool(inst.find_child_by_attribute("PROPERTY", "NAME", "RaidLevel")), c.raid_level) << c.what;
            EXPECT_EQ(bool(inst.find_child_by_attribute("PROPERTY", "NAME", "BlockSize")), c.block_size) << c.what;
        }
    }
}

TEST_F(CimserverE2E, AssociationWalkWithFiltersThroughTheAdapter)
{
    auto served = landed();
    auto all = classes();
    CimClient client(server->port());
    bool walked = false;
    for (auto& [name, names] : served) {
        if (!all[name])
            continue;
        SCOPED_TRACE(name);
        // The first association instance: its first reference is the source,
        // its second the far end.
        CimReply inst;
        client.call("GetInstance",
                    CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + names.front() +
                                                          "</IPARAMVALUE>"),
                    inst);
        auto refs = inst.all("PROPERTY.REFERENCE");
        if (refs.size() < 2)
            continue;
        std::string role = refs[0].attribute("NAME").value(), result_role = refs[1].attribute("NAME").value();
        std::ostringstream source, far;
        refs[0].select_node(".//INSTANCENAME").node().print(source, "", pugi::format_raw);
        std::string far_class = refs[1].select_node(".//INSTANCENAME").node().attribute("CLASSNAME").value();
        auto walk = [&](const std::string& result_class, const std::string& r_role) {
            CimReply r;
            client.call("AssociatorNames",
                        CimClient::imethod("AssociatorNames",
                                           "<IPARAMVALUE NAME=\"ObjectName\">" + source.str() + "</IPARAMVALUE>" +
                                               CimClient::class_param("AssocClass", name) +
                                               CimClient::class_param("ResultClass", result_class) +
                                               "<IPARAMVALUE NAME=\"Role\"><VALUE>" + role + "</VALUE></IPARAMVALUE>" +
                                               "<IPARAMVALUE NAME=\"ResultRole\"><VALUE>" + r_role +
                                               "</VALUE></IPARAMVALUE>"),
                        r);
            EXPECT_EQ(r.error_code, 0) << r.body;
            return r.all("INSTANCEPATH").size();
        };
        EXPECT_GE(walk(far_class, result_role), 1u);
        EXPECT_EQ(walk(far_class, role), 0u) << "a result role that does not lead away";
        walked = true;
        break;
    }
    EXPECT_TRUE(walked) << "no association served instances to walk";
}

// Each class answers in the name space it lives in: the server's own
// elements and the profiles in interop, the arrays' elements in
// root/kestris. References name the server with its port, indication
// classes are delivered rather than enumerated, and start-up names the
// indication classes it enabled.
TEST_F(CimserverE2E, ClassesAnswerInTheirNameSpaces)
{
    CimClient client(server->port());
    auto names = [&](const std::string& cls, const std::string& ns, const char* op = "EnumerateInstanceNames") {
        CimReply r;
        client.call(op, CimClient::imethod(op, CimClient::class_param("ClassName", cls), ns), r);
        return r;
    };
    struct Case {
        const char* cls;
        bool interop;
    };
    const Case cases[] = {
        {"VELDARO_RegisteredProfile", true},      {"VELDARO_RegisteredSubProfile", true},
        {"VELDARO_ObjectManager", true},          {"VELDARO_Namespace", true},
        {"VELDARO_CIMXMLCommunicationMechanism", true}, {"VELDARO_System", true},
        {"VELDARO_StorageComputerSystem", false}, {"VELDARO_StorageVolume", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        CimReply home = names(c.cls, c.interop ? "interop" : "root/kestris");
        EXPECT_EQ(home.error_code, 0) << home.body;
        EXPECT_FALSE(home.all("INSTANCENAME").empty()) << home.body;
        CimReply other = names(c.cls, c.interop ? "root/kestris" : "interop");
        EXPECT_EQ(other.error_code, 0) << other.body;
        EXPECT_TRUE(other.all("INSTANCENAME").empty()) << other.body;
    }

    // References inside instances are local paths (the client resolves the
    // host as the server it asks) that keep their name space, also across
    // name spaces (a profile in interop conforms to an array's system); the
    // paths of association answers name the server with its port.
    const struct {
        const char* cls;
        const char* ns;
        const char* far_ns;
    } refs[] = {
        {"CIM_HostedStoragePool", "root/kestris", "root/kestris"},
        {"CIM_ElementConformsToProfile", "interop", "root/kestris"},
    };
    for (const auto& c : refs) {
        SCOPED_TRACE(c.cls);
        CimReply answer = names(c.cls, c.ns, "EnumerateInstances");
        ASSERT_EQ(answer.error_code, 0) << answer.body;
        EXPECT_TRUE(answer.all("HOST").empty()) << answer.body;
        std::set<std::string> spaces;
        for (auto path : answer.all("LOCALINSTANCEPATH")) {
            std::string ns;
            for (auto part : path.child("LOCALNAMESPACEPATH").children("NAMESPACE"))
                ns += (ns.empty() ? "" : "/") + std::string(part.attribute("NAME").value());
            spaces.insert(ns);
        }
        EXPECT_EQ(spaces.count(c.far_ns), 1u) << answer.body;
    }
    CimReply systems = names("VELDARO_StorageComputerSystem", "root/kestris");
    ASSERT_FALSE(systems.all("INSTANCENAME").empty()) << systems.body;
    CimReply paths;
    client.call("ReferenceNames",
                CimClient::imethod("ReferenceNames",
                                   "<IPARAMVALUE NAME=\"ObjectName\">" + CimClient::raw(systems.all("INSTANCENAME")[0]) +
                                       "</IPARAMVALUE>" + CimClient::class_param("ResultClass", "CIM_HostedStoragePool"),
                                   "root/kestris"),
                paths);
    ASSERT_EQ(paths.error_code, 0) << paths.body;
    auto hosts = paths.all("HOST");
    ASSERT_FALSE(hosts.empty()) << paths.body;
    for (auto h : hosts)
        EXPECT_EQ(std::string(h.text().get()), "127.0.0.1:" + std::to_string(server->port()));

    for (const char* indication : {"CIM_InstCreation", "CIM_AlertIndication", "CIM_Indication"}) {
        SCOPED_TRACE(indication);
        EXPECT_EQ(names(indication, "root/kestris", "EnumerateInstances").error_code, 7);
        EXPECT_EQ(names(indication, "root/kestris").error_code, 7);
    }

    const std::string out = server->output();
    EXPECT_NE(out.find("cimserver: indications enabled for "), std::string::npos) << out;
    EXPECT_NE(out.find("CIM_InstCreation"), std::string::npos) << out;
    EXPECT_EQ(out.find("not enabled"), std::string::npos) << out;
}

// Each wrong request answers its CIM error through wbemcli ("Cim: (code)",
// exit status 16) or a raw call.
TEST_F(CimserverE2E, UnknownClassBadKeyAndUnknownMethodAnswerTheirErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* code;
    } cases[] = {
        {{"gc", server->url(":VELDARO_NoSuchClass")}, "Cim: (6)"},
        {{"ei", server->url(":VELDARO_NoSuchClass")}, "Cim: (5)"},
        {{"gi", server->url(":VELDARO_StorageVolume.NoSuchKey=\"1\"")}, "Cim: (4)"},
        {{"ecn", server->url("", "root/elsewhere")}, "Cim: (3)"},
    };
    for (auto& c : cases) {
        CommandResult r = CimserverProcess::wbemcli(c.args);
        EXPECT_EQ(r.status, 16) << c.args[1] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.code), std::string::npos) << c.args[1] << "\n" << r.err;
    }
    CimClient client(server->port());
    const std::string service =
        "<INSTANCENAME CLASSNAME=\"VELDARO_StorageConfigurationService\">"
        "<KEYBINDING NAME=\"SystemCreationClassName\"><KEYVALUE VALUETYPE=\"string\">S</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"SystemName\"><KEYVALUE VALUETYPE=\"string\">N</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"CreationClassName\"><KEYVALUE VALUETYPE=\"string\">C</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">X</KEYVALUE></KEYBINDING></INSTANCENAME>";
    CimReply r;
    client.call("NoSuchMethod", CimClient::method("NoSuchMethod", service, ""), r);
    EXPECT_EQ(r.error_code, 17) << r.body;
    client.call("CreateOrModifyElementFromStoragePool",
                CimClient::method("CreateOrModifyElementFromStoragePool", service,
                                  "<PARAMVALUE NAME=\"Size\"><VALUE>many</VALUE></PARAMVALUE>"),
                r);
    EXPECT_EQ(r.error_code, 4) << r.body;
    client.call("CreateOrModifyElementFromStoragePool",
                CimClient::method("CreateOrModifyElementFromStoragePool", service,
                                  "<PARAMVALUE NAME=\"NoSuchParameter\"><VALUE>1</VALUE></PARAMVALUE>"),
                r);
    EXPECT_EQ(r.error_code, 4) << r.body;

    // A creating method of an array the server does not manage fails, and
    // names nothing: its output reference is left out of the answer, never
    // sent as a path without keys.
    struct Failing {
        const char* service;
        const char* method;
        const char* params;
        const char* output;
    } failing[] = {
        {"VELDARO_StorageConfigurationService", "CreateOrModifyElementFromStoragePool",
         "<PARAMVALUE NAME=\"ElementName\"><VALUE>NOARRAY</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"ElementType\"><VALUE>2</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"Size\"><VALUE>104857600</VALUE></PARAMVALUE>",
         "TheElement"},
        {"VELDARO_StorageHardwareIDManagementService", "CreateStorageHardwareID",
         "<PARAMVALUE NAME=\"StorageID\"><VALUE>2000000000000C01</VALUE></PARAMVALUE>"
         "<PARAMVALUE NAME=\"IDType\"><VALUE>2</VALUE></PARAMVALUE>",
         "HardwareID"},
    };
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.method);
        std::string on = service;
        on.replace(on.find("VELDARO_StorageConfigurationService"), std::strlen("VELDARO_StorageConfigurationService"),
                   f.service);
        client.call(f.method, CimClient::method(f.method, on, f.params), r);
        ASSERT_EQ(r.error_code, 0) << r.body;
        EXPECT_STRNE(r.doc.select_node("//RETURNVALUE/VALUE").node().text().get(), "0") << r.body;
        EXPECT_FALSE(r.doc.select_node(("//PARAMVALUE[@NAME='" + std::string(f.output) +
                                        "']//INSTANCENAME[not(KEYBINDING) and not(KEYVALUE) and not(VALUE.REFERENCE)]")
                                           .c_str()))
            << r.body;
    }
}

// The answers DSP0200 gives for an unknown or unusable class asked for, an unknown
// association filter, a class-level call of an instance method and a
// multiple-operation request, and what the communication mechanism
// advertises of them.
TEST_F(CimserverE2E, UnknownClassesFiltersClassCallsAndMultipleRequestsAnswerAsDsp0200Says)
{
    CimClient client(server->port());
    const std::string system = instance_names(client, "VELDARO_StorageComputerSystem").at(0);
    const std::string object = "<IPARAMVALUE NAME=\"ObjectName\">" + system + "</IPARAMVALUE>";
    const std::string nosuch = "VELDARO_NoSuchClass";
    const std::vector<ErrorCase> cases = {
        {"GetClass", CimClient::imethod("GetClass", CimClient::class_param("ClassName", nosuch)), 6},
        // No class asked for, or a class name with elements inside: the
        // parameter is not valid.
        {"GetClass", CimClient::imethod("GetClass", ""), 4},
        {"GetClass",
         CimClient::imethod("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CIM_ManagedElement\">"
                                        "<CLASSNAME NAME=\"CIM_ManagedElement\"/></CLASSNAME></IPARAMVALUE>"),
         4},
        {"GetClass",
         CimClient::imethod("GetClass", "<IPARAMVALUE NAME=\"ClassName\"><VALUE><CLASSNAME NAME=\"CIM_ManagedElement\"/>"
                                        "</VALUE></IPARAMVALUE>"),
         4},
        {"Associators", CimClient::imethod("Associators", object + CimClient::class_param("AssocClass", nosuch)), 4},
        {"Associators", CimClient::imethod("Associators", object + CimClient::class_param("ResultClass", nosuch)), 4},
        {"AssociatorNames",
         CimClient::imethod("AssociatorNames", object + CimClient::class_param("AssocClass", nosuch)), 4},
        {"References", CimClient::imethod("References", object + CimClient::class_param("ResultClass", nosuch)), 4},
        {"ReferenceNames",
         CimClient::imethod("ReferenceNames", object + CimClient::class_param("ResultClass", nosuch)), 4},
        {"ReferenceNames", CimClient::imethod("ReferenceNames", object), 0},
        // An instance method called on its class runs no provider.
        {"CreateOrModifyElementFromStoragePool",
         "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
         "<MESSAGE ID=\"9\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
         "<METHODCALL NAME=\"CreateOrModifyElementFromStoragePool\"><LOCALCLASSPATH><LOCALNAMESPACEPATH>"
         "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"kestris\"/></LOCALNAMESPACEPATH>"
         "<CLASSNAME NAME=\"VELDARO_StorageConfigurationService\"/></LOCALCLASSPATH>"
         "<PARAMVALUE NAME=\"ElementName\"><VALUE>x</VALUE></PARAMVALUE></METHODCALL></SIMPLEREQ></MESSAGE></CIM>",
         4},
    };
    expect_error_codes(client, cases);
    // A MULTIREQ is refused as a whole.
    const std::string one = CimClient::imethod("EnumerateClassNames", "");
    const size_t from = one.find("<SIMPLEREQ>"), to = one.find("</MESSAGE>");
    std::string multi = one;
    multi.replace(from, to - from, "<MULTIREQ>" + one.substr(from, to - from) + one.substr(from, to - from) +
                                       "</MULTIREQ>");
    CimReply r;
    client.post({{"CIMOperation", "MethodCall"}, {"CIMBatch", "CIMBatch"}}, multi, r);
    EXPECT_EQ(r.http_status, 501) << r.body;
    EXPECT_EQ(r.cim_error, "multiple-requests-unsupported");
    // The communication mechanism says so.
    client.call("EnumerateInstances",
                CimClient::imethod("EnumerateInstances",
                                   CimClient::class_param("ClassName", "CIM_ObjectManagerCommunicationMechanism"),
                                   "interop"),
                r);
    ASSERT_EQ(r.error_code, 0) << r.body;
    auto flags = r.doc.select_nodes("//PROPERTY[@NAME='MultipleOperationsSupported']/VALUE");
    ASSERT_FALSE(flags.empty()) << r.body;
    for (auto& f : flags)
        EXPECT_STREQ(f.node().text().get(), "FALSE");
    // And it advertises the functional profiles whose operations are
    // answered, no others: not Query Execution, as ExecQuery is not served.
    auto advertised = r.doc.select_nodes("//PROPERTY.ARRAY[@NAME='FunctionalProfilesSupported']/VALUE.ARRAY");
    ASSERT_FALSE(advertised.empty()) << r.body;
    for (auto& a : advertised) {
        std::vector<std::string> profiles;
        for (pugi::xml_node v : a.node().children("VALUE"))
            profiles.push_back(v.text().get());
        EXPECT_EQ(profiles, (std::vector<std::string>{"2", "5", "6", "9"}));
    }
    CimReply query;
    client.call("ExecQuery",
                CimClient::imethod("ExecQuery",
                                   "<IPARAMVALUE NAME=\"QueryLanguage\"><VALUE>WQL</VALUE></IPARAMVALUE>"
                                   "<IPARAMVALUE NAME=\"Query\"><VALUE>SELECT * FROM CIM_StorageVolume</VALUE>"
                                   "</IPARAMVALUE>"),
                query);
    EXPECT_EQ(query.error_code, 7) << query.body;
}

// A required parameter left out, a parameter given twice or a parameter or
// property holding two values is an invalid parameter: no operation runs on
// a guess at what the client meant, and no method runs with one of two
// values.
TEST_F(CimserverE2E, MissingOrRepeatedParametersAreInvalid)
{
    CimClient client(server->port());
    const std::string volumes = CimClient::class_param("ClassName", "VELDARO_StorageVolume");
    const std::string pools = CimClient::class_param("ClassName", "CIM_StoragePool");
    const std::string service = CimClient::configuration_service("192.0.2.1");
    const std::string name = "<PARAMVALUE NAME=\"ElementName\"><VALUE>TWICE</VALUE></PARAMVALUE>";
    // A volume of no array: a modification that reached its provider would fail otherwise.
    const std::string volume =
        "<INSTANCENAME CLASSNAME=\"VELDARO_StorageVolume\">" + CimClient::key("CreationClassName", "VELDARO_StorageVolume") +
        CimClient::key("DeviceID", "VOL00000") + CimClient::key("SystemCreationClassName", "VELDARO_StorageComputerSystem") +
        CimClient::key("SystemName", "192.0.2.1") + "</INSTANCENAME>";
    struct Case {
        const char* what;
        const char* op;
        std::string body;
    } cases[] = {
        {"no class to enumerate", "EnumerateInstances", CimClient::imethod("EnumerateInstances", "")},
        {"no class to name", "EnumerateInstanceNames", CimClient::imethod("EnumerateInstanceNames", "")},
        {"two classes", "EnumerateInstanceNames", CimClient::imethod("EnumerateInstanceNames", volumes + pools)},
        {"two classes, in other case", "EnumerateInstances",
         CimClient::imethod("EnumerateInstances", volumes + CimClient::class_param("classname", "CIM_StoragePool"))},
        {"a method parameter twice", "CreateOrModifyElementFromStoragePool",
         CimClient::method("CreateOrModifyElementFromStoragePool", service,
                           name + "<PARAMVALUE NAME=\"elementname\"><VALUE>OTHER</VALUE></PARAMVALUE>")},
        {"a method parameter with two values", "CreateOrModifyElementFromStoragePool",
         CimClient::method("CreateOrModifyElementFromStoragePool", service,
                           "<PARAMVALUE NAME=\"ElementName\"><VALUE>ONE</VALUE><VALUE>TWO</VALUE></PARAMVALUE>")},
        {"a flag with two values", "EnumerateInstances",
         CimClient::imethod("EnumerateInstances", volumes + "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>TRUE</VALUE>"
                                                            "<VALUE>FALSE</VALUE></IPARAMVALUE>")},
        {"a property with two values", "ModifyInstance",
         CimClient::imethod("ModifyInstance",
                            "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + volume +
                                "<INSTANCE CLASSNAME=\"VELDARO_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                                "TYPE=\"string\"><VALUE>ONE</VALUE><VALUE>TWO</VALUE></PROPERTY></INSTANCE>"
                                "</VALUE.NAMEDINSTANCE></IPARAMVALUE>")},
        {"a property twice", "ModifyInstance",
         CimClient::imethod("ModifyInstance",
                            "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + volume +
                                "<INSTANCE CLASSNAME=\"VELDARO_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                                "TYPE=\"string\"><VALUE>ONE</VALUE></PROPERTY><PROPERTY NAME=\"elementname\" "
                                "TYPE=\"string\"><VALUE>TWO</VALUE></PROPERTY></INSTANCE>"
                                "</VALUE.NAMEDINSTANCE></IPARAMVALUE>")},
        {"a key with two values", "GetInstance",
         CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" +
                                               std::regex_replace(volume, std::regex("VOL00000</KEYVALUE>"),
                                                                  "VOL00000</KEYVALUE><KEYVALUE>VOL00001</KEYVALUE>") +
                                               "</IPARAMVALUE>")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CimReply r;
        client.call(c.op, c.body, r);
        EXPECT_EQ(r.http_status, 200);
        EXPECT_EQ(r.error_code, 4) << r.body;
    }
}

// An array's element named in the other name space does not exist there:
// a method, modification or deletion of it answers not found and reaches
// no provider (which would act on the array's element all the same).
TEST_F(CimserverE2E, AnElementNamedOutsideItsNameSpaceIsNotFound)
{
    CimClient client(server->port());
    const std::string volume = instance_names(client, "VELDARO_StorageVolume").at(0);
    const std::string service = CimClient::configuration_service(sim->address(0));
    auto modify = [&](const std::string& ns) {
        return CimClient::imethod("ModifyInstance",
                                  "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + volume +
                                      "<INSTANCE CLASSNAME=\"VELDARO_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                                      "TYPE=\"string\"><VALUE>ELSEWHERE</VALUE></PROPERTY></INSTANCE>"
                                      "</VALUE.NAMEDINSTANCE></IPARAMVALUE>",
                                  ns);
    };
    auto remove = [&](const std::string& ns) {
        return CimClient::imethod("DeleteInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + volume + "</IPARAMVALUE>",
                                  ns);
    };
    auto create = [&](const std::string& ns) {
        return CimClient::method("CreateOrModifyElementFromStoragePool", service,
                                 "<PARAMVALUE NAME=\"ElementName\"><VALUE>ELSEWHERE</VALUE></PARAMVALUE>"
                                 "<PARAMVALUE NAME=\"ElementType\"><VALUE>2</VALUE></PARAMVALUE>"
                                 "<PARAMVALUE NAME=\"Size\"><VALUE>104857600</VALUE></PARAMVALUE>",
                                 ns);
    };
    const std::vector<ErrorCase> cases = {
        {"ModifyInstance", modify("interop"), 6},
        {"DeleteInstance", remove("interop"), 6},
        {"CreateOrModifyElementFromStoragePool", create("interop"), 6},
        // In its own name space each reaches the provider: the volume
        // provider deletes nothing.
        {"DeleteInstance", remove("root/kestris"), 7},
    };
    expect_error_codes(client, cases);
}

TEST(CimserverCommandLine, HelpPrintsTheUsageAndSucceeds)
{
    CommandResult r = CimserverProcess::run({testsupport::BuildTree::program("cimserver"), "--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("usage: cimserver", 0), 0u) << r.out;
    r = CimserverProcess::run({testsupport::BuildTree::program("cimserver"), "--no-such-option"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown argument --no-such-option"), std::string::npos) << r.err;
    // A trust store it cannot use stops it before it serves.
    r = CimserverProcess::run(
        {testsupport::BuildTree::program("cimserver"), "--export-ssl-trust-store", "/nonexistent/listeners.pem"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the export trust store /nonexistent/listeners.pem: No such file or directory"),
              std::string::npos)
        << r.err;
}

// A FIFO where the operator names a file read at the start (by mistake, or
// left there) held the start for ever: it stops the start with its reason.
TEST(CimserverCommandLine, AFileReadAtTheStartMustBeARegularFile)
{
    char folder[] = "/tmp/cimserver-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const TestCertificate cert;
    const std::string cimserver = testsupport::BuildTree::program("cimserver");
    const struct {
        std::vector<std::string> argv;
        std::string message;
    } cases[] = {
        {{cimserver, "--port", "0", "--auth-file", fifo, "--allow-plain-auth"},
         "cannot read " + fifo + ": it is not a regular file"},
        {{cimserver, "--port", "0", "--export-ssl-trust-store", fifo},
         "cannot read the export trust store " + fifo + ": it is neither a regular file nor a folder"},
        {{cimserver, "--port", "0", "--https-port", "0", "--cert", fifo, "--key", cert.key_file()},
         "cannot use the certificate in " + fifo + ": it is not a regular file"},
        {{cimserver, "--port", "0", "--https-port", "0", "--cert", cert.cert_file(), "--key", fifo},
         "cannot use the private key in " + fifo + ": it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandResult r = CimserverProcess::run(c.argv);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(CimserverE2E, ModifyThatTheProviderRefusesOrRejectsAnswersItsError)
{
    // A provider without modify_instance answers not supported (7); the
    // volume provider fails a rename on an array that is not configured,
    // as on one whose table is not loaded (1).
    struct Case {
        const char* cls;
        int error_code;
    };
    for (const Case& c : {Case{"VELDARO_DiskExtent", 7}, Case{"VELDARO_StorageVolume", 1}}) {
        SCOPED_TRACE(c.cls);
        const std::string cls = c.cls;
        CimClient client(server->port());
        const std::string name =
            "<INSTANCENAME CLASSNAME=\"" + cls + "\">"
            "<KEYBINDING NAME=\"CreationClassName\"><KEYVALUE VALUETYPE=\"string\">" + cls + "</KEYVALUE>"
            "</KEYBINDING><KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\">0</KEYVALUE></KEYBINDING>"
            "<KEYBINDING NAME=\"SystemCreationClassName\"><KEYVALUE VALUETYPE=\"string\">VELDARO_StorageComputerSystem"
            "</KEYVALUE></KEYBINDING><KEYBINDING NAME=\"SystemName\"><KEYVALUE VALUETYPE=\"string\">x</KEYVALUE>"
            "</KEYBINDING></INSTANCENAME>";
        CimReply r;
        client.call("ModifyInstance",
                    CimClient::imethod("ModifyInstance",
                                       "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + name +
                                           "<INSTANCE CLASSNAME=\"" + cls + "\"><PROPERTY NAME=\"ElementName\" "
                                           "TYPE=\"string\"><VALUE>new</VALUE></PROPERTY></INSTANCE>"
                                           "</VALUE.NAMEDINSTANCE></IPARAMVALUE>"),
                    r);
        EXPECT_EQ(r.http_status, 200);
        EXPECT_EQ(r.error_code, c.error_code) << r.body;
    }
}

TEST_F(CimserverE2E, LoginIsRequired)
{
    CommandResult none = CimserverProcess::wbemcli({"ecn", server->url("", "root/kestris", false)});
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.err.find("Username/password required"), std::string::npos) << none.err;
    std::string other = server->url();
    other.replace(other.find(CimserverProcess::password()), std::strlen(CimserverProcess::password()), "wrong");
    CommandResult bad = CimserverProcess::wbemcli({"ecn", other});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("Invalid username/password"), std::string::npos) << bad.err;
    CimClient wrong(server->port(), "tester", "wrong");
    CimReply r;
    wrong.call("EnumerateClassNames", CimClient::imethod("EnumerateClassNames", ""), r);
    EXPECT_EQ(r.http_status, 401);
}

// A well-formed document of depth elements inside each other.
std::string nested(size_t depth)
{
    std::string s;
    for (size_t i = 0; i < depth; i++)
        s += "<A>";
    for (size_t i = 0; i < depth; i++)
        s += "</A>";
    return s;
}

// text with its first from replaced by to.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

// Malformed requests each get an error; the server keeps serving.
TEST_F(CimserverE2E, MalformedRequestsAnswerErrorsAndTheServerKeepsServing)
{
    const std::string ecn = CimClient::imethod("EnumerateClassNames", "");
    const httplib::Headers good = {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"}};
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string body;
        std::string content_type;
        int http_status;
        const char* cim_error; // CIMError header when not 200
        int error_code;        // ERROR CODE when 200
    } cases[] = {
        {"not XML", good, "<CIM><MESSAGE", "application/xml", 400, "request-not-well-formed", 0},
        {"binary bytes", good, std::string("\0\1\2\xff\xfe", 5), "application/xml", 400, "request-not-well-formed",
         0},
        {"empty body", good, "", "application/xml", 400, "request-not-well-formed", 0},
        {"no CIM message", good, "<?xml version=\"1.0\"?><HTML></HTML>", "application/xml", 400,
         "request-not-valid", 0},
        {"no CIMOperation", {{"CIMMethod", "EnumerateClassNames"}}, ecn, "application/xml", 400,
         "unsupported-operation", 0},
        {"wrong CIMOperation", {{"CIMOperation", "Export"}, {"CIMMethod", "EnumerateClassNames"}}, ecn,
         "application/xml", 400, "unsupported-operation", 0},
        {"no CIMMethod", {{"CIMOperation", "MethodCall"}}, ecn, "application/xml", 400, "header-mismatch", 0},
        {"CIMMethod mismatch", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetClass"}}, ecn, "application/xml",
         400, "header-mismatch", 0},
        // CIMObject names the name space of an operation, the name space
        // and class of a method call: the body must name the same.
        {"CIMObject of another name space", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"},
                                              {"CIMObject", "interop"}},
         ecn, "application/xml", 400, "header-mismatch", 0},
        {"CIMObject of the name space in other case",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"}, {"CIMObject", "Root%2FKestris"}}, ecn,
         "application/xml", 200, "", 0},
        {"CIMObject not percent-encoded text",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"}, {"CIMObject", "root%2"}}, ecn,
         "application/xml", 400, "header-mismatch", 0},
        {"CIMObject of another class", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "NoSuchMethod"},
                                         {"CIMObject", "root%2Fkestris%3AVELDARO_StorageVolume.DeviceID%3D%22x%22"}},
         CimClient::method("NoSuchMethod", CimClient::configuration_service("192.0.2.1"), ""), "application/xml", 400,
         "header-mismatch", 0},
        {"CIMObject of a method in another name space",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "NoSuchMethod"},
          {"CIMObject", "interop%3AVELDARO_StorageConfigurationService.Name%3D%22x%22"}},
         CimClient::method("NoSuchMethod", CimClient::configuration_service("192.0.2.1"), ""), "application/xml", 400,
         "header-mismatch", 0},
        {"CIMObject of the method's class", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "NoSuchMethod"},
                                              {"CIMObject", "root%2Fkestris%3AVELDARO_StorageConfigurationService"}},
         CimClient::method("NoSuchMethod", CimClient::configuration_service("192.0.2.1"), ""), "application/xml", 200,
         "", 17},
        {"protocol version", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"},
                               {"CIMProtocolVersion", "9.0"}},
         ecn, "application/xml", 501, "unsupported-protocol-version", 0},
        {"content type", good, ecn, "text/plain", 400, "request-not-valid", 0},
        {"oversized body", good, std::string(5u << 20, 'x'), "application/xml", 413, "", 0},
        {"unknown operation", {{"CIMOperation", "MethodCall"}, {"CIMMethod", "Frobnicate"}},
         CimClient::imethod("Frobnicate", ""), "application/xml", 200, "", 7},
        {"bad key type",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetInstance"}},
         CimClient::imethod(
             "GetInstance",
             "<IPARAMVALUE NAME=\"InstanceName\"><INSTANCENAME CLASSNAME=\"CIM_ElementCapabilities\">"
             "<KEYBINDING NAME=\"ManagedElement\"><KEYVALUE VALUETYPE=\"string\">x</KEYVALUE></KEYBINDING>"
             "<KEYBINDING NAME=\"Capabilities\"><KEYVALUE VALUETYPE=\"string\">y</KEYVALUE></KEYBINDING>"
             "</INSTANCENAME></IPARAMVALUE>"),
         "application/xml", 200, "", 4},
        {"boolean that is not",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "EnumerateClassNames"}},
         CimClient::imethod("EnumerateClassNames",
                            "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>maybe</VALUE></IPARAMVALUE>"),
         "application/xml", 200, "", 4},
        {"missing instance name",
         {{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetInstance"}},
         CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\"></IPARAMVALUE>"), "application/xml",
         200, "", 4},
        {"truncated nesting", good, std::string(100000, '<'), "application/xml", 400, "request-not-well-formed",
         0},
        {"deep nesting", good, nested(100000), "application/xml", 400, "request-not-valid", 0},
        {"invalid UTF-8", good, with(ecn, "<SIMPLEREQ>", "<SIMPLEREQ><!-- \xff\xfe -->"), "application/xml", 400,
         "request-not-well-formed", 0},
        {"invalid UTF-8 in the ID", good, with(ecn, "ID=\"7\"", "ID=\"\xc0\xbc\""), "application/xml", 400,
         "request-not-well-formed", 0},
        {"two roots", good, ecn + "<CIM></CIM>", "application/xml", 400, "request-not-well-formed", 0},
        {"duplicate attribute", good, with(ecn, "ID=\"7\"", "ID=\"7\" ID=\"8\""), "application/xml", 400,
         "request-not-well-formed", 0},
        {"message without ID", good, with(ecn, "ID=\"7\" ", ""), "application/xml", 400, "request-not-valid", 0},
        {"message without protocol version", good, with(ecn, " PROTOCOLVERSION=\"1.0\"", ""), "application/xml",
         400, "request-not-valid", 0},
        {"unsupported protocol version in the message", good,
         with(ecn, "PROTOCOLVERSION=\"1.0\"", "PROTOCOLVERSION=\"2.0\""), "application/xml", 501,
         "unsupported-protocol-version", 0},
        {"unsupported DTD version", good, with(ecn, "DTDVERSION=\"2.0\"", "DTDVERSION=\"3.0\""), "application/xml",
         501, "unsupported-dtd-version", 0},
    };
    CimClient client(server->port());
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers = c.headers;
        CimReply r;
        client.post(headers, c.body, r, c.content_type);
        EXPECT_EQ(r.http_status, c.http_status) << r.body;
        if (c.http_status != 200 && *c.cim_error) {
            EXPECT_EQ(r.cim_error, c.cim_error);
        }
        if (c.http_status == 200) {
            EXPECT_EQ(r.error_code, c.error_code) << r.body;
        }
        CimReply ok;
        CimClient fresh(server->port());
        fresh.call("EnumerateClassNames", ecn, ok);
        ASSERT_EQ(ok.http_status, 200) << "the server stopped serving";
        EXPECT_EQ(ok.error_code, 0);
    }
    // A request that ends halfway through its body is dropped without harm.
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(server->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        std::string head = "POST /cimom HTTP/1.1\r\nHost: x\r\nContent-Type: application/xml\r\n"
                           "CIMOperation: MethodCall\r\nCIMMethod: EnumerateClassNames\r\n"
                           "Authorization: Basic dGVzdGVyOnMzY3JldA==\r\nContent-Length: 1000\r\n\r\n<CIM>";
        ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        close(fd);
    }
    CimReply after;
    client.call("EnumerateClassNames", ecn, after);
    EXPECT_EQ(after.http_status, 200);
    EXPECT_TRUE(server->running());
}

TEST_F(CimserverE2E, EightConcurrentClientsEnumerate)
{
    auto served = landed();
    std::vector<std::string> targets = {"CIM_ManagedElement"};
    for (auto& [name, names] : served)
        targets.push_back(name);
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; t++)
        clients.emplace_back([&, t] {
            CimClient client(server->port());
            for (int i = 0; i < 15; i++) {
                const std::string& target = targets[static_cast<size_t>(t + i) % targets.size()];
                CimReply r;
                if (target == "CIM_ManagedElement")
                    client.call("EnumerateClassNames",
                                CimClient::imethod("EnumerateClassNames",
                                                   CimClient::class_param("ClassName", target) +
                                                       "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>TRUE</VALUE>"
                                                       "</IPARAMVALUE>"),
                                r);
                else
                    client.call("EnumerateInstances",
                                CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", target)),
                                r);
                if (r.http_status != 200 || r.error_code != 0)
                    failures++;
            }
        });
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(server->running());
}

} // namespace
} // namespace cimserver::test
