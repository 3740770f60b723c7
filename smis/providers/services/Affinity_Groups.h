#pragma once
// The affinity groups of one walk, each read from the table once: a walk
// over the bindings of every port meets each group once per port it is
// bound on. of() gives the group of an affinity table entry as the
// builder's read(table, index, group) makes it, null for an entry read()
// refuses (not defined) or outside the table.

#include <cstddef>
#include <memory>
#include <vector>

#include "VELDARO_RefTable.h"

namespace cimple {

template <class Group>
class Affinity_Groups {
public:
    using Read = bool (*)(const VELDARO_RefTable& table, int affinityIndex, Group& group);

    explicit Affinity_Groups(Read read) : _readGroup(read) {}

    const Group* of(const VELDARO_RefTable& table, int affinityIndex)
    {
        const int count = int(VELDARO_RefTable::getAffinityGrpPerModelMaxCount());
        if (affinityIndex < 0 || affinityIndex >= count)
            return nullptr;
        if (_read.empty()) {
            _read.assign(static_cast<std::size_t>(count), false);
            _groups.resize(static_cast<std::size_t>(count));
        }
        const auto at = static_cast<std::size_t>(affinityIndex);
        if (!_read[at]) {
            _read[at] = true;
            auto group = std::make_unique<Group>();
            if (_readGroup(table, affinityIndex, *group))
                _groups[at] = std::move(group);
        }
        return _groups[at].get();
    }

private:
    Read _readGroup;
    std::vector<bool> _read;
    std::vector<std::unique_ptr<Group>> _groups;
};

}  // namespace cimple
