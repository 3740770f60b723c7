// Copy relationships of an array from its cached copy-session table.

#include "VELDARO_StorageSynchronized_Resource.h"

#include <algorithm>
#include <cstring>

#include "Association_Provider_Frame.h"
#include "COPY_SYNC_INFO_LIST.h"
#include "Copy_Session_Amounts.h"
#include "CIM_ManagedElement.h"
#include "SMIS_CopyLib.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"
#include "VELDARO_RemoteStorageVolume_Resource.h"
#include "VELDARO_StorageVolume_Resource.h"
#include "VELDARO_ValueConv.h"
#include "Instance_Keys.h"

namespace cimple {

namespace {

// Copy-type codes as they appear in a session record's CopyType. percentSynced counts only the
// first two. buildFromRecord joins two local volumes for types 1, 3 and 4, and joins a local
// volume with a remote one for type 2.
constexpr std::uint8_t COPY_MIRREX = 1;
constexpr std::uint8_t COPY_XMIRREX = 2;
constexpr std::uint8_t COPY_SNAPTIRN = 3;
constexpr std::uint8_t COPY_SNAPTIRN_PLUS = 4;

// Outcome of building one end.
enum class End { BUILT, ABSENT, FAILED };

// A local volume end: whole, or with its keys alone; slu is where the
// volume's entry is (-1 for none). A request's source is an end of each of
// its relationships: once keys built are found to be the source's (from),
// they are kept in known and the later ends of that entry copy them. A walk
// over every relationship meets each volume at several ends: with byEntry,
// the keys built for an entry are kept there and its later ends copy them.
End localVolume(const String& storage, const VELDARO_RefTable& table, std::uint8_t kind, std::int16_t number,
                bool keysAlone, Owned<Instance>& out, int& slu, const Instance* from = nullptr,
                VELDARO_StorageSynchronized_Resource::Source_Keys* known = nullptr,
                VELDARO_StorageSynchronized_Resource::Keys_By_Entry* byEntry = nullptr)
{
    // The number is cast to 16 bits before the lookup, so a negative number such as -1 is looked
    // up as 65535. A negative result means the table has no entry, which gives ABSENT before any
    // volume is built.
    slu = table.searchCopyLunFromSluTable(kind, static_cast<std::uint16_t>(number));
    if (slu < 0)
        return End::ABSENT;
    // Kept keys are used only when keysAlone is set. The source's keys are tried first, when their
    // entry matches. After that comes the walk's per-entry vector, when the entry lies within it.
    // Example: known->slu 5 and slu 5 copy known->keys without opening the volume resource.
    const Instance* kept = !keysAlone                  ? nullptr
                           : known && known->slu == slu ? known->keys.get()
                           : byEntry && static_cast<std::size_t>(slu) < byEntry->size()
                               ? (*byEntry)[static_cast<std::size_t>(slu)].get()
                               : nullptr;
    if (kept) {
        // If copying kept keys fails, the result is FAILED rather than a fresh build of the keys.
        out.reset(key_clone(kept));
        return out ? End::BUILT : End::FAILED;
    }
    VELDARO_StorageVolume_Resource volumes(storage);
    VELDARO_StorageVolume* v = nullptr;
    // Keys alone come from createKeys, which reads the caller's table. A whole volume comes from
    // createInstance. A nonzero return is FAILED. A zero return with v still null falls through to
    // ABSENT at the end.
    if ((keysAlone ? volumes.createKeys(v, slu, table) : volumes.createInstance(v, slu)) != 0)
        return End::FAILED;
    out.reset(v);
    // The source's entry is recorded once. That happens only while known->slu is still -1, and
    // only when the freshly built keys compare equal to from. Later ends of that entry then take
    // the kept branch above.
    if (keysAlone && known && known->slu < 0 && v && same_instance(from, v)) {
        known->keys.reset(key_clone(v));
        if (known->keys)
            known->slu = slu;
    }
    if (keysAlone && byEntry && v) {
        // The vector grows to at least the table's SLU maximum, so it is usually resized once per
        // walk. slu + 1 covers an entry beyond that maximum. Example: an empty vector, a maximum
        // of 8 and slu 3 give size 8.
        if (byEntry->size() <= static_cast<std::size_t>(slu))
            byEntry->resize(std::max<std::size_t>(table.getSLUMaxCount(), static_cast<std::size_t>(slu) + 1));
        (*byEntry)[static_cast<std::size_t>(slu)].reset(key_clone(v));
    }
    // out already owns v, so BUILT is returned only when something was actually made.
    return v ? End::BUILT : End::ABSENT;
}

End remoteVolume(const String& storage, const SMIS_COPY_SESSION_INFO& r, std::int16_t number, Owned<Instance>& out)
{
    // RemoteBoxId is a fixed-size field that may fill its whole size without a NUL. strnlen caps
    // the copy at sizeof the field.
    const std::size_t n = strnlen(r.RemoteBoxId, sizeof r.RemoteBoxId);
    const String box(std::string(r.RemoteBoxId, n).c_str());
    VELDARO_RemoteStorageVolume_Resource remotes(storage);
    VELDARO_RemoteStorageVolume* v = nullptr;
    // A nonzero VolumeType selects the OLU kind; zero selects the MLU kind.
    const std::uint8_t kind =
        r.VolumeType ? VELDARO_RemoteStorageVolume_Resource::KIND_OLU : VELDARO_RemoteStorageVolume_Resource::KIND_MLU;
    if (remotes.createInstance(v, static_cast<std::uint16_t>(number), kind, box) != 0)
        return End::FAILED;
    out.reset(v);
    return v ? End::BUILT : End::ABSENT;
}

void setReference(CIM_ManagedElement*& slot, const Instance* end)
{
    // Any reference already in the slot is destroyed before it is replaced. This lets
    // setStorageSynchronized be called again on the same instance.
    if (slot)
        destroy(slot);
    // The slot gets its own clone, and the caller keeps ownership of end.
    slot = static_cast<CIM_ManagedElement*>(clone(end));
}

}  // namespace

std::uint16_t VELDARO_StorageSynchronized_Resource::percentSynced(std::uint8_t copyType, std::uint64_t total,
                                                                  std::uint64_t copied)
{
    // Snapshot types report 0. A total of 0 returns here, before the division below.
    if ((copyType != COPY_MIRREX && copyType != COPY_XMIRREX) || total == 0)
        return 0;
    // 128-bit product: copied * 100 does not fit 64 bits above 2^57.
    const unsigned __int128 percent = static_cast<unsigned __int128>(copied) * 100 / total;
    // A copied count above the total is clamped. Example: copied 150 of total 100 computes 150 and
    // reports 100.
    return static_cast<std::uint16_t>(percent > 100 ? 100 : percent);
}

Datetime VELDARO_StorageSynchronized_Resource::whenSynced(std::uint16_t selector, std::uint32_t firstTime,
                                                          std::uint32_t secondTime)
{
    // Any selector other than 1 or 2 is mapped to NO_TIME, so it takes the same zero-interval path
    // as a stamp of all ones. Example: selector 2 with secondTime 0xFFFFFFFF gives Datetime().
    const std::uint32_t t = selector == 1 ? firstTime : selector == 2 ? secondTime : NO_TIME;
    if (t == NO_TIME)
        return Datetime();  // the zero interval: no time, not 1 January 1970
    // The 32-bit stamp is widened to 64 bits before being scaled by Datetime::SEC, so the product
    // cannot overflow.
    return Datetime(static_cast<std::uint64_t>(t) * Datetime::SEC, 0);
}

int VELDARO_StorageSynchronized_Resource::setStorageSynchronized(
    VELDARO_StorageSynchronized* p, const Instance* source, const Instance* target, std::uint8_t copyType,
    std::uint8_t status, std::uint8_t phase, std::uint8_t modeDetail, std::uint8_t accessDetail,
    std::uint32_t firstTime, std::uint32_t secondTime, std::uint64_t total, std::uint64_t copied, bool defaultRow)
{
    // A missing end returns the same code as a missing row, and leaves p untouched.
    if (!p || !source || !target)
        return 1;
    return setValues(
        p,
        [&] {
            // The references are set only after the row lookup in setValues has succeeded. A
            // failed lookup therefore leaves p's existing ends as they were.
            setReference(p->SystemElement, source);
            setReference(p->SyncedElement, target);
        },
        copyType, status, phase, modeDetail, accessDetail, firstTime, secondTime, total, copied, defaultRow);
}

template <class Set_Ends>
int VELDARO_StorageSynchronized_Resource::setValues(VELDARO_StorageSynchronized* p, Set_Ends setEnds,
                                                    std::uint8_t copyType, std::uint8_t status, std::uint8_t phase,
                                                    std::uint8_t modeDetail, std::uint8_t accessDetail,
                                                    std::uint32_t firstTime, std::uint32_t secondTime,
                                                    std::uint64_t total, std::uint64_t copied, bool defaultRow)
{
    // The row is zero-filled and keyed by copy type, status and phase. getCopySyncInfo fills in
    // the rest.
    COPY_SYNC_INFO_LIST row{};
    row.CopyType = copyType;
    row.CopyMode = status;
    row.SubState = phase;
    int accessibility = 0;
    // In the default case no lookup can fail, and TargetAccessibility stays 0.
    if (defaultRow) {
        VELDARO_ValueConv::getCopySyncInfoDefault(&row);
    } else {
        accessibility = VELDARO_ValueConv::getCopyTargetAccessibility(copyType, status, phase, accessDetail);
        // A failed lookup returns 1 before setEnds runs and before any property is set.
        if (VELDARO_ValueConv::getCopySyncInfo(&row) < 0)
            return 1;
    }
    // buildFromRecord's setEnds releases its owned ends into the instance. Running it only after
    // the lookup means a failed build still destroys those ends through their Owned holders.
    setEnds();
    p->CopyType.set(VELDARO_ValueConv::convCopyTypeToSMISCopyType(copyType));
    p->SyncState.set(row.SyncState);
    p->CopyState.set(row.CopyState);
    p->RequestedCopyState.set(row.RequestedCopyState);
    p->SyncType.set(VELDARO_ValueConv::convCopyTypeToSyncType(copyType));
    p->Mode.set(static_cast<uint16>(VELDARO_ValueConv::getCopyMode(copyType, modeDetail)));
    p->ProgressStatus.set(row.ProgressStatus);
    p->PercentSynced.set(percentSynced(copyType, total, copied));
    // The row's TimeSelector, not the caller, decides which of the two stamps becomes WhenSynced.
    p->WhenSynced.set(whenSynced(row.TimeSelector, firstTime, secondTime));
    p->SyncMaintained.set(row.SyncMaintained != 0);
    p->TargetAccessibility.set(static_cast<uint16>(accessibility));
    return 0;
}

int VELDARO_StorageSynchronized_Resource::buildSynchronized(std::uint16_t sessionId, VELDARO_StorageSynchronized*& out)
{
    // out is cleared first so that every early return leaves it null.
    out = nullptr;
    SMIS_COPY_SESSION_INFO record{};
    try {
        SMIS_CopyLib copies(_storage.c_str());
        // A nonzero return means the session was not found. That yields BUILD_OK with no instance,
        // not a failure.
        if (copies.getSessionInfo(sessionId, record) != 0)
            return BUILD_OK;
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return BUILD_FAILED;
    }
    return buildFromRecord(record, out);
}

int VELDARO_StorageSynchronized_Resource::buildFromRecord(const SMIS_COPY_SESSION_INFO& r,
                                                          VELDARO_StorageSynchronized*& out, const Instance* from,
                                                          bool farWhole)
{
    out = nullptr;
    try {
        // An exception while opening the view is caught below and reported as BUILD_FAILED.
        const VELDARO_RefTable table(_storage.c_str());
        return buildFromRecord(r, out, from, farWhole, table);
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return BUILD_FAILED;
    }
}

int VELDARO_StorageSynchronized_Resource::buildFromRecord(const SMIS_COPY_SESSION_INFO& r,
                                                          VELDARO_StorageSynchronized*& out, const Instance* from,
                                                          bool farWhole, const VELDARO_RefTable& table)
{
    out = nullptr;
    // The value is reset on every call, so each early return leaves it UNKNOWN rather than stale
    // from a previous record.
    _lastSourceEnd = Source_End::UNKNOWN;
    try {
        Owned<Instance> source, target;
        int sourceSlu = -1, targetSlu = -1;
        // A request writes its local volume ends as references, and so does
        // an enumeration that no associators request runs (farWhole false):
        // their keys are enough.
        const bool keysAlone = from != nullptr || !farWhole;
        // The source's keys are cached only for a request with a source. The per-entry cache is
        // used only for a walk without a source that builds keys alone. A walk with farWhole
        // builds whole volumes and caches neither.
        Source_Keys* known = from ? &_source : nullptr;
        Keys_By_Entry* byEntry = from || farWhole ? nullptr : &_keysByEntry;
        // The far end of the source, when it is a local volume, is built
        // whole for associators: at once when the other end is known to be
        // the source, or when the first end is found to be the source.
        const bool farWholeLocal = from != nullptr && farWhole;
        bool firstWhole = false, secondWhole = false;
        End first = End::ABSENT, second = End::ABSENT;
        switch (r.CopyType) {
        case COPY_MIRREX:
        case COPY_SNAPTIRN:
        case COPY_SNAPTIRN_PLUS:
            // firstWhole applies when the source's entry is already known and matches the
            // destination volume but not the source volume. The source volume is then the far end
            // and is built whole at once. Example: _source.slu 5, destination entry 5 and source
            // entry 3 give true.
            firstWhole = farWholeLocal && _source.slu >= 0 &&
                         table.searchCopyLunFromSluTable(r.VolumeType, static_cast<std::uint16_t>(r.DestinationVolume)) ==
                             _source.slu &&
                         table.searchCopyLunFromSluTable(r.VolumeType, static_cast<std::uint16_t>(r.SourceVolume)) !=
                             _source.slu;
            // The destination end is built only if the source end was BUILT. An absent or failed
            // first end leaves second ABSENT.
            first = localVolume(_storage, table, r.VolumeType, r.SourceVolume, keysAlone && !firstWhole, source,
                                sourceSlu, from, known, byEntry);
            if (first == End::BUILT) {
                // This is set when the source volume has just been found to be from, for example
                // on a request's first record, where localVolume records _source. The destination
                // is then the far end and is built whole directly. !firstWhole keeps both ends
                // from being built whole.
                secondWhole = farWholeLocal && !firstWhole && same_instance(from, source.get());
                second = localVolume(_storage, table, r.VolumeType, r.DestinationVolume, keysAlone && !secondWhole,
                                     target, targetSlu, from, known, byEntry);
            }
            break;
        case COPY_XMIRREX:
            // Direction flag 0: this array holds the source.
            if (r.RemoteSide == 0) {
                // With a remote mirror only one end is local and uses the cache. The remote end is
                // always built whole. Its SLU stays -1, so the rebuild below never touches it.
                first = localVolume(_storage, table, r.VolumeType, r.SourceVolume, keysAlone, source, sourceSlu, from,
                                    known, byEntry);
                if (first == End::BUILT)
                    second = remoteVolume(_storage, r, r.DestinationVolume, target);
            } else {
                first = localVolume(_storage, table, r.VolumeType, r.DestinationVolume, keysAlone, target, targetSlu,
                                    from, known, byEntry);
                if (first == End::BUILT)
                    second = remoteVolume(_storage, r, r.SourceVolume, source);
            }
            break;
        default:
            // Any other copy type yields no relationship and no error.
            return BUILD_OK;
        }
        // A failed end outranks an absent one.
        if (first == End::FAILED || second == End::FAILED)
            return BUILD_FAILED;
        if (first == End::ABSENT || second == End::ABSENT)
            return BUILD_OK;
        // This is the remaining case: the source's entry was unknown when firstWhole was decided
        // and then matched the destination end. Example: both ends are built as keys, from matches
        // target, so far becomes &source and is rebuilt whole from sourceSlu.
        if (farWholeLocal && !firstWhole && !secondWhole) {
            // The far end of the source, when it is a local volume, whole.
            Owned<Instance>* far = same_instance(from, source.get())   ? &target
                                   : same_instance(from, target.get()) ? &source
                                                                       : nullptr;
            // The value is -1 when neither end equals from, or when the far end is the remote
            // volume.
            const int farSlu = far == &target ? targetSlu : far == &source ? sourceSlu : -1;
            if (farSlu >= 0) {
                VELDARO_StorageVolume* v = nullptr;
                // The whole volume replaces the keys-only instance held by far.
                if (VELDARO_StorageVolume_Resource(_storage).createInstance(v, farSlu) != 0)
                    return BUILD_FAILED;
                // If the volume has vanished since its keys were built, the session is left out,
                // as for an absent end.
                if (!v)
                    return BUILD_OK;
                far->reset(v);
            }
        }
        // The instance is held Owned, so every return below this point destroys it together with
        // any ends already moved in.
        Owned<VELDARO_StorageSynchronized> made(VELDARO_StorageSynchronized::create(true));
        // The relationship takes the ends built for it.
        VELDARO_StorageSynchronized* p = made.get();
        // The record's fields are mapped in order to copy type, status, phase, mode detail and
        // access detail. StartTime is cut to 32 bits as the first stamp; TimeStamp is the second.
        const int set = setValues(
            p,
            [&] {
                // release() moves the ends in without a copy; the Owned holders are left empty.
                p->SystemElement = static_cast<CIM_ManagedElement*>(source.release());
                p->SyncedElement = static_cast<CIM_ManagedElement*>(target.release());
            },
            r.CopyType, r.SessionState, r.SessionPhase, r.SyncFlag, r.Byte92, static_cast<std::uint32_t>(r.StartTime),
            r.TimeStamp, copySessionTotal(r), copySessionCopied(r), false);
        if (set != 0) {
            // One session in a state the synchronisation table does not know
            // must not hide the others. It is left out of every answer, so
            // the log is the only sign of it: severe.
            SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::SEVERE,
                                   "Copy session %u skipped: no synchronization values for type %u, status %u, "
                                   "phase %u",
                                   static_cast<unsigned>(r.SessionId), static_cast<unsigned>(r.CopyType),
                                   static_cast<unsigned>(r.SessionState), static_cast<unsigned>(r.SessionPhase));
            // The session is skipped with BUILD_OK and a null out, so a caller walking many
            // records keeps going.
            return BUILD_OK;
        }
        // The comparison is by SLU entry. The remote end of a mirror keeps -1 and can never match.
        if (from && _source.slu >= 0)
            _lastSourceEnd = sourceSlu == _source.slu   ? Source_End::SYSTEM
                             : targetSlu == _source.slu ? Source_End::SYNCED
                                                        : Source_End::UNKNOWN;
        // From here the caller owns the instance.
        out = made.release();
        return BUILD_OK;
    } catch (...) {
        Association_Provider_Frame::logError(__FILE__, __LINE__);
        return BUILD_FAILED;
    }
}

}  // namespace cimple
