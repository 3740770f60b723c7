// Host identifiers of one array from its FC/SAS and iSCSI host tables.

#include "VELDARO_StorageHardwareID_Resource.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Instance_Provider_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
constexpr const char* PREFIX = "VELDARO:SHI";
// This must equal the length of PREFIX, because put() copies exactly this many bytes of it.
constexpr std::size_t PREFIX_LENGTH = 11;
// Matches the %256s width in divide_InstanceID and sizes its buffer rest, with one more byte for
// the terminator.
constexpr std::size_t MAX_KEY_REST = 256;
// Caption and Description, made once: copying a made text needs no length
// count.
const String CAPTION("Storage HardwareID");
}  // namespace

// Opens its own table view on each call. An out-of-range slot returns 0 with no instance before
// the view is opened, and exceptions from opening the view are logged and returned as 1.
int VELDARO_StorageHardwareID_Resource::createInstance(VELDARO_StorageHardwareID*& instance, int idType, int slot)
{
    instance = nullptr;
    if (slot < 0 || slot >= HOST_TABLE_SIZE)
        return 0;
    try {
        const VELDARO_RefTable table(_storage.c_str());
        return createInstance(instance, idType, slot, table);
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_StorageHardwareID_Resource::createInstance(VELDARO_StorageHardwareID*& instance, int idType, int slot,
                                                       const VELDARO_RefTable& table)
{
    return build(instance, idType, slot, table, false);
}

int VELDARO_StorageHardwareID_Resource::createListed(VELDARO_StorageHardwareID*& instance, int idType, int slot,
                                                     const VELDARO_RefTable& table)
{
    return build(instance, idType, slot, table, true);
}

// Both createInstance and createListed end here. known only decides whether the slot's valid flag
// is checked, so an unused slot gives 0 and a null instance unless known is set.
int VELDARO_StorageHardwareID_Resource::build(VELDARO_StorageHardwareID*& instance, int idType, int slot,
                                              const VELDARO_RefTable& table, bool known)
{
    instance = nullptr;
    VELDARO_StorageHardwareID* made = nullptr;
    try {
        if (slot < 0 || slot >= HOST_TABLE_SIZE)
            return 0;
        // The texts are read into rooms on the stack: an enumeration reads
        // them for every host.
        VELDARO_RefTable::Text name;
        VELDARO_RefTable::Text other;
        if (idType == ID_TYPE_ISCSI) {
            // A valid flag other than 1 means the slot holds no host: the result is 0 without an
            // instance.
            if (!known && table.getiSCSIHostValidFlag(slot) != 1)
                return 0;
            table.getiSCSIHostiSCSIName(slot, name);
            // Dotted decimal: at most 15 characters, within the key's room
            // for a host address.
            VELDARO_RefTable::Text address;
            table.getiSCSIHostiSCSIIPAddress(slot, address);
            static_assert(ADDRESS_SIZE >= 16);
            table.getiSCSIHostFriendlyName(slot, other);
            made = VELDARO_StorageHardwareID::create(true);
            if (setStorageHardwareID(made, name.get(), ID_TYPE_ISCSI, other.get(), address.get()) != 0) {
                destroy(made);
                return 1;
            }
        } else if (idType == ID_TYPE_WWN || idType == ID_TYPE_SAS) {
            if (!known && table.getHostValidFlag(slot) != 1)
                return 0;
            // FC and SAS hosts share one table. The WWN field gives the identifier and the host
            // name gives the element name, with no host address in the key.
            table.getHostWWN(slot, name);
            table.getHostName(slot, other);
            made = VELDARO_StorageHardwareID::create(true);
            // An empty address (not NULL) keeps the host address part out of the key.
            if (setStorageHardwareID(made, name.get(), static_cast<std::uint16_t>(idType), other.get(), "") != 0) {
                destroy(made);
                return 1;
            }
        } else {
            // Any other idType gives 0 and no instance, not an error.
            return 0;
        }
        // setStorageHardwareID made every property it fills present; the
        // rest are present too, with their defaults, as in every built
        // instance.
        made->CurrentlyAuthenticated.null = 0;
        made->OtherIDType.null = 0;
        instance = made;
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_StorageHardwareID_Resource::setStorageHardwareID(VELDARO_StorageHardwareID* instance,
                                                             const char* storageId, std::uint16_t idType,
                                                             const char* elementName, const char* address)
{
    try {
        // Made on the stack (unless it is longer than any the tables give)
        // and set at once: an enumeration makes a key for every host.
        const std::size_t storageLength = storageId ? std::strlen(storageId) : 0;
        const std::size_t addressLength = !address ? 8 : *address ? std::strlen(address) : 0;
        const std::size_t need = PREFIX_LENGTH + storageLength + 1 + addressLength + _keyEnd.size();
        char room[640];
        std::unique_ptr<char[]> large;
        // Longer keys go to a heap buffer held by large and freed on return. The key is never
        // terminated; the String below is made from key and its length at.
        char* key = need <= sizeof room ? room : (large = std::make_unique<char[]>(need)).get();
        std::size_t at = 0;
        const auto put = [&](const char* text, std::size_t length) {
            if (length)
                std::memcpy(key + at, text, length);
            at += length;
        };
        put(PREFIX, PREFIX_LENGTH);
        put(storageId, storageLength);
        if (!address) {
            put("_0.0.0.0", 8);
        } else if (*address) {
            put("_", 1);
            put(address, addressLength);
        }
        put(_keyEnd.data(), _keyEnd.size());

        instance->Caption.set(CAPTION);
        instance->Description.set(CAPTION);
        instance->ElementName.set(elementName ? elementName : "");
        // StorageID is the identifier alone; a NULL identifier gives an empty one.
        instance->StorageID.set(String(storageId ? storageId : "", storageLength));
        instance->IDType.set(idType);
        instance->InstanceID.set(String(key, at));
        return 0;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

int VELDARO_StorageHardwareID_Resource::setKeyProperties(VELDARO_StorageHardwareID* instance, const char* storageId,
                                                         const char* address)
{
    // A null instance or a failed fill gives 1. The key is built as in setStorageHardwareID, so it
    // matches a built instance's key for the same identifier and address.
    if (!instance || setStorageHardwareID(instance, storageId, 0, "", address) != 0)
        return 1;
    __set_null_flags(instance, false, true, 1);
    return 0;
}

bool VELDARO_StorageHardwareID_Resource::divide_InstanceID(const char* instanceId, char* identifier, char* address)
{
    if (!instanceId || !*instanceId || !identifier)
        return false;
    // Text longer than the prefix plus 256 characters is rejected before sscanf reads it into
    // rest.
    if (std::strlen(instanceId) > PREFIX_LENGTH + MAX_KEY_REST)
        return false;
    char rest[MAX_KEY_REST + 1] = {};
    // The prefix must match literally; the rest is read into rest, at most 256 characters.
    if (std::sscanf(instanceId, "VELDARO:SHI%256s", rest) != 1)
        return false;
    char* cut = std::strrchr(rest, '_');
    if (!cut)
        return false;
    *cut = '\0';  // the storage address is dropped
    const char* hostAddress = "";
    if (char* second = std::strrchr(rest, '_')) {
        *second = '\0';
        hostAddress = second + 1;
        // A host address of 16 characters or more, or an identifier of 225 or more, does not fit
        // the callers' buffers and fails.
        if (std::strlen(hostAddress) >= ADDRESS_SIZE)
            return false;
    }
    if (std::strlen(rest) >= IDENTIFIER_SIZE)
        return false;
    std::memcpy(identifier, rest, std::strlen(rest) + 1);
    if (address)
        std::memcpy(address, hostAddress, std::strlen(hostAddress) + 1);
    return true;
}

}  // namespace cimple
