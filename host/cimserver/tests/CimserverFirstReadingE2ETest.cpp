// A client that asks right after the server's start about an array whose
// first reading is slow is answered once the reading has come (or told that
// the array is not read yet), never "no array": the storage configuration
// service is listed and got, and after a restart, while the cached table is
// served but the array not yet reached, live port status is asked of the
// array and a pool is made rather than refused; what lives in interop is
// answered without waiting for any array.
#include "CimClient.h"
#include "CimserverProcess.h"

#include <ArraysimLogin.h>
#include <ArraysimProcess.hpp>
#include <TempInstallDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cimserver::test {
namespace {

constexpr int CONFIG_TABLE = 0x4024;
constexpr int DEVICE_STATUS = 0x0010;
// How long the array takes to answer the first of those commands: far
// longer than a request takes to reach the server, far shorter than the
// request's bound for waits on arrays (one time-out, at least 60 s).
constexpr int SLOW_MILLIS = 8000;

std::string key(const char* name, const std::string& value)
{
    return std::string("<KEYBINDING NAME=\"") + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value +
           "</KEYVALUE></KEYBINDING>";
}

std::string param(const char* name, const char* type, const std::string& value)
{
    return std::string("<PARAMVALUE NAME=\"") + name + "\" PARAMTYPE=\"" + type + "\"><VALUE>" + value +
           "</VALUE></PARAMVALUE>";
}

std::string goal(const std::string& address)
{
    return "<PARAMVALUE NAME=\"Goal\" PARAMTYPE=\"reference\"><VALUE.REFERENCE><INSTANCENAME "
           "CLASSNAME=\"VELDARO_StorageSetting\">" +
           key("InstanceID", "VELDARO:SS_RAID5_TPP_" + address) + "</INSTANCENAME></VALUE.REFERENCE></PARAMVALUE>";
}

bool not_read_yet(const CimReply& r, const std::string& address)
{
    return r.error_code == 1 && r.body.find("array " + address + " not read yet") != std::string::npos;
}

class CimserverFirstReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::connectFirstArray(sim, install));
        address = sim.address(0);
    }

    bool cached() const { return std::filesystem::exists(install.path() + "/data/" + address + ".cmf"); }
    void slow_first(int command) const
    {
        ASSERT_TRUE(sim.fault(0, {{"kind", "slow"}, {"command", command}, {"millis", SLOW_MILLIS}, {"count", 1}}));
    }

    testsupport::ArraysimProcess sim{"small"};
    smis::test::TempInstallDir install;
    std::string address;
};

TEST_F(CimserverFirstReading, TheFirstRequestsFindTheArrayOnceItIsReadNeverNoArray)
{
    ASSERT_NO_FATAL_FAILURE(slow_first(CONFIG_TABLE));
    CimserverProcess server(install.path(), {}, {}, CimserverProcess::Until::LISTENING);
    ASSERT_FALSE(cached()) << "the table was read before the first request: nothing was waited for";

    CimClient client(server.port());
    CimReply names;
    client.call("EnumerateInstanceNames",
                CimClient::imethod("EnumerateInstanceNames",
                                   CimClient::class_param("ClassName", "VELDARO_StorageConfigurationService")),
                names);
    if (!not_read_yet(names, address)) {
        ASSERT_EQ(names.error_code, 0) << names.body;
        EXPECT_EQ(names.all("INSTANCENAME").size(), 1u) << names.body;
    }
    CimReply got;
    client.call("GetInstance",
                CimClient::imethod("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" +
                                                      CimClient::configuration_service(address) + "</IPARAMVALUE>"),
                got);
    if (!not_read_yet(got, address)) {
        EXPECT_EQ(got.error_code, 0) << got.body;
    }
    EXPECT_EQ(server.stop(), 0) << server.output();
}

// What lives in interop (the server's own elements, the profiles) needs no
// array: an enumeration there of a class the arrays' elements share with it
// answers at once, while the array's first reading is still coming, and
// asks no array meanwhile (its walk would build the array's elements only
// to leave them out); an array's element asked for there is not found at
// once.
TEST_F(CimserverFirstReading, RequestsInInteropWaitForNoArray)
{
    ASSERT_NO_FATAL_FAILURE(slow_first(CONFIG_TABLE));
    CimserverProcess server(install.path(), {}, {}, CimserverProcess::Until::LISTENING);
    CimClient client(server.port());
    for (const char* op : {"EnumerateInstances", "EnumerateInstanceNames"}) {
        SCOPED_TRACE(op);
        CimReply r;
        client.call(op, CimClient::imethod(op, CimClient::class_param("ClassName", "CIM_ManagedElement"), "interop"),
                    r);
        EXPECT_EQ(r.error_code, 0) << r.body.substr(0, 500);
        EXPECT_FALSE(r.all("INSTANCENAME").empty()) << r.body.substr(0, 500);
    }
    CimReply got;
    client.call("GetInstance",
                CimClient::imethod("GetInstance",
                                   "<IPARAMVALUE NAME=\"InstanceName\">" + CimClient::configuration_service(address) +
                                       "</IPARAMVALUE>",
                                   "interop"),
                got);
    EXPECT_EQ(got.error_code, 6) << got.body.substr(0, 500);
    EXPECT_FALSE(cached()) << "the interop answers came only after the array's first reading";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

// The Speed of each FC port (asked of the array live) by DeviceID.
std::map<std::string, std::string> port_speeds(int port)
{
    CimClient client(port);
    CimReply r;
    client.call("EnumerateInstances",
                CimClient::imethod("EnumerateInstances", CimClient::class_param("ClassName", "VELDARO_FCPort")), r);
    std::map<std::string, std::string> out;
    for (const pugi::xml_node& instance : r.all("INSTANCE")) {
        const auto value = [&](const char* name) {
            return std::string(
                instance.find_child_by_attribute("PROPERTY", "NAME", name).child("VALUE").text().as_string());
        };
        out[value("DeviceID")] = value("Speed");
    }
    return out;
}

TEST_F(CimserverFirstReading, AfterARestartTheArrayIsAskedAndAPoolMadeBeforeItIsFirstReached)
{
    // Port link status asked live at every read.
    install.writeEnv({"StorageIP=" + address + "," + std::to_string(sim.port(0)), "PortLinkStatus=0"});
    std::map<std::string, std::string> speeds;
    {
        CimserverProcess first(install.path());
        ASSERT_EQ(wait_until_served(first.port(), {address}), "");
        CimserverProcess::wait_for_tables(install.path(), {address});
        speeds = port_speeds(first.port());
        EXPECT_EQ(first.stop(), 0) << first.output();
    }
    ASSERT_FALSE(speeds.empty());
    ASSERT_TRUE(cached());
    ASSERT_NO_FATAL_FAILURE(slow_first(DEVICE_STATUS));
    CimserverProcess server(install.path(), {}, {}, CimserverProcess::Until::LISTENING);

    // The cached table is served at once; what is asked of the array live
    // and the method wait for the array's first reading instead of taking
    // the array for unreachable.
    EXPECT_EQ(port_speeds(server.port()), speeds);
    CimClient client(server.port());
    CimReply made;
    client.call("CreateOrModifyStoragePool",
                CimClient::method("CreateOrModifyStoragePool", CimClient::configuration_service(address),
                                  param("ElementName", "string", "FIRST") + goal(address)),
                made);
    ASSERT_EQ(made.error_code, 0) << made.body;
    const auto rv = made.all("RETURNVALUE");
    ASSERT_FALSE(rv.empty()) << made.body;
    EXPECT_STREQ(rv.front().child("VALUE").text().as_string(), "0") << made.body;
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
}  // namespace cimserver::test
