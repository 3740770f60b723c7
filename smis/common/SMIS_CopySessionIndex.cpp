/*
 * Builds lookups over a copy-session table: the first position of each session id, the positions
 * naming each volume as source or destination, and the positions of each copy type. of() reuses a
 * cached index accepted by isFor for the table, or else constructs one. Each index holds the table
 * through _owner, so its positions stay valid while the index lives. Absent keys return a shared
 * empty list, so callers walk nothing.
 */
#include "SMIS_CopySessionIndex.h"

#include <cstring>

#include "SMIS_ImageIndexCache.h"

namespace cimple {

namespace {

constexpr std::size_t RECORD_SIZE = sizeof(SMIS_COPY_SESSION_INFO);

SMIS_ImageIndexCache<SMIS_CopySessionIndex>& cache()
{
    static auto* c = new SMIS_ImageIndexCache<SMIS_CopySessionIndex>;  // outlives every static reader
    return *c;
}

// Returned by reference for absent keys, so it must outlive every caller.
const SMIS_CopySessionIndex::Positions NONE;

}  // namespace

// Only index table 0 is used. It is rejected when its element size differs from the record struct.
const SMIS_INDEX* SMIS_CopySessionIndex::recordsOf(const SMIS_CMT& table)
{
    const SMIS_INDEX* entry = SMIS_CMTCodec::GetIndexTable(table, 0);
    return entry && entry->ElementSize == RECORD_SIZE ? entry : nullptr;
}

std::size_t SMIS_CopySessionIndex::countOf(const SMIS_INDEX* records)
{
    return records ? records->ElementCount : 0;
}

SMIS_COPY_SESSION_INFO SMIS_CopySessionIndex::recordAt(const SMIS_INDEX& records, std::size_t i)
{
    SMIS_COPY_SESSION_INFO r;
    // memcpy into a local struct, so the element storage needs no alignment for the struct.
    std::memcpy(&r, records.element(i), RECORD_SIZE);
    return r;
}

std::shared_ptr<const SMIS_CopySessionIndex> SMIS_CopySessionIndex::of(const std::shared_ptr<const SMIS_CMT>& table)
{
    // A null table gives a null index, and readers then walk every record.
    if (!table)
        return nullptr;
    return cache().get([&](const SMIS_CopySessionIndex& x) { return x.isFor(table); },
                       [&] { return std::make_shared<const SMIS_CopySessionIndex>(table); });
}

std::size_t SMIS_CopySessionIndex::cachedCount()
{
    return cache().liveCount();
}

SMIS_CopySessionIndex::SMIS_CopySessionIndex(const std::shared_ptr<const SMIS_CMT>& table) : _owner(table)
{
    const SMIS_INDEX* records = recordsOf(*table);
    const std::size_t count = countOf(records);
    for (std::size_t i = 0; i < count; ++i) {
        const SMIS_COPY_SESSION_INFO r = recordAt(*records, i);
        const auto at = static_cast<std::uint32_t>(i);
        // try_emplace keeps the earliest position of a duplicated id, agreeing with
        // getSessionInfo's linear scan.
        _first.try_emplace(r.SessionId, at);
        const auto source = static_cast<std::uint16_t>(r.SourceVolume);
        const auto destination = static_cast<std::uint16_t>(r.DestinationVolume);
        _naming[source].push_back(at);
        // A record copying a volume onto itself is listed once, so a walk does not visit it twice.
        if (destination != source)
            _naming[destination].push_back(at);
        _ofType[r.CopyType].push_back(at);
    }
}

int SMIS_CopySessionIndex::first(std::uint16_t sessionId) const
{
    auto it = _first.find(sessionId);
    // Returns -1 for an absent id.
    return it == _first.end() ? -1 : static_cast<int>(it->second);
}

const SMIS_CopySessionIndex::Positions& SMIS_CopySessionIndex::naming(std::uint16_t volume) const
{
    auto it = _naming.find(volume);
    return it == _naming.end() ? NONE : it->second;
}

const SMIS_CopySessionIndex::Positions& SMIS_CopySessionIndex::ofType(std::uint8_t copyType) const
{
    auto it = _ofType.find(copyType);
    return it == _ofType.end() ? NONE : it->second;
}

}  // namespace cimple
