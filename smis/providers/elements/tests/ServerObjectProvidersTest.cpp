// The server-side fixed sets: the server system, the provider software
// identity, the registered profiles and sub-profiles, the object manager,
// its namespace and its communication mechanism. None reads an array, so
// they answer alike with no array configured and with one.

#include <gtest/gtest.h>

#include <Pegasus/Common/System.h>

#include <string>
#include <vector>

#include <SMIS_AccessPoints.h>
#include <SMIS_FunctionalProfiles.h>

#include "AssociationCalls.h"
#include "ElementProviderFixture.h"
#include "VELDARO_CIMXMLCommunicationMechanism.h"
#include "VELDARO_Namespace.h"
#include "VELDARO_ObjectManager.h"
#include "VELDARO_ProviderSoftwareIdentity.h"
#include "VELDARO_RegisteredProfile.h"
#include "VELDARO_RegisteredSubProfile.h"
#include "VELDARO_System.h"

using cimple::Instance_List;
using cimple::Instance_Ptr;
using smis::test::as;
using smis::test::CMTBuilder;
using smis::test::texts;
using smis::test::values;

namespace {

constexpr const char* SERVER = "VELDARO:KESTRIS SMI-S Proxy Server";

// Adds nothing to the base fixture, so TEST_F gets its own suite name; install, enumerate, get and
// getSame all come from ElementProviderFixture.
class ServerObjectProviders : public smis::test::ElementProviderFixture {};

// Checks two things for each fixed class. The instance count must not change with the number of
// configured arrays. Every enumerated instance must also be found again by a get built from its
// own keys.
TEST_F(ServerObjectProviders, EachFixedSetWithAndWithoutArrays)
{
    // One row per class: the class name and the exact number of instances its enumeration must
    // return in both passes.
    struct Case {
        const char* cls;
        size_t count;
    } cases[] = {
        {"VELDARO_System", 1},
        {"VELDARO_ProviderSoftwareIdentity", 1},
        {"VELDARO_RegisteredProfile", 3},
        {"VELDARO_RegisteredSubProfile", 13},
        {"VELDARO_ObjectManager", 1},
        {"VELDARO_Namespace", 2},
        {"VELDARO_CIMXMLCommunicationMechanism", 1},
    };
    // The single array's table is kept nearly empty. None of these providers reads it, so its
    // content cannot change what they answer.
    CMTBuilder table;
    table.maxCounts({});
    for (bool withArray : {false, true}) {
        if (withArray)
            install({{"10.0.0.1", &table}}, {"10.0.0.1"});
        else
            install({}, {});
        for (const Case& c : cases) {
            int status = -1;
            // The status starts at -1, so a call that never writes it fails the check against 0.
            Instance_List list = enumerate(c.cls, &status);
            EXPECT_EQ(status, 0) << c.cls;
            // This is an ASSERT rather than an EXPECT, so a wrong count ends the test before the
            // loop below runs over an unexpected list.
            ASSERT_EQ(list.size(), c.count) << c.cls;
            for (const Instance_Ptr& p : list) {
                Instance_Ptr got;
                // getSame issues a get with p's keys and stores the answer in got; its return
                // value is the call's status.
                EXPECT_EQ(getSame(c.cls, p.get(), got), 0) << c.cls;
                // Guards the key_eq call below, which dereferences got.
                ASSERT_NE(got, nullptr);
                // The instance returned by the get must carry exactly the keys of the enumerated
                // instance it was asked for.
                EXPECT_TRUE(cimple::key_eq(got.get(), p.get()));
            }
        }
    }
}

// With no array installed, the server system and the provider software identity still each answer
// one fully filled instance.
TEST_F(ServerObjectProviders, ServerSystemAndProviderSoftware)
{
    install({}, {});
    int status = -1;
    Instance_List systems = enumerate("VELDARO_System", &status);
    ASSERT_EQ(systems.size(), 1u);
    const auto* s = as<cimple::VELDARO_System>(systems[0]);
    EXPECT_STREQ(s->Name.value.c_str(), SERVER);
    EXPECT_STREQ(s->CreationClassName.value.c_str(), "VELDARO_System");
    EXPECT_STREQ(s->ElementName.value.c_str(), "CIM Server for VELDARO storage system");
    EXPECT_STREQ(s->NameFormat.value.c_str(), "Other");
    // values turns the array property into a std::vector, so the whole array is compared in one
    // check.
    EXPECT_EQ(values(s->OperationalStatus), (std::vector<cimple::uint16>{2}));

    Instance_List software = enumerate("VELDARO_ProviderSoftwareIdentity", &status);
    ASSERT_EQ(software.size(), 1u);
    const auto* p = as<cimple::VELDARO_ProviderSoftwareIdentity>(software[0]);
    EXPECT_STREQ(p->InstanceID.value.c_str(), "VELDARO:PSI");
    EXPECT_STREQ(p->Name.value.c_str(), SERVER);
    EXPECT_STREQ(p->VersionString.value.c_str(), "V04L00-0000");
    EXPECT_STREQ(p->Manufacturer.value.c_str(), "VELDARO");
    EXPECT_EQ(values(p->Classifications), (std::vector<cimple::uint16>{5}));
}

// The three profiles must come in a fixed order: Server, Array, SMI-S. Only SMI-S is advertised
// with type 2 instead of 3.
TEST_F(ServerObjectProviders, RegisteredProfilesInOrder)
{
    install({}, {});
    int status = -1;
    Instance_List profiles = enumerate("VELDARO_RegisteredProfile", &status);
    ASSERT_EQ(profiles.size(), 3u);
    struct Row {
        const char* id;
        const char* caption;
        cimple::uint16 advertise;
    } rows[] = {{"VELDARO:Server", "Server Profile", 3},
                {"VELDARO:Array", "Array Profile", 3},
                {"VELDARO:SMI-S", "SMI-S Profile", 2}};
    for (size_t i = 0; i < 3; ++i) {
        const auto* p = as<cimple::VELDARO_RegisteredProfile>(profiles[i]);
        EXPECT_STREQ(p->InstanceID.value.c_str(), rows[i].id);
        EXPECT_STREQ(p->Caption.value.c_str(), rows[i].caption);
        // Adding 8 skips the "VELDARO:" prefix, which is eight characters long. So "VELDARO:Array"
        // must carry the RegisteredName "Array".
        EXPECT_STREQ(p->RegisteredName.value.c_str(), rows[i].id + 8);
        EXPECT_STREQ(p->RegisteredVersion.value.c_str(), "1.4.0");
        EXPECT_EQ(p->RegisteredOrganization.value, 11);
        EXPECT_EQ(values(p->AdvertiseTypes), (std::vector<cimple::uint16>{rows[i].advertise}));
    }

    using Profile = cimple::VELDARO_RegisteredProfile;
    // Only the exact InstanceID is found. A different case, a missing prefix or an appended array
    // address each fail with status 60.
    for (const char* id : {"VELDARO:Array", "VELDARO:array", "Array", "VELDARO:Array_10.0.0.1"}) {
        Instance_Ptr got;
        const int expected = std::string(id) == "VELDARO:Array" ? 0 : 60;
        // The model lambda sets only InstanceID, the single key the get is given.
        ASSERT_EQ(get<Profile>("VELDARO_RegisteredProfile", [&](Profile* m) { m->InstanceID.set(id); }, got),
                  expected)
            << id;
        if (expected == 0) {
            EXPECT_STREQ(as<Profile>(got)->Caption.value.c_str(), "Array Profile");
        }
    }

    // The 13 sub-profiles are not all checked. The test checks both ends of the list and positions
    // 1 and 4, so their order is pinned.
    Instance_List subs = enumerate("VELDARO_RegisteredSubProfile", &status);
    ASSERT_EQ(subs.size(), 13u);
    const auto* first = as<cimple::VELDARO_RegisteredSubProfile>(subs.front());
    const auto* last = as<cimple::VELDARO_RegisteredSubProfile>(subs.back());
    EXPECT_STREQ(first->InstanceID.value.c_str(), "VELDARO:Profile Registration");
    EXPECT_STREQ(first->Caption.value.c_str(), "Profile Registration");
    EXPECT_STREQ(first->RegisteredVersion.value.c_str(), "1.0.0");
    EXPECT_STREQ(last->InstanceID.value.c_str(), "VELDARO:Thin Provisioning");
    EXPECT_EQ(values(last->AdvertiseTypes), (std::vector<cimple::uint16>{2}));
    const auto* fc = as<cimple::VELDARO_RegisteredSubProfile>(subs[4]);
    EXPECT_STREQ(fc->InstanceID.value.c_str(), "VELDARO:FC Target Ports");
    // Position 1 carries version 1.3.0, unlike the first entry's 1.0.0, so each sub-profile has
    // its own RegisteredVersion.
    EXPECT_STREQ(as<cimple::VELDARO_RegisteredSubProfile>(subs[1])->RegisteredVersion.value.c_str(), "1.3.0");
}

TEST_F(ServerObjectProviders, ObjectManagerNamespaceAndMechanism)
{
    install({}, {});
    // The object manager is hosted on this machine's fully qualified host name, not on the SERVER
    // name that most other key properties carry.
    const std::string host = Pegasus::System::getFullyQualifiedHostName().str();
    int status = -1;
    Instance_List managers = enumerate("VELDARO_ObjectManager", &status);
    ASSERT_EQ(managers.size(), 1u);
    const auto* m = as<cimple::VELDARO_ObjectManager>(managers[0]);
    EXPECT_STREQ(m->Name.value.c_str(), SERVER);
    EXPECT_STREQ(m->SystemName.value.c_str(), host.c_str());
    EXPECT_STREQ(m->SystemCreationClassName.value.c_str(), "VELDARO_System");
    EXPECT_TRUE(m->Started.value);
    EXPECT_EQ(values(m->OperationalStatus), (std::vector<cimple::uint16>{2}));

    using OM = cimple::VELDARO_ObjectManager;
    // The other keys are always correct, and only SystemName varies. The get succeeds only with
    // the exact host name; SERVER or the host name with a suffix give status 60.
    for (const std::string& system : {host, std::string(SERVER), host + ".other"}) {
        Instance_Ptr got;
        EXPECT_EQ(get<OM>("VELDARO_ObjectManager",
                          [&](OM* model) {
                              model->Name.set(SERVER);
                              model->CreationClassName.set("VELDARO_ObjectManager");
                              model->SystemCreationClassName.set("VELDARO_System");
                              model->SystemName.set(system.c_str());
                          },
                          got),
                  system == host ? 0 : 60)
            << system;
    }

    // The two namespaces come in a fixed order. The product's own namespace is first and "interop"
    // is second.
    Instance_List spaces = enumerate("VELDARO_Namespace", &status);
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_STREQ(as<cimple::VELDARO_Namespace>(spaces[1])->Name.value.c_str(), "interop");
    const auto* n = as<cimple::VELDARO_Namespace>(spaces[0]);
    EXPECT_STREQ(n->Name.value.c_str(), "/root/kestris");
    EXPECT_STREQ(n->SystemName.value.c_str(), SERVER);
    EXPECT_STREQ(n->ObjectManagerCreationClassName.value.c_str(), "VELDARO_ObjectManager");
    EXPECT_STREQ(n->ObjectManagerName.value.c_str(), SERVER);
    EXPECT_EQ(n->ClassType.value, 2);
    EXPECT_STREQ(n->ClassTypeVersion.value.c_str(), "2.18.1");

    // Nothing is published here, so a single mechanism is listed, named SERVER and advertising six
    // functional profiles.
    Instance_List mechanisms = enumerate("VELDARO_CIMXMLCommunicationMechanism", &status);
    ASSERT_EQ(mechanisms.size(), 1u);
    const auto* c = as<cimple::VELDARO_CIMXMLCommunicationMechanism>(mechanisms[0]);
    EXPECT_STREQ(c->Name.value.c_str(), SERVER);
    EXPECT_STREQ(c->SystemName.value.c_str(), SERVER);
    EXPECT_EQ(c->CommunicationMechanism.value, 2);
    EXPECT_EQ(values(c->FunctionalProfilesSupported), (std::vector<cimple::uint16>{2, 3, 5, 6, 7, 9}));
    // The descriptions run parallel to FunctionalProfilesSupported above, one text per code and in
    // the same order.
    EXPECT_EQ(texts(c->FunctionalProfileDescriptions),
              (std::vector<std::string>{"Basic Read", "Basic Write", "Instance Manipulation", "Association Traversal",
                                        "Query Execution", "Indications"}));
    EXPECT_EQ(values(c->AuthenticationMechanismsSupported), (std::vector<cimple::uint16>{3}));
    EXPECT_EQ(texts(c->AuthenticationMechanismDescriptions), (std::vector<std::string>{"Basic"}));
    EXPECT_STREQ(c->Version.value.c_str(), "1.2");
    EXPECT_EQ(values(c->AdvertiseTypes), (std::vector<cimple::uint16>{3}));
    EXPECT_FALSE(c->MultipleOperationsSupported.value);
    EXPECT_FALSE(c->CIMValidated.value);
}

// A host that listens publishes its listeners: one mechanism each, named by
// the URL a client reaches it at, every one tied to the object manager and
// hosted by the server system; the get of each finds it. Each advertises
// the functional profiles the host published, and only those.
TEST_F(ServerObjectProviders, OneMechanismForEachListenerTheHostPublished)
{
    // The destructor clears both published lists when the test ends, even after a failed ASSERT.
    // Later tests then see nothing published.
    struct Unpublish {
        ~Unpublish()
        {
            cimple::SMIS_AccessPoints::publish({});
            cimple::SMIS_FunctionalProfiles::publish({});
        }
    } unpublish;
    // There is one IPv4 listener over http and one IPv6 listener over https. The test expects one
    // mechanism for each, in this order.
    cimple::SMIS_AccessPoints::publish({cimple::SMIS_AccessPoint::of("http", "127.0.0.1", 5988),
                                    cimple::SMIS_AccessPoint::of("https", "::1", 5989)});
    // Only four of the six codes are published, and every mechanism must advertise exactly these
    // four.
    cimple::SMIS_FunctionalProfiles::publish({2, 5, 6, 9});
    install({}, {});
    const std::vector<std::string> urls = {"http://127.0.0.1:5988", "https://[::1]:5989"};

    int status = -1;
    Instance_List mechanisms = enumerate("VELDARO_CIMXMLCommunicationMechanism", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    for (const auto& m : mechanisms) {
        const auto* mechanism = as<cimple::VELDARO_CIMXMLCommunicationMechanism>(m);
        names.push_back(mechanism->Name.value.c_str());
        EXPECT_EQ(values(mechanism->FunctionalProfilesSupported), (std::vector<cimple::uint16>{2, 5, 6, 9}));
        EXPECT_EQ(texts(mechanism->FunctionalProfileDescriptions),
                  (std::vector<std::string>{"Basic Read", "Instance Manipulation", "Association Traversal",
                                            "Indications"}));
        Instance_Ptr got;
        EXPECT_EQ(getSame("VELDARO_CIMXMLCommunicationMechanism", m.get(), got), 0) << names.back();
    }
    // The names must match the URLs in publish order, and no further mechanism may appear.
    EXPECT_EQ(names, urls);

    // Each association must list one pair per mechanism, in the same order. In each pair, the
    // Dependent end is that mechanism.
    for (const char* association : {"CIM_CommMechanismForManager", "CIM_HostedAccessPoint"}) {
        SCOPED_TRACE(association);
        Instance_List pairs = enumerate(association, &status);
        ASSERT_EQ(status, 0);
        std::vector<std::string> dependents;
        for (const auto& pair : pairs) {
            const cimple::Instance* end = assoc_test::end(pair.get(), "Dependent");
            // Guards the cast and field read on the next line.
            ASSERT_NE(end, nullptr);
            dependents.push_back(static_cast<const cimple::VELDARO_CIMXMLCommunicationMechanism*>(end)->Name.value.c_str());
        }
        EXPECT_EQ(dependents, urls);
    }
}

}  // namespace
