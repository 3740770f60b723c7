#pragma once
// Builds VELDARO_StorageSynchronized: one copy session of an array as the
// relationship between its source (SystemElement) and target
// (SyncedElement). Local copies join two VELDARO_StorageVolume instances of
// the array; a remote mirror joins the local volume with the
// VELDARO_RemoteStorageVolume of the other array, the direction flag of the
// session telling which side is the source.
//
// Used by the association provider, the replication service (to return and
// to check Synchronization references) and the change-indication delivery.
//
//   VELDARO_StorageSynchronized_Resource builder(address);
//   VELDARO_StorageSynchronized* s = nullptr;
//   if (builder.buildSynchronized(sessionId, s) == 1 && s) ...   // s is the caller's

#include <cimple/cimple.h>

#include <cstdint>
#include <vector>

#include "Association_Provider_Frame.h"
#include "SMIS_COPY_SESSION_INFO.h"
#include "VELDARO_StorageSynchronized.h"

namespace cimple {

class VELDARO_RefTable;

class VELDARO_StorageSynchronized_Resource {
public:
    static constexpr int BUILD_OK = 1;
    static constexpr int BUILD_FAILED = 0;
    // A time stamp of all ones stands for "none".
    static constexpr std::uint32_t NO_TIME = 0xFFFFFFFF;

    explicit VELDARO_StorageSynchronized_Resource(const String& storage) : _storage(storage) {}

    const String& storage() const { return _storage; }

    // The relationship of that session of the array: 1 with an instance
    // (owned by the caller), 1 without one (no such session, an end that is
    // no longer in the table, a copy type or state without synchronisation
    // values: a warning is logged for the last), 0 on failure (logged).
    int buildSynchronized(std::uint16_t sessionId, VELDARO_StorageSynchronized*& out);
    // The same for a record already read from the copy-session table. With
    // a source (a request about one volume), the local volume ends are built
    // with their keys alone, as a request writes them (references), except
    // when farWhole: the end that is not the source is then built whole (the
    // far end associators hand on). Without a source, the local volume ends
    // are whole when farWhole, their keys alone otherwise (an enumeration
    // that only writes them as references). The builder keeps the source's
    // keys once built, and in a walk without a source the keys of every
    // volume built from its keys: one builder serves the records of one
    // source, or of one walk on one view.
    int buildFromRecord(const SMIS_COPY_SESSION_INFO& record, VELDARO_StorageSynchronized*& out,
                        const Instance* source = nullptr, bool farWhole = true);
    // The same on a view of this array the caller holds open (a walk over
    // many records reads them all through one view).
    int buildFromRecord(const SMIS_COPY_SESSION_INFO& record, VELDARO_StorageSynchronized*& out,
                        const Instance* source, bool farWhole, const VELDARO_RefTable& table);

    // Which end of the relationship the last buildFromRecord with a source
    // made from the source's own keys (the SLU entry whose keys were found
    // to be the source's): UNKNOWN when neither was, or none is known yet.
    enum class Source_End { UNKNOWN, SYSTEM, SYNCED };
    Source_End lastSourceEnd() const { return _lastSourceEnd; }

    // Fills the relationship from the session values; the instance gets
    // copies of both ends. defaultRow: the default synchronisation values
    // and TargetAccessibility 0 instead of the row of (copy type, status,
    // phase). 0 done, 1 when no synchronisation row exists (or an end is
    // missing).
    static int setStorageSynchronized(VELDARO_StorageSynchronized* instance, const Instance* source,
                                      const Instance* target, std::uint8_t copyType, std::uint8_t status,
                                      std::uint8_t phase, std::uint8_t modeDetail, std::uint8_t accessDetail,
                                      std::uint32_t firstTime, std::uint32_t secondTime, std::uint64_t total,
                                      std::uint64_t copied, bool defaultRow);

    // copied * 100 / total for the mirrors (copy types 1 and 2), never above
    // 100; 0 for a total of 0 and for snapshots.
    static std::uint16_t percentSynced(std::uint8_t copyType, std::uint64_t total, std::uint64_t copied);

    // The WhenSynced value of a date selector: 1 the first time stamp, 2 the
    // second; none (all ones) and any other selector give the zero interval.
    static Datetime whenSynced(std::uint16_t selector, std::uint32_t firstTime, std::uint32_t secondTime);

    // The keys of a request's source and its SLU entry (-1 until the keys of
    // an end are found to be the source's): the source is an end of each of
    // the request's relationships, so its keys are built once per builder
    // and copied after.
    struct Source_Keys {
        int slu = -1;
        Owned<Instance> keys;
    };
    // The keys of the local volumes a walk without a source has built from
    // their keys, by SLU entry: a volume is an end of several relationships,
    // so its keys are built once per builder and copied after.
    using Keys_By_Entry = std::vector<Owned<Instance>>;

private:
    // setStorageSynchronized with setEnds() putting the ends in, once the
    // session's values are known.
    template <class Set_Ends>
    static int setValues(VELDARO_StorageSynchronized* instance, Set_Ends setEnds, std::uint8_t copyType,
                         std::uint8_t status, std::uint8_t phase, std::uint8_t modeDetail, std::uint8_t accessDetail,
                         std::uint32_t firstTime, std::uint32_t secondTime, std::uint64_t total, std::uint64_t copied,
                         bool defaultRow);

    String _storage;
    Source_Keys _source;
    Keys_By_Entry _keysByEntry;
    Source_End _lastSourceEnd = Source_End::UNKNOWN;
};

}  // namespace cimple
