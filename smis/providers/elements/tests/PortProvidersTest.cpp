// FC and Ethernet ports, SCSI endpoints, remote endpoints, host identifiers
// and the configured iSCSI classes, built from the tables of two arrays.
// Live link answers come from the array status cache; an array without an
// entry there is unreachable (its queries answer 0x84).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMTBuilder.h"
#include "KeysAloneCheck.h"
#include "LogCapture.h"
#include "PortProviderFixture.h"
#include "VELDARO_EthernetPort_Provider.h"
#include "VELDARO_EthernetPort_Resource.h"
#include "VELDARO_FCPort_Provider.h"
#include "VELDARO_FCPort_Resource.h"
#include "VELDARO_IPProtocolEndpoint_Provider.h"
#include "VELDARO_IPProtocolEndpoint_Resource.h"
#include "VELDARO_RemoteSCSIProtocolEndpoint_Provider.h"
#include "VELDARO_SCSIProtocolEndpoint_Provider.h"
#include "VELDARO_SCSIProtocolEndpoint_Resource.h"
#include "VELDARO_StorageHardwareID_Provider.h"
#include "VELDARO_StorageHardwareID_Resource.h"
#include "VELDARO_TCPProtocolEndpoint_Provider.h"
#include "VELDARO_TCPProtocolEndpoint_Resource.h"
#include "VELDARO_iSCSICapabilities_Provider.h"
#include "VELDARO_iSCSIConnectionSettings_Provider.h"
#include "VELDARO_iSCSIProtocolEndpoint_Provider.h"
#include "VELDARO_iSCSIProtocolEndpoint_Resource.h"
#include "VELDARO_iSCSISessionSettings_Provider.h"

using namespace cimple;
using smis::test::CMTBuilder;
using smis::test::Collected;

namespace {

// Array A's address, configured first. Every list below shows array A's objects before array B's,
// and array A's keys end with this text (for example the identifier key
// "VELDARO:SHI5ABCDEF000000001_" followed by it).
constexpr const char* A = "10.0.0.5";
constexpr const char* B = "10.0.0.6";

// The array pads names with NUL bytes (the builder's setters pad with blanks).
std::string nul(const std::string& text, std::size_t width)
{
    // `resize` pads with NUL bytes up to `width` and cuts a longer text down to it. Expectations
    // such as ElementName "HOST0" and SystemName "BOX-B_…" show that the providers stop each name
    // at its first NUL.
    std::string out = text;
    out.resize(width, '\0');
    return out;
}

// Set through each port's `Status`. FCPortsOfTheFibreChannelCAs shows PORT_OK giving Status "OK"
// and HealthState 5, and PORT_ERROR giving Status "Error".
constexpr std::uint16_t PORT_OK = 0xE001;     // operational status 2
constexpr std::uint16_t PORT_ERROR = 0x8000;  // operational status 6

// One CA with its detail record; ports are set through port(p).
struct CA {
    // Held by reference, so the builder must outlive every CA made on it.
    CMTBuilder& b;
    // The CA's table entry, taken from the builder by item id. The constructor's initializer list
    // fills it before `detail`, in the order the fields are declared.
    CMT_CAW entry;
    CMT_CADetailRecordW detail;
    CA(CMTBuilder& builder, std::uint32_t itemId, std::uint8_t moduleId, std::uint16_t realType,
       std::uint16_t status = 1)
        : b(builder), entry(builder.ca(itemId)), detail(builder.caDetail(itemId))
    {
        // `Type` and `RealType` get the same value. A status of 0, as `buildA` gives the CA named
        // `absent`, keeps that CA's port out of every list: array A has two FC ports, not three.
        entry.Status(status).ModuleId(moduleId).Type(realType).RealType(realType);
    }
    // Index `p` selects a port slot in this CA's detail record. It is not the published port
    // number: `iscsi10` fills slot 0 with PortNo 1 and is expected as "…P01".
    CMT_CAPortW port(std::size_t p) { return CMTBuilder::caPort(detail, p); }
};

// Array A: CA 0 FC 8G (CM1 CA2 half 1), CA 1 FC 0x5000 kind (CM1 CA0),
// CA 2 iSCSI 1G (module 0x11), CA 3 SAS, CA 4 absent, CA 5 of another
// kind, CA 6 iSCSI 10G (module 0x10); FC/SAS hosts and iSCSI hosts; two
// remote-copy connections.
void buildA(CMTBuilder& b, std::uint32_t brokenItemId = 0)
{
    // Both builders call this before adding any CA, host or remote-path entry.
    b.maxCounts({});
    // Module 0x69 is expected as CM01CA02. The table's PortNo 1 is expected to publish as port 3
    // ("…P03", PortNumber 3), also in SCSIEndpointsOfFCAndSASPortsOnly, which seeds no link
    // answer.
    CA fc(b, 0x10004000, 0x69, 0x0600);
    // Factor 0x0A is expected as the text "0x0a", two lower-case digits. Class 3 is expected as
    // ActiveCOS {3}, RAMode 4 as the SCSI endpoint's RAMode 4, and HostConnection 0 goes with
    // PortType 11.
    fc.port(0).Status(PORT_OK).PortNo(1).Wwn({0x50, 0, 0, 0xE0, 0xD0, 0, 0, 0x01}).HostConnection(0)
        .TransferRate(0).Factor(0x0A).Class(3).RAMode(4);
    // The 0x5700 kind: expected with LinkTechnology 2, MaxSpeed 10518750000, PortType 10 and
    // AutoSense false. With PORT_ERROR its OperationalStatus is 6.
    CA fc5(b, 0x10004100, 0x41, 0x5700);
    fc5.port(0).Status(PORT_ERROR).PortNo(0).Wwn({0x50, 0, 0, 0xE0, 0xD0, 0, 0, 0x02}).HostConnection(1)
        .TransferRate(2).Class(2);
    // The first iSCSI CA (module 0x11, expected as CM01CA01). Its two ports are the first two
    // Ethernet, IP, TCP, iSCSI endpoint and settings instances.
    CA iscsi(b, 0x10004200, 0x11, 0x2100);
    iscsi.port(0).Status(PORT_OK).PortNo(0).IPAddress({192, 168, 0, 10}).iSCSISubnetMask({255, 255, 255, 0})
        .MacAddress({0x00, 0x17, 0x42, 0xAA, 0xBB, 0x01}).iSCSIName(nul("iqn.2026-12.com.kestris:t1", 256)).TCPPortNo(3260)
        .iSCSIOption(1).HeaderDigest(0).DataDigest(0).MaxConnections(8).MaxBurstLength(262144)
        .MaxReceiveDataSegmentLength(65536).ReconnectionWaitTime(2).TaskRetainTime(20).ErrorRecoveryLevel(0)
        .TransferRate(0).Factor(0x1F);
    // Differs from port 0 in every setting the tests read. iSCSIOption 0 is expected as
    // PrimaryAuthenticationMethod 3, HeaderDigest 1 as PrimaryHeaderDigestMethod 3, RAMode 1 as
    // the iSCSI endpoint's RAMode 1, and MaxConnections 4, MaxBurstLength 1048576, 5, 60 and 2 as
    // the session settings read back.
    iscsi.port(1).Status(PORT_OK).PortNo(1).IPAddress({192, 168, 0, 11}).iSCSISubnetMask({255, 255, 0, 0})
        .MacAddress({0x00, 0x17, 0x42, 0xAA, 0xBB, 0x02}).iSCSIName(nul("iqn.2026-12.com.kestris:t2", 256)).TCPPortNo(3261)
        .iSCSIOption(0).HeaderDigest(1).DataDigest(0).MaxConnections(4).MaxBurstLength(1048576)
        .MaxReceiveDataSegmentLength(8192).ReconnectionWaitTime(5).TaskRetainTime(60).ErrorRecoveryLevel(2)
        .RAMode(1);
    // A SAS CA: absent from the FC port list but present among the SCSI endpoints, as "SAS Port -
    // CM02CA00P00" with ConnectionType 8.
    CA sas(b, 0x10004300, 0x42, 0xA000);
    sas.port(0).Status(PORT_OK).PortNo(0).Wwn({0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 0x03});
    // Status 0, through the constructor's last parameter.
    CA absent(b, 0x10004400, 0x43, 0x0600, 0);
    absent.port(0).Status(PORT_OK).Wwn({0x50, 0, 0, 0, 0, 0, 0, 0x04});
    // A kind that no provider here lists.
    CA other(b, 0x10004500, 0x44, 0x7000);
    other.port(0).Status(PORT_OK).Wwn({0x50, 0, 0, 0, 0, 0, 0, 0x05});
    // The 10G iSCSI CA, module 0x10, expected as CM00CA01. Its slot 0 carries PortNo 1, so its IDs
    // end in "P01" and its MaxSpeed is 10000000000.
    CA iscsi10(b, 0x10004600, 0x10, 0x3700);
    iscsi10.port(0).Status(PORT_OK).PortNo(1).IPAddress({10, 9, 0, 1}).iSCSISubnetMask({255, 0, 0, 0})
        .MacAddress({0x00, 0x17, 0x42, 0xCC, 0, 0x01}).iSCSIName(nul("iqn.2026-12.com.kestris:t3", 256)).TCPPortNo(3260);
    // 0 means no broken CA. A non-zero id adds a seventh CA after all the others.
    if (brokenItemId) {
        // A CA whose item id is not of the CA kind: its port status cannot be derived.
        CA broken(b, brokenItemId, 0x45, 0x0600);
        broken.port(0).Status(PORT_OK).Wwn({0x50, 0, 0, 0, 0, 0, 0, 0x07});
    }

    // FC and SAS host slots. Type 0 and Type 1 are expected as IDType 2, Type 2 as IDType 6.
    // Unused slots 2 and 4 give no identifier.
    b.host(0).ValidFlag(1).Type(0).WWN({0x5A, 0xBC, 0xDE, 0xF0, 0, 0, 0, 0x01}).Name(nul("HOST0", 16));
    b.host(1).ValidFlag(1).Type(2).WWN({0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 0x11}).Name(nul("SAS1", 16));
    b.host(3).ValidFlag(1).Type(1).WWN({0x21, 0, 0, 0, 0, 0, 0, 0x03}).Name(nul("HPUX3", 16));
    // ValidFlag 0, so no identifier is listed for slot 5. Its key "…2100000000000005_…" makes
    // get_instance answer 60.
    b.host(5).ValidFlag(0).WWN({0x21, 0, 0, 0, 0, 0, 0, 0x05}).Name(nul("GONE", 16));
    // iSCSI host slots 0 and 2. They follow the FC host identifiers in the list, and their keys
    // carry the host's IP address between the name and the array address.
    b.iscsiHost(0).ValidFlag(1).iSCSIName(nul("iqn.example:h1", 256)).iSCSIIPAddress({192, 168, 1, 9}).FriendlyName(nul("IH1", 16));
    b.iscsiHost(2).ValidFlag(1).iSCSIName(nul("iqn.example:h2", 256)).iSCSIIPAddress({192, 168, 1, 10}).FriendlyName(nul("IH2", 16));

    // Remote-path entries take indexes 0 and 1 in call order. The connection maps' RemotePathNo
    // picks one, and its BoxID, cut at the first NUL, is the remote endpoint's SystemName before
    // "_" and the array address.
    b.remotePath().BoxID("00KESTRIS##VK200##4500001001############");
    b.remotePath().BoxID(nul("BOX-B", 40));
    // CAType 0 gives an FC remote endpoint named by its WWN in upper-case hex: "500000E0D0000200".
    b.connectionMap().CAType(0).WWN({0x50, 0, 0, 0xE0, 0xD0, 0, 0x02, 0}).RemotePathNo(0);
    // CAType 2 gives an iSCSI remote endpoint. The iSCSI name is padded to 224 bytes, cut at the
    // NUL, then joined with "_" and the IP address.
    b.connectionMap().CAType(2).iSCSIName(nul("iqn.2026-12.com.kestris:remote", 224)).IPAddress({10, 2, 0, 1}).RemotePathNo(1);
}

// Array B: one FC port and nothing else.
void buildB(CMTBuilder& b)
{
    // Array B also starts with empty maximum counts.
    b.maxCounts({});
    CA fc(b, 0x10004000, 0x40, 0x0600);
    // Array B's only port. It is last in the FC port and SCSI endpoint lists, as "…CM00CA00P00".
    fc.port(0).Status(PORT_OK).PortNo(0).Wwn({0x50, 0, 0, 0xE0, 0xD0, 0, 0x0B, 0x01});
}

class PortProviders : public smis::test::PortProviderFixture {
protected:
    // Rebuilds both arrays' tables and reconfigures them, so a test may call this twice.
    // PortsFromTheirKeysFailAndNarrowAsWholeOnes installs a broken CA, then a clean one.
    void install(std::uint32_t brokenItemId = 0)
    {
        CMTBuilder a, b;
        buildA(a, brokenItemId);
        buildB(b);
        // Each table is installed under its array's address before `configure` names the arrays,
        // in the order A, B.
        a.installCmf(A);
        b.installCmf(B);
        configure({A, B});
    }

    // Runs one provider's full enumeration and checks its return code: 0 by default, 70 where an
    // array fails.
    template <class Provider, class Model>
    static std::vector<Model*> enumerate(Collected<Model>& out, int expected = 0)
    {
        Provider provider;
        // A null model asks for whole instances of every configured array.
        EXPECT_EQ(provider.enum_instances(nullptr, &out), expected);
        // Returns the collected pointers in the order the provider delivered them.
        return out.got;
    }
};

// field: a pointer to a String property member of Model or of a base of it.
template <class Model, class Field>
std::vector<std::string> names(const std::vector<Model*>& list, Field field)
{
    // `field` is a pointer to member. Through `c_str` each name stops at its first NUL byte.
    std::vector<std::string> out;
    for (const Model* m : list)
        out.push_back((m->*field).value.c_str());
    return out;
}

template <class Model, class Field>
const Model* byName(const std::vector<Model*>& list, Field field, const std::string& value)
{
    // Linear search. Returns the first instance whose name equals `value`, or null if none does,
    // so callers must check before use.
    for (const Model* m : list)
        if (value == (m->*field).value.c_str())
            return m;
    return nullptr;
}

TEST_F(PortProviders, FCPortsOfTheFibreChannelCAs)
{
    // No link answer is seeded for array B, so it is unreachable. Array A answers only for the
    // seeded CA.
    install();
    // Only index 3, the published port, holds a value. The others are 0xFFFF, as for a port
    // without a link.
    seedLinkStatus(A, 0x10004000, {0xFFFF, 0xFFFF, 0xFFFF, 8});  // published port 3
    Collected<VELDARO_FCPort> out;
    // Array A lists only its two FC CAs, in table order. The SAS, absent, other-kind and iSCSI CAs
    // are skipped, and array B's port follows.
    auto list = enumerate<VELDARO_FCPort_Provider>(out);
    EXPECT_EQ(names(list, &VELDARO_FCPort::DeviceID),
              (std::vector<std::string>{"FCP_CM01CA02P03", "FCP_CM01CA00P00", "FCP_CM00CA00P00"}));

    const VELDARO_FCPort* p = list.at(0);
    EXPECT_STREQ(p->SystemName.value.c_str(), A);
    EXPECT_STREQ(p->ElementName.value.c_str(), "FC Port - CM01CA02P03");
    EXPECT_STREQ(p->Caption.value.c_str(), "FC Port");
    EXPECT_STREQ(p->Name.value.c_str(), "500000E0D0000001");
    EXPECT_STREQ(p->PermanentAddress.value.c_str(), "500000E0D0000001");
    EXPECT_STREQ(p->CreationClassName.value.c_str(), "VELDARO_FCPort");
    EXPECT_STREQ(p->SystemCreationClassName.value.c_str(), "VELDARO_StorageComputerSystem");
    EXPECT_EQ(p->PortNumber.value, 3);
    EXPECT_EQ(p->CMSlotNumber.value, 1u);
    EXPECT_EQ(p->CASlotNumber.value, 2u);
    EXPECT_EQ(p->PortNo.value, 3u);
    EXPECT_EQ(p->LinkTechnology.value, 4);
    // Speed and MaxSpeed are equal only because the seeded link answer reached this port.
    EXPECT_EQ(p->Speed.value, 8500000000u);
    EXPECT_EQ(p->MaxSpeed.value, 8500000000u);
    EXPECT_EQ(p->PortType.value, 11);
    EXPECT_TRUE(p->AutoSense.value);
    EXPECT_TRUE(p->FullDuplex.value);
    EXPECT_STREQ(p->Factor.value.c_str(), "0x0a");
    EXPECT_EQ(p->UsageRestriction.value, 2);
    EXPECT_EQ(p->SupportedMaximumTransmissionUnit.value, 2118u);
    ASSERT_EQ(p->ActiveCOS.value.size(), 1u);
    EXPECT_EQ(p->ActiveCOS.value[0], 3);
    ASSERT_EQ(p->SupportedFC4Types.value.size(), 1u);
    EXPECT_EQ(p->SupportedFC4Types.value[0], 8);
    ASSERT_EQ(p->OperationalStatus.value.size(), 1u);
    EXPECT_EQ(p->OperationalStatus.value[0], 2);
    EXPECT_STREQ(p->Status.value.c_str(), "OK");
    EXPECT_EQ(p->HealthState.value, 5);

    // The 0x5000 kind: no link answer (unreachable), so no speed.
    const VELDARO_FCPort* q = list.at(1);
    EXPECT_EQ(q->LinkTechnology.value, 2);
    EXPECT_EQ(q->MaxSpeed.value, 10518750000u);
    // MaxSpeed depends on the CA kind alone. Speed needs a link answer, so it stays 0.
    EXPECT_EQ(q->Speed.value, 0u);
    EXPECT_EQ(q->PortType.value, 10);
    EXPECT_FALSE(q->AutoSense.value);
    EXPECT_EQ(q->OperationalStatus.value[0], 6);
    EXPECT_STREQ(q->Status.value.c_str(), "Error");

    // get_instance compares the keys over every configured array.
    VELDARO_FCPort_Provider provider;
    for (const VELDARO_FCPort* m : list) {
        VELDARO_FCPort* got = nullptr;
        ASSERT_EQ(provider.get_instance(m, got), 0) << m->DeviceID.value.c_str();
        EXPECT_TRUE(key_eq(got, m));
        destroy(got);
    }
    // A clone keeps the system keys. Only DeviceID is changed, to a CM and CA that no table holds.
    VELDARO_FCPort* model = list.at(0)->clone();
    model->DeviceID.set("FCP_CM07CA03P03");
    VELDARO_FCPort* got = nullptr;
    // 60 is the answer for a key that matches no port; `got` stays null.
    EXPECT_EQ(provider.get_instance(model, got), 60);
    EXPECT_EQ(got, nullptr);
    destroy(model);
}

TEST_F(PortProviders, UnreachableArrayStopsFCLinkQueriesButNotEthernetOnes)
{
    // Nothing is seeded, so both arrays lack a cache entry and every link query is refused.
    install();
    // The channel traces each query it refuses for an unreachable array.
    const bool traceBefore = Pegasus::Tracer::setTraceOn(true);
    smis::test::LogCapture logs;
    // Counts the traced refusals since the last `clear`.
    auto timeouts = [&] {
        std::size_t n = 0;
        for (const auto& t : logs.traces())
            n += t.message.find("getCAPortLinkStatus Timeout") != std::string::npos;
        return n;
    };
    Collected<VELDARO_FCPort> fc;
    auto fcList = enumerate<VELDARO_FCPort_Provider>(fc);
    EXPECT_EQ(fcList.size(), 3u);
    for (const VELDARO_FCPort* p : fcList)
        EXPECT_EQ(p->Speed.value, 0u);
    // Two refusals for three FC ports: after array A's first refusal its second FC CA is not
    // queried again.
    EXPECT_EQ(timeouts(), 2u) << "one query per array, none after the first 0x84";

    // The count restarts so that the Ethernet queries are counted alone.
    logs.clear();
    Collected<VELDARO_EthernetPort> eth;
    auto ethList = enumerate<VELDARO_EthernetPort_Provider>(eth);
    EXPECT_EQ(ethList.size(), 3u);
    for (const VELDARO_EthernetPort* p : ethList)
        EXPECT_EQ(p->Speed.value, 0u);
    // The Ethernet provider keeps querying after a refusal, once per iSCSI CA: the two ports of CA
    // 2 share one query.
    EXPECT_EQ(timeouts(), 2u) << "one query per iSCSI CA";
    Pegasus::Tracer::setTraceOn(traceBefore);
}

TEST_F(PortProviders, EthernetPortsOfTheiSCSICAs)
{
    install();
    // Word 0 answers for P00 and is expected as Speed 100000000. Word 1, 0xFFFF, leaves P01 at 0.
    seedLinkStatus(A, 0x10004200, {0x0A00, 0xFFFF});
    Collected<VELDARO_EthernetPort> out;
    auto list = enumerate<VELDARO_EthernetPort_Provider>(out);
    EXPECT_EQ(names(list, &VELDARO_EthernetPort::DeviceID),
              (std::vector<std::string>{"iSCSIP_CM01CA01P00", "iSCSIP_CM01CA01P01", "iSCSIP_CM00CA01P01"}));
    const VELDARO_EthernetPort* p = list.at(0);
    EXPECT_STREQ(p->ElementName.value.c_str(), "iSCSIP_CM01CA01P00");
    EXPECT_STREQ(p->Caption.value.c_str(), "iSCSI Port");
    EXPECT_STREQ(p->Name.value.c_str(), "192.168.0.10");
    EXPECT_STREQ(p->PermanentAddress.value.c_str(), "001742AABB01");
    ASSERT_EQ(p->NetworkAddresses.value.size(), 1u);
    EXPECT_STREQ(p->NetworkAddresses.value[0].c_str(), "192.168.0.10");
    EXPECT_EQ(p->Speed.value, 100000000u);
    EXPECT_EQ(p->MaxSpeed.value, 1000000000u);
    EXPECT_EQ(p->PortType.value, 105);
    EXPECT_EQ(p->LinkTechnology.value, 2);
    EXPECT_EQ(p->RealType.value, 0x2100);
    EXPECT_STREQ(p->Factor.value.c_str(), "0x1f");
    EXPECT_TRUE(p->AutoSense.value);
    // The first port's speed comes from the seeded word while this one's MaxSpeed stays that of
    // the 1G kind. CA 6 has no seed at all.
    EXPECT_EQ(list.at(1)->Speed.value, 0u);  // link word 0xFFFF
    EXPECT_EQ(list.at(2)->MaxSpeed.value, 10000000000u);
}

TEST_F(PortProviders, BrokenPortStatusFailsTheEnumerationButNotAGetOnAnotherArray)
{
    // Item id 0x20004700 is not of the CA kind, so this port's status cannot be derived.
    install(0x20004700);
    Collected<VELDARO_FCPort> out;
    // 70 aborts the whole enumeration. Array A fails first, so array B is never reached and
    // nothing is delivered.
    auto list = enumerate<VELDARO_FCPort_Provider>(out, 70);
    EXPECT_TRUE(list.empty()) << "nothing of a failed array, nothing after it";

    // The model is built by hand, with array B's keys only, so the lookup touches array B and not
    // the broken array A.
    VELDARO_FCPort* model = VELDARO_FCPort::create(true);
    model->SystemCreationClassName.set("VELDARO_StorageComputerSystem");
    model->SystemName.set(B);
    model->CreationClassName.set("VELDARO_FCPort");
    model->DeviceID.set("FCP_CM00CA00P00");
    VELDARO_FCPort* got = nullptr;
    VELDARO_FCPort_Provider provider;
    // Array A's broken CA does not affect a get on array B.
    EXPECT_EQ(provider.get_instance(model, got), 0);
    if (got)
        destroy(got);
    destroy(model);
}

TEST_F(PortProviders, SCSIEndpointsOfFCAndSASPortsOnly)
{
    install();
    Collected<VELDARO_SCSIProtocolEndpoint> out;
    auto list = enumerate<VELDARO_SCSIProtocolEndpoint_Provider>(out);
    // FC and SAS ports only: no iSCSI port has a SCSI endpoint. Order follows each array's CA
    // table.
    EXPECT_EQ(names(list, &VELDARO_SCSIProtocolEndpoint::ElementName),
              (std::vector<std::string>{"FC Port - CM01CA02P03", "FC Port - CM01CA00P00", "SAS Port - CM02CA00P00",
                                        "FC Port - CM00CA00P00"}));
    const VELDARO_SCSIProtocolEndpoint* fc = list.at(0);
    EXPECT_STREQ(fc->Name.value.c_str(), "500000E0D0000001");
    EXPECT_STREQ(fc->NameFormat.value.c_str(), "WWN");
    EXPECT_STREQ(fc->Caption.value.c_str(), "SCSI Protocol End Point");
    // FC endpoints are ConnectionType 2, SAS endpoints 8. Role and ProtocolIFType are the same for
    // both kinds.
    EXPECT_EQ(fc->ConnectionType.value, 2);
    EXPECT_EQ(fc->Role.value, 3);
    EXPECT_EQ(fc->ProtocolIFType.value, 1);
    EXPECT_STREQ(fc->OtherTypeDescription.value.c_str(), "SCSI");
    EXPECT_EQ(fc->RAMode.value, 4u);
    EXPECT_EQ(fc->PortNo.value, 3u);
    EXPECT_STREQ(list.at(1)->Status.value.c_str(), "Error");
    const VELDARO_SCSIProtocolEndpoint* sas = list.at(2);
    EXPECT_EQ(sas->ConnectionType.value, 8);
    EXPECT_STREQ(sas->Name.value.c_str(), "500605B000000003");
}

TEST_F(PortProviders, RemoteEndpointsOfTheConnectionMap)
{
    install();
    Collected<VELDARO_RemoteSCSIProtocolEndpoint> out;
    auto list = enumerate<VELDARO_RemoteSCSIProtocolEndpoint_Provider>(out);
    // One endpoint per connection-map entry, in call order.
    ASSERT_EQ(list.size(), 2u);
    const auto* fc = list[0];
    EXPECT_STREQ(fc->Name.value.c_str(), "500000E0D0000200");
    EXPECT_STREQ(fc->ElementName.value.c_str(), "Remote FC Port - 500000E0D0000200");
    EXPECT_STREQ(fc->NameFormat.value.c_str(), "WWN");
    EXPECT_EQ(fc->ConnectionType.value, 2);
    EXPECT_STREQ(fc->SystemName.value.c_str(), "00KESTRIS##VK200##4500001001############_10.0.0.5");
    // Remote ports have no status source, so they are reported as Unknown with OperationalStatus
    // 0.
    EXPECT_STREQ(fc->Status.value.c_str(), "Unknown");
    ASSERT_EQ(fc->OperationalStatus.value.size(), 1u);
    EXPECT_EQ(fc->OperationalStatus.value[0], 0);
    const auto* is = list[1];
    EXPECT_STREQ(is->Name.value.c_str(), "iqn.2026-12.com.kestris:remote_10.2.0.1");
    EXPECT_STREQ(is->ElementName.value.c_str(), "Remote iSCSI Port - iqn.2026-12.com.kestris:remote");
    EXPECT_STREQ(is->NameFormat.value.c_str(), "iSCSI Name and IP Address");
    EXPECT_EQ(is->ConnectionType.value, 7);
    EXPECT_STREQ(is->SystemName.value.c_str(), "BOX-B_10.0.0.5");
    EXPECT_STREQ(is->CreationClassName.value.c_str(), "VELDARO_RemoteSCSIProtocolEndpoint");
}

TEST_F(PortProviders, HardwareIdentifiersOfBothHostTables)
{
    install();
    Collected<VELDARO_StorageHardwareID> out;
    auto list = enumerate<VELDARO_StorageHardwareID_Provider>(out);
    // Slots with ValidFlag 0 and unused slots give none. The FC/SAS table comes first, then the
    // iSCSI table, each in slot order.
    EXPECT_EQ(names(list, &VELDARO_StorageHardwareID::InstanceID),
              (std::vector<std::string>{"VELDARO:SHI5ABCDEF000000001_10.0.0.5", "VELDARO:SHI500605B000000011_10.0.0.5",
                                        "VELDARO:SHI2100000000000003_10.0.0.5",
                                        "VELDARO:SHIiqn.example:h1_192.168.1.9_10.0.0.5",
                                        "VELDARO:SHIiqn.example:h2_192.168.1.10_10.0.0.5"}));
    std::vector<int> types;
    for (const auto* h : list)
        types.push_back(h->IDType.value);
    // Host types 0, 2 and 1 map to 2, 6 and 2. Both iSCSI hosts are 5.
    EXPECT_EQ(types, (std::vector<int>{2, 6, 2, 5, 5}));
    EXPECT_STREQ(list[0]->StorageID.value.c_str(), "5ABCDEF000000001");
    EXPECT_STREQ(list[0]->ElementName.value.c_str(), "HOST0");
    EXPECT_STREQ(list[0]->Caption.value.c_str(), "Storage HardwareID");
    EXPECT_STREQ(list[3]->StorageID.value.c_str(), "iqn.example:h1");
    EXPECT_STREQ(list[3]->ElementName.value.c_str(), "IH1");
    // Every property of a built identifier is present, those it does not
    // fill included.
    const auto everyPresent = [](const VELDARO_StorageHardwareID* h) {
        return !h->Caption.null && !h->Description.null && !h->ElementName.null && !h->InstanceID.null &&
               !h->CurrentlyAuthenticated.null && !h->StorageID.null && !h->IDType.null && !h->OtherIDType.null;
    };

    // Every enumerated identifier is found again by its key, with its kind.
    VELDARO_StorageHardwareID_Provider provider;
    for (const auto* h : list) {
        EXPECT_TRUE(everyPresent(h)) << h->InstanceID.value.c_str();
        VELDARO_StorageHardwareID* got = nullptr;
        ASSERT_EQ(provider.get_instance(h, got), 0) << h->InstanceID.value.c_str();
        EXPECT_EQ(got->IDType.value, h->IDType.value) << h->InstanceID.value.c_str();
        EXPECT_TRUE(everyPresent(got)) << h->InstanceID.value.c_str();
        EXPECT_STREQ(got->StorageID.value.c_str(), h->StorageID.value.c_str());
        destroy(got);
    }
    // Each key must miss with 60 and leave `got` null: an address not in the slot, a slot with
    // ValidFlag 0, an unconfigured array, and a key with no array part.
    for (const char* key : {"VELDARO:SHIiqn.example:h1_192.168.1.10_10.0.0.5",  // other address
                            "VELDARO:SHI2100000000000005_10.0.0.5",             // slot not in use
                            "VELDARO:SHI5ABCDEF000000001_10.0.0.7",             // array not configured
                            "VELDARO:SHI5ABCDEF000000001"}) {                   // no address
        VELDARO_StorageHardwareID* model = VELDARO_StorageHardwareID::create(true);
        model->InstanceID.set(key);
        VELDARO_StorageHardwareID* got = nullptr;
        EXPECT_EQ(provider.get_instance(model, got), 60) << key;
        EXPECT_EQ(got, nullptr);
        destroy(model);
    }
}

TEST(StorageHardwareIDKey, DivideInstanceID)
{
    // 224 characters is the longest identifier accepted. One more makes the division fail.
    const std::string id224(224, 'i');
    struct Case {
        std::string key;
        bool ok;
        std::string identifier, address;
    } cases[] = {
        {"VELDARO:SHI5ABCDEF000000001_10.0.0.5", true, "5ABCDEF000000001", ""},
        {"VELDARO:SHIiqn.example:h1_192.168.1.9_10.0.0.5", true, "iqn.example:h1", "192.168.1.9"},
        {"VELDARO:SHIx_123.123.123.1234_10.0.0.5", false, "", ""},  // address of 16 characters
        {"VELDARO:SHIx_123.123.123.123_10.0.0.5", true, "x", "123.123.123.123"},
        {"VELDARO:SHI" + id224 + "_10.0.0.5", true, id224, ""},
        {"VELDARO:SHI" + id224 + "i_10.0.0.5", false, "", ""},
        {"VELDARO:SHI" + std::string(257, 'i'), false, "", ""},
        {"VELDARO:SHInoaddress", false, "", ""},
        {"VELDARO:SHI", false, "", ""},
        {"OTHER:SHIx_10.0.0.5", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // Zeroed buffers, so a failing case that writes nothing still leaves empty texts. Contents
        // are compared only when `ok` is expected.
        char identifier[VELDARO_StorageHardwareID_Resource::IDENTIFIER_SIZE] = {};
        char address[VELDARO_StorageHardwareID_Resource::ADDRESS_SIZE] = {};
        EXPECT_EQ(VELDARO_StorageHardwareID_Resource::divide_InstanceID(c.key.c_str(), identifier, address), c.ok)
            << c.key;
        if (c.ok) {
            EXPECT_EQ(identifier, c.identifier) << c.key;
            EXPECT_EQ(address, c.address) << c.key;
        }
    }
    char identifier[VELDARO_StorageHardwareID_Resource::IDENTIFIER_SIZE];
    // A null key fails.
    EXPECT_FALSE(VELDARO_StorageHardwareID_Resource::divide_InstanceID(nullptr, identifier, nullptr));
    // With a null address buffer the call still succeeds and writes only the identifier. The three
    // parts "a", "b" and "c" yield "a".
    EXPECT_TRUE(VELDARO_StorageHardwareID_Resource::divide_InstanceID("VELDARO:SHIa_b_c", identifier, nullptr));
    EXPECT_STREQ(identifier, "a");
}

TEST(StorageHardwareIDKey, KeyPropertiesOnly)
{
    VELDARO_StorageHardwareID_Resource resource(String("10.0.0.5"));
    VELDARO_StorageHardwareID* h = VELDARO_StorageHardwareID::create(true);
    ASSERT_EQ(resource.setKeyProperties(h, "21000024FF000001", nullptr), 0);
    EXPECT_STREQ(h->InstanceID.value.c_str(), "VELDARO:SHI21000024FF000001_0.0.0.0_10.0.0.5");
    EXPECT_EQ(h->InstanceID.null, 0);
    EXPECT_EQ(h->IDType.null, 1);
    EXPECT_EQ(h->StorageID.null, 1);
    EXPECT_EQ(h->ElementName.null, 1);
    // Reusing the same instance replaces the key rather than appending to it.
    ASSERT_EQ(resource.setKeyProperties(h, "iqn.x", "10.1.1.1"), 0);
    EXPECT_STREQ(h->InstanceID.value.c_str(), "VELDARO:SHIiqn.x_10.1.1.1_10.0.0.5");
    destroy(h);
}

TEST_F(PortProviders, ConfiguredISCSIClassesOfTheiSCSIPorts)
{
    install();

    Collected<VELDARO_iSCSIProtocolEndpoint> targets;
    auto t = enumerate<VELDARO_iSCSIProtocolEndpoint_Provider>(targets);
    // The target names join the iSCSI name, ",t," and a four-hex-digit tag: t1, t2 and t3 carry
    // 0x0023, 0x0024 and 0x0022.
    EXPECT_EQ(names(t, &VELDARO_iSCSIProtocolEndpoint::Name),
              (std::vector<std::string>{"iqn.2026-12.com.kestris:t1,t,0x0023", "iqn.2026-12.com.kestris:t2,t,0x0024",
                                        "iqn.2026-12.com.kestris:t3,t,0x0022"}));
    const auto* t2 = t.at(1);
    EXPECT_STREQ(t2->Identifier.value.c_str(), "000000000024");  // module 0x11, port byte 1
    EXPECT_STREQ(t2->ElementName.value.c_str(), "iSP_CM01CA01P01");
    EXPECT_STREQ(t2->NameFormat.value.c_str(), "iSCSI Port Name");
    EXPECT_EQ(t2->ConnectionType.value, 7);
    EXPECT_EQ(t2->Role.value, 3);
    EXPECT_EQ(t2->RAMode.value, 1u);
    EXPECT_STREQ(t2->SystemName.value.c_str(), A);

    Collected<VELDARO_IPProtocolEndpoint> ips;
    auto ip = enumerate<VELDARO_IPProtocolEndpoint_Provider>(ips);
    // The IP, TCP and settings lists keep the same three ports in the same order as the Ethernet
    // list, named by CM, CA and published port.
    EXPECT_EQ(names(ip, &VELDARO_IPProtocolEndpoint::Name),
              (std::vector<std::string>{"IP_CM01CA01P00", "IP_CM01CA01P01", "IP_CM00CA01P01"}));
    EXPECT_STREQ(ip.at(1)->IPv4Address.value.c_str(), "192.168.0.11");
    EXPECT_STREQ(ip.at(1)->SubnetMask.value.c_str(), "255.255.0.0");
    EXPECT_STREQ(ip.at(1)->NameFormat.value.c_str(), "Type and Port");
    EXPECT_EQ(ip.at(1)->ProtocolIFType.value, 4096);

    Collected<VELDARO_TCPProtocolEndpoint> tcps;
    auto tcp = enumerate<VELDARO_TCPProtocolEndpoint_Provider>(tcps);
    // Picked by name, so this check does not depend on the TCP list's order.
    const auto* t3 = byName(tcp, &VELDARO_TCPProtocolEndpoint::Name, "TCP_CM00CA01P01");
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(t3->PortNumber.value, 3260u);
    EXPECT_EQ(t3->ProtocolIFType.value, 4111);
    EXPECT_STREQ(t3->ElementName.value.c_str(), "TCP_CM00CA01P01");

    Collected<VELDARO_iSCSIConnectionSettings> conns;
    auto cs = enumerate<VELDARO_iSCSIConnectionSettings_Provider>(conns);
    EXPECT_EQ(names(cs, &VELDARO_iSCSIConnectionSettings::InstanceID),
              (std::vector<std::string>{"VELDARO:iSCS_CM01CA01P00_10.0.0.5", "VELDARO:iSCS_CM01CA01P01_10.0.0.5",
                                        "VELDARO:iSCS_CM00CA01P01_10.0.0.5"}));
    // Port 0 has iSCSIOption 1 and both digests 0. Port 1 has option 0 and HeaderDigest 1, giving
    // 3, 3, 4 and 2 below.
    EXPECT_EQ(cs.at(0)->PrimaryAuthenticationMethod.value, 5);  // option bit 0
    EXPECT_EQ(cs.at(0)->PrimaryHeaderDigestMethod.value, 2);
    EXPECT_EQ(cs.at(0)->PrimaryDataDigestMethod.value, 2);
    EXPECT_EQ(cs.at(0)->MaxReceiveDataSegmentLength.value, 65536u);
    EXPECT_EQ(cs.at(1)->PrimaryAuthenticationMethod.value, 3);
    EXPECT_EQ(cs.at(1)->PrimaryHeaderDigestMethod.value, 3);
    EXPECT_EQ(cs.at(1)->SecondaryDataDigestMethod.value, 4);
    EXPECT_EQ(cs.at(1)->SecondaryAuthenticationMethod.value, 2);
    EXPECT_FALSE(cs.at(1)->RequestingMarkersOnReceive.value);

    Collected<VELDARO_iSCSISessionSettings> sess;
    auto ss = enumerate<VELDARO_iSCSISessionSettings_Provider>(sess);
    ASSERT_EQ(ss.size(), 3u);
    const auto* s = ss[1];
    EXPECT_STREQ(s->InstanceID.value.c_str(), "VELDARO:iSSS_CM01CA01P01_10.0.0.5");
    EXPECT_STREQ(s->ElementName.value.c_str(), "iSCSI Session Settings");
    EXPECT_EQ(s->MaxConnectionsPerSession.value, 4u);
    EXPECT_EQ(s->MaxDataBurstLength.value, 1048576u);
    EXPECT_EQ(s->DefaultTimeToWaitPreference.value, 5u);
    EXPECT_EQ(s->DefaultTimeToRetainPreference.value, 60u);
    EXPECT_EQ(s->ErrorRecoveryLevelPreference.value, 2u);
    // These three values are not set by `buildA`, yet they are expected for this port.
    EXPECT_FALSE(s->ImmediateDataPreference.value);
    EXPECT_TRUE(s->InitialR2TPreference.value);
    EXPECT_EQ(s->MaxUnsolicitedFirstDataBurstLength.value, 65536u);

    // One capabilities instance per array, with or without iSCSI ports.
    Collected<VELDARO_iSCSICapabilities> caps;
    // Array B has no iSCSI CA but still gets its own instance, after array A's.
    auto c = enumerate<VELDARO_iSCSICapabilities_Provider>(caps);
    EXPECT_EQ(names(c, &VELDARO_iSCSICapabilities::InstanceID),
              (std::vector<std::string>{"VELDARO:iSCSICapabilities_10.0.0.5", "VELDARO:iSCSICapabilities_10.0.0.6"}));
    // Array B's instance lists two supported authentication methods; the second is 4.
    ASSERT_EQ(c.at(1)->AuthenticationMethodsSupported.value.size(), 2u);
    EXPECT_EQ(c.at(1)->AuthenticationMethodsSupported.value[1], 4);

    VELDARO_iSCSISessionSettings_Provider provider;
    VELDARO_iSCSISessionSettings* got = nullptr;
    // An enumerated instance serves directly as the get model. `got` is destroyed here, while `s`
    // stays owned by `sess`.
    ASSERT_EQ(provider.get_instance(s, got), 0);
    EXPECT_EQ(got->MaxConnectionsPerSession.value, 4u);
    destroy(got);
}

// A port whose status cannot be read fails the lists built from their keys
// as it fails the whole ones; one port's keys are that port's.
TEST_F(PortProviders, PortsFromTheirKeysFailAndNarrowAsWholeOnes)
{
    // With the broken CA, both the whole builders and the key-only builders fail with 1. No whole
    // or key-only list of that array can be built.
    install(0x20004700);
    VELDARO_FCPort_Resource wholePorts(A), keyedPorts(A);
    EXPECT_EQ(wholePorts.createFCPort(), 1);
    EXPECT_EQ(keyedPorts.createFCPortKeys(), 1);
    VELDARO_SCSIProtocolEndpoint_Resource wholeEndpoints(A), keyedEndpoints(A);
    EXPECT_EQ(wholeEndpoints.createSCSIProtocolEndpoint(), 1);
    EXPECT_EQ(keyedEndpoints.createSCSIProtocolEndpointKeys(), 1);

    // A clean reinstall replaces the broken tables before building the narrowed lists.
    install();
    // CM 1, CA 0, port 0: the 0x5700-kind CA of array A. Both builders must deliver just that
    // port, with equal keys.
    const CA_Port_Name on = CA_Port_Name::fields(1, 0, 0);
    VELDARO_FCPort_Resource whole(A), keyed(A);
    ASSERT_EQ(whole.createFCPortOn(on), 0);
    ASSERT_EQ(keyed.createFCPortKeysOn(on), 0);
    ASSERT_EQ(whole.instances().size(), 1u);
    ASSERT_EQ(keyed.instances().size(), 1u);
    EXPECT_TRUE(key_eq(keyed.instances()[0], whole.instances()[0]));
    EXPECT_STREQ(keyed.instances()[0]->DeviceID.value.c_str(), "FCP_CM01CA00P00");
}

// The endpoints an association enumeration builds from their keys and port:
// the whole list's endpoints in the same order, with the same keys and port
// numbers (the pairs are found by port), and nothing else.
template <class Resource, class Model, class Rest_Null>
void endpointKeysAnswerAsWhole(const char* storage, int (Resource::*whole)(), int (Resource::*keys)(),
                               const Rest_Null& restNull)
{
    // Names the model class in every failure below, since one test runs this check for six
    // classes.
    SCOPED_TRACE(Model::static_meta_class.name);
    Resource wholes{String(storage)};
    Resource keyed{String(storage)};
    // Both lists are built from the same tables, so their return codes must match, as must their
    // lengths below.
    ASSERT_EQ((keyed.*keys)(), (wholes.*whole)());
    ASSERT_EQ(keyed.instances().size(), wholes.instances().size());
    // An empty list would let every comparison below pass with nothing checked.
    ASSERT_GT(wholes.instances().size(), 0u);
    const int last = static_cast<int>(wholes.instances().size()) - 1;
    // Makes, for a list, a function that clones its i-th instance into `out`. The lambda holds
    // `list` by reference, so `wholes` and `keyed` must outlive the check, which they do within
    // this function.
    const auto copyOf = [](auto& list) {
        return [&list](Model*& out, int i) {
            out = static_cast<Model*>(clone(list.instances()[i]));
            return 0;
        };
    };
    // `restNull` names properties that must stay null in the key-only instances. The check must
    // answer for all `last + 1` positions.
    EXPECT_EQ(keysAloneAnswerAsWhole<Model>(0, last, copyOf(wholes), copyOf(keyed), restNull), last + 1);
    // Port numbers must agree position by position, for pairs matched by port.
    portNumbersAsWhole<Model>(wholes.instances(), keyed.instances(), last);
}

TEST_F(PortProviders, PortsAndEndpointsFromTheirKeysAnswerAsWholeOnes)
{
    // All six classes are checked against array A's clean tables, the only array with iSCSI ports.
    install();
    endpointKeysAnswerAsWhole<VELDARO_FCPort_Resource, VELDARO_FCPort>(
        A, &VELDARO_FCPort_Resource::createFCPort, &VELDARO_FCPort_Resource::createFCPortKeys,
        [](const VELDARO_FCPort& k) { return k.Name.null && k.Speed.null && k.OperationalStatus.null; });
    endpointKeysAnswerAsWhole<VELDARO_SCSIProtocolEndpoint_Resource, VELDARO_SCSIProtocolEndpoint>(
        A, &VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpoint,
        &VELDARO_SCSIProtocolEndpoint_Resource::createSCSIProtocolEndpointKeys,
        [](const VELDARO_SCSIProtocolEndpoint& k) { return k.ElementName.null && k.RAMode.null; });
    endpointKeysAnswerAsWhole<VELDARO_EthernetPort_Resource, VELDARO_EthernetPort>(
        A, &VELDARO_EthernetPort_Resource::createEthernetPort, &VELDARO_EthernetPort_Resource::createEthernetPortKeys,
        [](const VELDARO_EthernetPort& k) { return k.Name.null && k.ElementName.null && k.Speed.null; });
    endpointKeysAnswerAsWhole<VELDARO_IPProtocolEndpoint_Resource, VELDARO_IPProtocolEndpoint>(
        A, &VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpoint,
        &VELDARO_IPProtocolEndpoint_Resource::createIPProtocolEndpointKeys,
        [](const VELDARO_IPProtocolEndpoint& k) { return k.ElementName.null && k.IPv4Address.null; });
    endpointKeysAnswerAsWhole<VELDARO_iSCSIProtocolEndpoint_Resource, VELDARO_iSCSIProtocolEndpoint>(
        A, &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpoint,
        &VELDARO_iSCSIProtocolEndpoint_Resource::createiSCSIProtocolEndpointKeys,
        [](const VELDARO_iSCSIProtocolEndpoint& k) { return k.ElementName.null && k.Identifier.null && k.RAMode.null; });
    endpointKeysAnswerAsWhole<VELDARO_TCPProtocolEndpoint_Resource, VELDARO_TCPProtocolEndpoint>(
        A, &VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpoint,
        &VELDARO_TCPProtocolEndpoint_Resource::createTCPProtocolEndpointKeys,
        [](const VELDARO_TCPProtocolEndpoint& k) { return k.ElementName.null && k.PortNumber.null; });
}

}  // namespace
