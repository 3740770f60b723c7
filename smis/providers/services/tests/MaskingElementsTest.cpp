// The privileges, controllers and identifiers of the masking view: their
// keys and names, the key parser, get by key of every enumerated instance,
// and the default privilege and identifier of ports in LUN-mapping view.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "AssociationCalls.h"
#include "MaskingArrayFixture.h"
#include "VELDARO_AffinityGroupController_Provider.h"
#include "VELDARO_AuthorizedPrivilege_Provider.h"
#include "VELDARO_AuthorizedPrivilege_Resource.h"
#include "VELDARO_DefaultAuthorizedPrivilege_Provider.h"
#include "VELDARO_DefaultStorageHardwareID_Provider.h"

using assoc_test::Held_List;
using cimple::VELDARO_AuthorizedPrivilege_Resource;

namespace {

// The array's address, which ends every key below as its last "_" part.
const std::string A = "10.0.0.5";

// Every instance a provider enumerates, and each one's get by its keys,
// which builds it alone and must give the same texts (named by same).
template <class Provider, class Model>
std::vector<std::string> enumerateAndGet(const char* key, std::initializer_list<const char*> same = {})
{
    Provider provider;
    Model* model = Model::create(true);
    Held_List list;
    // The handler puts each enumerated instance into list, which holds them until the function
    // returns.
    cimple::Enum_Instances_Handler<Model> h(assoc_test::keep_owned, &list);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and this
    // one returns a value; the loop then checks whatever was collected.
    EXPECT_EQ(provider.enum_instances(model, &h), cimple::ENUM_INSTANCES_OK);
    // The model only shapes the enumeration and is not needed after it.
    cimple::destroy(model);
    std::vector<std::string> keys;
    for (const auto& i : list) {
        // The key is recorded before the get, so each failure message below can name the instance
        // it concerns.
        keys.push_back(assoc_test::text(i.get(), key));
        Model* got = nullptr;
        // The enumerated instance itself is the model, so the get is asked with exactly the keys
        // the enumeration published.
        EXPECT_EQ(provider.get_instance(static_cast<const Model*>(i.get()), got), cimple::GET_INSTANCE_OK) << keys.back();
        if (got) {
            EXPECT_TRUE(cimple::key_eq(got, i.get())) << keys.back();
            // Non-key properties the get builds on its own must match too. For privileges these
            // are ElementName and StorageID.
            for (const char* name : same)
                EXPECT_EQ(assoc_test::text(got, name), assoc_test::text(i.get(), name)) << keys.back() << " " << name;
            // got belongs to the caller of get_instance and is destroyed here.
            cimple::destroy(got);
        }
    }
    // Keys come back in enumeration order, and the tests compare them in that order.
    return keys;
}

class MaskingElements : public smis::test::Masking_Array_Fixture {};

TEST_F(MaskingElements, PrivilegesOfEveryBindingAnswerTheirOwnKeys)
{
    // Each key is "VELDARO:AP", the four-digit group, "_", the host identifier, the port
    // CMxxCAxxPxx, then "_" and the address. Group 0003 is bound for two FC hosts and the iSCSI
    // host, and group 0007 for HOST0.
    const auto keys = enumerateAndGet<cimple::VELDARO_AuthorizedPrivilege_Provider, cimple::VELDARO_AuthorizedPrivilege>(
        "InstanceID", {"ElementName", "StorageID"});
    // FC hosts carry no address part; the iSCSI host its address.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "VELDARO:AP0003_" + std::string(HOST0) + "CM02CA01P01_" + A,
                        "VELDARO:AP0003_" + std::string(HOST1) + "CM02CA01P01_" + A,
                        "VELDARO:AP0007_" + std::string(HOST0) + "CM02CA01P01_" + A,
                        "VELDARO:AP0003_" + std::string(ISCSI_HOST) + "_" + ISCSI_IP + "CM00CA02P00_" + A,
                    }));
}

TEST_F(MaskingElements, ControllersOfAGroupOnSeveralPortsNameTheirOwnPort)
{
    // Group 3 is bound on the FC and on the iSCSI port: each controller
    // keeps its port's numbers and, on the iSCSI port, the port's alias
    // (the table's field, blank-padded).
    cimple::VELDARO_AffinityGroupController_Provider provider;
    auto* model = cimple::VELDARO_AffinityGroupController::create(true);
    Held_List list;
    cimple::Enum_Instances_Handler<cimple::VELDARO_AffinityGroupController> h(assoc_test::keep_owned, &list);
    ASSERT_EQ(provider.enum_instances(model, &h), cimple::ENUM_INSTANCES_OK);
    cimple::destroy(model);
    std::vector<std::string> rows;
    for (const auto& i : list) {
        const auto* c = static_cast<const cimple::VELDARO_AffinityGroupController*>(i.get());
        // One row per controller:
        // DeviceID|ElementName|Name|OtherNameFormat|NameFormat|AffinityGroupNumber.
        rows.push_back(assoc_test::text(c, "DeviceID") + "|" + assoc_test::text(c, "ElementName") + "|" +
                       assoc_test::text(c, "Name") + "|" + assoc_test::text(c, "OtherNameFormat") + "|" +
                       std::to_string(c->NameFormat.value) + "|" + std::to_string(c->AffinityGroupNumber.value));
    }
    // FC rows name the group ("AG3", NameFormat 1, OtherNameFormat AffinityGroupName). The iSCSI
    // row's ElementName is the 7-character alias plus 24 blanks (31 characters), with an empty
    // OtherNameFormat and NameFormat 3.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "AFG0003_CM02CA01P01|Affinity Group0003(AG3)|AG3|AffinityGroupName|1|3",
                        "AFG0007_CM02CA01P01|Affinity Group0007(AG7)|AG7|AffinityGroupName|1|7",
                        "AFG0003_CM00CA02P00|target0" + std::string(24, ' ') + "|AG3||3|3",
                    }));
    // The same three controllers are found again by get, with the same names.
    EXPECT_EQ((enumerateAndGet<cimple::VELDARO_AffinityGroupController_Provider,
                               cimple::VELDARO_AffinityGroupController>(
                  "DeviceID", {"ElementName", "Name", "OtherNameFormat"})),
              (std::vector<std::string>{"AFG0003_CM02CA01P01", "AFG0007_CM02CA01P01", "AFG0003_CM00CA02P00"}));
}

TEST_F(MaskingElements, PrivilegeKeysParseWithinTheirLimits)
{
    // Every well-formed case ends with port CM02CA01P01 and the address.
    const std::string port = "CM02CA01P01_" + A;
    const struct {
        std::string key;
        bool ok;
        std::string identifier, address;
    } cases[] = {
        {"VELDARO:AP0003_" + std::string(HOST0) + port, true, HOST0, ""},
        {"VELDARO:AP0003_iqn.x_192.168.100.200" + port, true, "iqn.x", "192.168.100.200"},
        {"VELDARO:AP0003_iqn.x_192.168.100.2001" + port, false, "", ""},  // address of 16
        {"VELDARO:AP0003_" + std::string(224, 'i') + port, true, std::string(224, 'i'), ""},
        {"VELDARO:AP0003_" + std::string(225, 'i') + port, false, "", ""},
        {"VELDARO:AP0003" + port, false, "", ""},                          // no "_" before the port
        {"VELDARO:AP0003_" + std::string(HOST0) + "CM02CA01P01", false, "", ""},  // no storage address
        {"VELDARO:XX0003_" + std::string(HOST0) + port, false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        std::uint16_t group = 0, cm = 0, ca = 0, p = 0;
        // The buffers are fresh and zeroed for each case, so no text from the case before can pass
        // as this one's result.
        char identifier[VELDARO_AuthorizedPrivilege_Resource::IDENTIFIER_SIZE] = {};
        char address[VELDARO_AuthorizedPrivilege_Resource::ADDRESS_SIZE] = {};
        const bool ok =
            VELDARO_AuthorizedPrivilege_Resource::divide_InstanceID(c.key.c_str(), &group, &cm, &ca, &p, identifier,
                                                                    address);
        EXPECT_EQ(ok, c.ok) << c.key;
        // The values are checked only when both the parser and the case accept; a wrong acceptance
        // has already failed the check above.
        if (ok && c.ok) {
            EXPECT_EQ(identifier, c.identifier);
            EXPECT_EQ(address, c.address);
            // Every accepted key names group 0003 on CM02CA01P01, which parse to 3, 2, 1 and 1.
            EXPECT_EQ(group, 3);
            EXPECT_EQ(cm, 2);
            EXPECT_EQ(ca, 1);
            EXPECT_EQ(p, 1);
        }
    }
}

TEST_F(MaskingElements, LunMappingPortsHaveDefaultPrivilegesAndTheArrayOneDefaultIdentifier)
{
    // One default privilege for each LUN-mapping port (CM00CA00P00 and CM01CA00P00), each keyed
    // "VELDARO:DAP_", port, "_", address.
    EXPECT_EQ((enumerateAndGet<cimple::VELDARO_DefaultAuthorizedPrivilege_Provider,
                               cimple::VELDARO_DefaultAuthorizedPrivilege>("InstanceID")),
              (std::vector<std::string>{"VELDARO:DAP_CM00CA00P00_" + A, "VELDARO:DAP_CM01CA00P00_" + A}));
    // A single default identifier for the whole array, keyed only by the address.
    EXPECT_EQ((enumerateAndGet<cimple::VELDARO_DefaultStorageHardwareID_Provider,
                               cimple::VELDARO_DefaultStorageHardwareID>("InstanceID")),
              (std::vector<std::string>{"VELDARO:DSHI_" + A}));
}

TEST_F(MaskingElements, AnArrayWithoutLunMappingPortsHasNoDefaults)
{
    smis::test::CMTBuilder b;
    // Rebuilds the table with a different argument than the fixture's default.
    build(b, 0x80);
    // The installed table is destroyed before install, so the providers below read only the
    // rebuilt one.
    cimple::SMIS_CMTAccess::destroy();
    install(b);
    EXPECT_TRUE((enumerateAndGet<cimple::VELDARO_DefaultAuthorizedPrivilege_Provider,
                                 cimple::VELDARO_DefaultAuthorizedPrivilege>("InstanceID"))
                    .empty());
    EXPECT_TRUE((enumerateAndGet<cimple::VELDARO_DefaultStorageHardwareID_Provider,
                                 cimple::VELDARO_DefaultStorageHardwareID>("InstanceID"))
                    .empty());
}

}  // namespace
