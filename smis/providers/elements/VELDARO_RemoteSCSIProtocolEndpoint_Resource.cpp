// Endpoints of remote arrays' ports from the remote-copy connection map.

#include "VELDARO_RemoteSCSIProtocolEndpoint_Resource.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
// Connection map entries of this CA type are built as iSCSI; every other type is built as FC.
constexpr std::uint8_t CA_TYPE_ISCSI = 2;
// The texts every endpoint carries, made once: copying a made text needs
// no length count.
const String CAPTION("Remote SCSI Protocol End Point");
const String ISCSI_FORMAT("iSCSI Name and IP Address");
const String WWN_FORMAT("WWN");
const String SYSTEM_CLASS("VELDARO_StorageComputerSystem");
const String CLASS("VELDARO_RemoteSCSIProtocolEndpoint");
const String UNKNOWN("Unknown");
const String SCSI("SCSI");

// The parts one after the other, in a text given its full room at once.
String joined(std::initializer_list<std::string_view> parts)
{
    // Sums the part sizes first so the text is reserved once.
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    String text;
    text.reserve(size);
    for (const std::string_view part : parts)
        text.append(part.data(), part.size());
    return text;
}
}  // namespace

VELDARO_RemoteSCSIProtocolEndpoint_Resource::~VELDARO_RemoteSCSIProtocolEndpoint_Resource()
{
    // Frees only what _instances holds; endpoints handed to another take in createEach belong to
    // that take.
    Instance_Provider_Frame::destroyAll(_instances);
}

int VELDARO_RemoteSCSIProtocolEndpoint_Resource::createRemoteSCSIProtocolEndpoint()
{
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        // A non-zero result, such as 2 for an invalid image, is returned before the map is read.
        if (first != 0)
            return first;
        // Collects every endpoint into _instances.
        return createEach(table, [&](VELDARO_RemoteSCSIProtocolEndpoint* made) { _instances.append(made); });
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_RemoteSCSIProtocolEndpoint_Resource::createEach(
    const VELDARO_RefTable& table, const std::function<void(VELDARO_RemoteSCSIProtocolEndpoint*)>& take)
{
    try {
        const std::uint16_t count = table.getConnectionMapCount();
        // The texts of each entry are read into rooms on the stack, not a
        // heap block each.
        VELDARO_RefTable::Text boxId, name, ip;
        for (std::uint16_t i = 0; i < count; ++i) {
            // The box id comes through the entry's remote path number, not the entry index.
            table.getRemotePathBoxID(table.getConnectionMapRemotePathNo(i), boxId);
            const std::uint8_t caType = table.getConnectionMapCAType(i);
            VELDARO_RemoteSCSIProtocolEndpoint* made = nullptr;
            if (caType == CA_TYPE_ISCSI) {
                table.getConnectionMapiSCSIName(i, name);
                table.getConnectionMapIPAddress(i, ip);
                made = Instance_Provider_Frame::newInstance<VELDARO_RemoteSCSIProtocolEndpoint>();
                // On failure only this endpoint is freed; those already given to take stay with
                // it.
                if (setRemoteSCSIProtocolEndpoint(made, caType, name.get(), ip.get(), boxId.get()) != 0) {
                    destroy(made);
                    return 1;
                }
            } else {
                table.getConnectionMapWWN(i, name);
                made = Instance_Provider_Frame::newInstance<VELDARO_RemoteSCSIProtocolEndpoint>();
                // FC entries have no address, so an empty text is passed.
                if (setRemoteSCSIProtocolEndpoint(made, caType, name.get(), "", boxId.get()) != 0) {
                    destroy(made);
                    return 1;
                }
            }
            // Ownership passes to take here; made is not touched afterwards.
            take(made);
        }
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_RemoteSCSIProtocolEndpoint_Resource::setRemoteSCSIProtocolEndpoint(
    VELDARO_RemoteSCSIProtocolEndpoint* instance, std::uint8_t caType, const char* name, const char* ipAddress,
    const char* boxId)
{
    try {
        // A null name becomes an empty view, so joined never reads a null pointer.
        const std::string_view id = name ? name : "";
        const bool iscsi = caType == CA_TYPE_ISCSI;
        instance->Caption.set(CAPTION);
        instance->Description.set(CAPTION);
        if (iscsi) {
            instance->ElementName.set(joined({"Remote iSCSI Port - ", id}));
            // For iSCSI name N and address A, Name is "N_A"; a null address leaves "N_".
            instance->Name.set(joined({id, "_", ipAddress ? ipAddress : ""}));
            instance->NameFormat.set(ISCSI_FORMAT);
            instance->ConnectionType.set(7);
        } else {
            instance->ElementName.set(joined({"Remote FC Port - ", id}));
            // For FC the Name is the WWN alone.
            instance->Name.set(joined({id}));
            instance->NameFormat.set(WWN_FORMAT);
            instance->ConnectionType.set(2);
        }
        instance->SystemCreationClassName.set(SYSTEM_CLASS);
        // SystemName is the box id, "_" and this array's address, naming the remote system through
        // which the port is reached.
        instance->SystemName.set(
            joined({boxId ? boxId : "", "_", std::string_view(_storage.c_str(), _storage.size())}));
        instance->CreationClassName.set(CLASS);
        instance->Status.set(UNKNOWN);
        Array<uint16> operational;
        // The status list always holds a single entry of 0.
        operational.append(0);
        instance->OperationalStatus.set(std::move(operational));
        instance->ProtocolIFType.set(1);
        instance->OtherTypeDescription.set(SCSI);
        instance->Role.set(3);
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
