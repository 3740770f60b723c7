// The snapshot pools of each array's copy sources: each source volume of a
// snapshot session with the snap-data pool that holds the session's target
// volume, once per pool however many sessions lead there.

#include "CIM_ReplicaPoolForStorage_Provider.h"

#include <algorithm>
#include <vector>

#include "Association_End.h"
#include "CIM_ReplicaPoolForStorage.h"
#include "Copy_Volume_Numbering.h"
#include "SMIS_CopyLib.h"
#include "VELDARO_SnapDataPool.h"
#include "VELDARO_SnapDataPool_Resource.h"
#include "VELDARO_StorageVolume.h"
#include "VELDARO_StorageVolume_Resource.h"

namespace cimple {

namespace {

using Frame = Association_Parent_Frame;
using Common = Association_Provider_Frame;

// Copy type filter of the snapshot sessions (it lists types 3 and 4); their
// volumes carry ordinary volume numbers.
constexpr std::uint8_t SNAPSHOT_SESSIONS = 3;
constexpr std::uint8_t OLU_NUMBERED = copy_volume::OLU_NUMBERED;

enum class Far { VOLUME, POOL };

// The pairs of the pools (only the one whose InstanceID is poolId when
// given) and the sessions' source volumes (only the volume of SLU entry
// sourceSlu when it is not negative). The sessions are read once.
bool replicaPools(Frame& frame, const String* poolId, int sourceSlu, Far far)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_RefTable table(frame.storage().c_str());
        // A pool is written as a reference (its key) unless it may be lent
        // whole: as the far end, or by an enumeration that hands on whole
        // ends. A source pool is only ever copied by its keys.
        const bool wholePools = frame.wholeFarEnds() && (far == Far::POOL || frame.enumerating());
        VELDARO_SnapDataPool_Resource poolList(frame.storage());
        if (!buildList(poolList, wholePools ? &VELDARO_SnapDataPool_Resource::createSnapDataPool
                                            : &VELDARO_SnapDataPool_Resource::createSnapDataPoolKeys))
            return false;
        const auto& pools = poolList.list();
        if (pools.size() == 0)
            return true;
        // Every snapshot session, or those that may lead from the source
        // volume (they are listed under the OLU number of every entry their
        // volume numbers name): a request keeps the pairs of its source, so
        // it answers what enumeration gives.
        SMIS_CopyLib copies(frame.storage().c_str());
        std::vector<SMIS_COPY_SESSION_INFO> sessions;
        const int listed =
            sourceSlu >= 0
                ? copies.getSessionRecordsNaming(table, SNAPSHOT_SESSIONS, table.getSluOlun(sourceSlu), sessions)
                : copies.getSessionRecords(SNAPSHOT_SESSIONS, SMIS_CopyLib::ALL_VOLUMES, OLU_NUMBERED, nullptr,
                                           sessions);
        // An array whose sessions cannot be listed has no pairs.
        if (listed != 0)
            return true;
        // Each session's target and source entries, found once for all
        // pools (-1: not found).
        struct Ends {
            int target;
            int source;
        };
        std::vector<Ends> ends;
        ends.reserve(sessions.size());
        int lastSource = -1;
        for (const SMIS_COPY_SESSION_INFO& s : sessions) {
            ends.push_back(
                {table.searchCopyLunFromSluTable(OLU_NUMBERED, static_cast<std::uint16_t>(s.DestinationVolume)),
                 table.searchCopyLunFromSluTable(OLU_NUMBERED, static_cast<std::uint16_t>(s.SourceVolume))});
            lastSource = std::max(lastSource, ends.back().source);
        }
        // The source entries paired with the pool walked: an entry's mark
        // is the pool's number plus one. A request for one source volume
        // keeps the one mark of its entry (slot 0), not one per entry of the
        // array.
        const bool oneSource = sourceSlu >= 0;
        std::vector<std::size_t> pairedWith(oneSource ? 1 : static_cast<std::size_t>(lastSource + 1), 0);
        // A source volume is written as a reference (its keys) unless it
        // may be lent whole as the far end.
        const bool wholeVolumes = far == Far::VOLUME && frame.wholeFarEnds();
        VELDARO_StorageVolume_Resource volumes(frame.storage());
        for (std::size_t p = 0; p < pools.size(); ++p) {
            const VELDARO_SnapDataPool* pool = pools[p];
            if (!pool || (poolId && pool->InstanceID.value != *poolId))
                continue;
            for (const Ends& e : ends) {
                if (e.target < 0 || table.getSluSDPID(e.target) != pool->SDPID.value)
                    continue;
                const int sourceIndex = e.source;
                if (sourceIndex < 0 || (oneSource && sourceIndex != sourceSlu))
                    continue;
                std::size_t& mark = pairedWith[oneSource ? 0 : static_cast<std::size_t>(sourceIndex)];
                if (mark == p + 1)
                    continue;
                auto end = wholeVolumes ? Association_End<VELDARO_StorageVolume>::build(volumes, sourceIndex)
                                        : Association_End<VELDARO_StorageVolume>::with(
                                              [&](VELDARO_StorageVolume*& out) {
                                                  return volumes.createKeys(out, sourceIndex, table);
                                              });
                if (end.failed())
                    return false;
                if (!end.built())
                    continue;
                mark = p + 1;
                Instance* copy = frame.copyEnd(pool);
                Instance* farEnd = far == Far::VOLUME ? static_cast<Instance*>(end.get()) : copy;
                frame.emit<CIM_ReplicaPoolForStorage>(end.release(), copy, farEnd);
            }
        }
        return true;
    });
}

// The SLU entry of a volume that can be a snapshot source (ordinary volume
// kinds), or -1.
int snapshotSourceIndex(const VELDARO_RefTable& table, const Instance* source)
{
    const char* key = Common::keyText(source, "DeviceID");
    std::uint8_t kind = 0;
    std::uint16_t number = 0;
    if (!key || !VELDARO_StorageVolume_Resource::divide_DeviceID(key, &kind, &number))
        return -1;
    return copy_volume::numberingOf(kind) == copy_volume::OLU_NUMBERED
               ? table.searchLunByLuTypeFromSluTable(kind, number)
               : -1;
}

const Frame::Source_Route ROUTES[] = {
    {&VELDARO_StorageVolume::static_meta_class, Common::BY_SYSTEM_NAME, snapshotSourceIndex,
     [](Frame& frame, const Instance*, int slu) { return replicaPools(frame, nullptr, slu, Far::POOL); }},
    {&VELDARO_SnapDataPool::static_meta_class, Common::BY_INSTANCE_ID, nullptr,
     [](Frame& frame, const Instance* source, int) {
         const String* id = Common::stringValue(source, "InstanceID");
         return !id || replicaPools(frame, id, -1, Far::VOLUME);
     }},
};

}  // namespace

CIM_ReplicaPoolForStorage_Provider::CIM_ReplicaPoolForStorage_Provider() {}

CIM_ReplicaPoolForStorage_Provider::~CIM_ReplicaPoolForStorage_Provider() {}

bool CIM_ReplicaPoolForStorage_Provider::_enumPairs()
{
    return replicaPools(*this, nullptr, -1, Far::VOLUME);
}

int CIM_ReplicaPoolForStorage_Provider::_request(const Instance* source)
{
    return route(source, ROUTES);
}

}  // namespace cimple
