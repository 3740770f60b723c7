// Remote-copy connectivity of one array: one collection per remote box.

#include "VELDARO_ConnectivityCollection_Resource.h"

#include <cstring>
#include <utility>

#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Owned_Records.h"
#include "SMIS_Vorpak.h"
#include "VELDARO_RefTable.h"

namespace cimple {

namespace {
// getXmirrexPath reports this code when memory runs out. The build then returns 0 with no
// collections and logs nothing.
constexpr unsigned char NO_MEMORY = 0x40;
// These are byte offsets into each path record: the path count byte, then one state byte per path,
// 16 bytes apart.
constexpr std::size_t PATH_COUNT_OFFSET = 40;
constexpr std::size_t PATH_STATE_OFFSET = 51;
constexpr std::size_t PATH_STRIDE = 16;
// Caption, Description and ElementName, made once: copying a made text
// needs no length count.
const String CAPTION("Connectivity Collection");
}  // namespace

VELDARO_ConnectivityCollection_Resource::~VELDARO_ConnectivityCollection_Resource()
{
    Instance_Provider_Frame::destroyAll(_instances);
}

// Three paths with three normal gives 2, with one normal gives 4, and with none gives 3. Zero
// paths always gives 3 because normal is then 0.
std::uint16_t VELDARO_ConnectivityCollection_Resource::connectivityStatus(unsigned paths, unsigned normal)
{
    if (normal == 0)
        return 3;
    return normal == paths ? 2 : 4;
}

int VELDARO_ConnectivityCollection_Resource::createConnectivityCollection()
{
    return build(false);
}

int VELDARO_ConnectivityCollection_Resource::createConnectivityCollectionKeys()
{
    return build(true);
}

// Both the full build and the keys-only build query the same paths, so they list the same boxes
// and fail in the same cases.
int VELDARO_ConnectivityCollection_Resource::build(bool keysAlone)
{
    VELDARO_ConnectivityCollection* made = nullptr;
    try {
        VELDARO_RefTable table(_storage.c_str());
        const int first = Instance_Common::icFirstCommonProcess(&table);
        if (first != 0)
            return first;
        SMIS_Vorpak vorpak(_storage.c_str());
        CMM_RSP_CHECK_FRA_PATH_DATA* records = nullptr;
        unsigned short count = 0;
        const unsigned char rc = vorpak.getXmirrexPath(nullptr, records, count);
        // The records are taken into owned before any return below, so every path out of the
        // function, error paths included, leaves them with their owner.
        Owned_Records<CMM_RSP_CHECK_FRA_PATH_DATA> owned(records);
        if (rc == NO_MEMORY)
            return 0;
        if (rc == SMIS_Vorpak::CHANNEL_BUSY)
            return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
        // Other channel errors are logged, but the result is still 0: the caller sees an empty
        // list rather than an error.
        if (rc != 0) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return 0;
        }
        if (!records)
            return 0;

        for (unsigned short i = 0; i < count; ++i) {
            const std::uint8_t* record = records[i].bytes;
            // The buffer is one byte longer and zero-filled, so copying BOX_ID_SIZE bytes always
            // leaves it terminated; a shorter id ends at its first zero byte.
            char boxId[CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE + 1] = {};
            std::memcpy(boxId, record, CMM_RSP_CHECK_FRA_PATH_DATA::BOX_ID_SIZE);
            // The record holds at most MAX_PATHS path entries, whatever its
            // count byte says.
            unsigned paths = record[PATH_COUNT_OFFSET];
            if (paths > CMM_RSP_CHECK_FRA_PATH_DATA::MAX_PATHS)
                paths = CMM_RSP_CHECK_FRA_PATH_DATA::MAX_PATHS;
            unsigned normal = 0;
            for (unsigned j = 0; j < paths; ++j)
                if (record[PATH_STATE_OFFSET + PATH_STRIDE * j] == 0)
                    ++normal;

            made = keysAlone ? VELDARO_ConnectivityCollection::create(true)
                             : Instance_Provider_Frame::newInstance<VELDARO_ConnectivityCollection>();
            // "VELDARO:CCL_" + box id + "_" + storage address, written once
            // into the key's own text.
            const std::size_t boxLength = std::strlen(boxId);
            const std::size_t storageLength = std::strlen(_storage.c_str());
            String id;
            // The 12 is the length of "VELDARO:CCL_". A box id "B1" with an 8-character storage
            // text reserves 12+2+1+8 = 23 characters.
            id.reserve(12 + boxLength + 1 + storageLength);
            id.append("VELDARO:CCL_", 12);
            id.append(boxId, boxLength);
            id.append("_", 1);
            id.append(_storage.c_str(), storageLength);
            made->InstanceID.set(std::move(id));
            if (keysAlone) {
                _instances.append(made);
                // _instances now owns the instance, and the destructor frees it with destroyAll.
                // Clearing made keeps the catch from destroying it as well.
                made = nullptr;
                continue;
            }
            made->Caption.set(CAPTION);
            made->Description.set(CAPTION);
            made->ElementName.set(CAPTION);
            made->BoxID.set(boxId);
            made->ConnectivityStatus.set(connectivityStatus(paths, normal));
            _instances.append(made);
            made = nullptr;
        }
        return 0;
    } catch (...) {
        // Collections appended before the throw stay in _instances.
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
