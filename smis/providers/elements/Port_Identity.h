#pragma once
// Port identity of ports, endpoints and controllers: two elements are on
// the same port when their controller module, channel adapter and port
// numbers are all equal.

#include <cimple/cimple.h>

#include <array>
#include <cstddef>

namespace cimple::port_identity {

template <class A, class B>
bool samePort(const A& a, const B& b)
{
    return a.CMSlotNumber.value == b.CMSlotNumber.value && a.CASlotNumber.value == b.CASlotNumber.value &&
           a.PortNo.value == b.PortNo.value;
}

// samePort as a match of the pair walks.
struct Same_Port {
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return samePort(a, b);
    }
};

// The place of the first listed (non-null) element of a list on the port
// of `on`, or NONE.
constexpr std::size_t NONE = static_cast<std::size_t>(-1);
template <class List, class On>
std::size_t firstOnPort(const List& list, const On& on)
{
    for (std::size_t c = 0; c < list.size(); ++c)
        if (list[c] && samePort(*list[c], on))
            return c;
    return NONE;
}

// Whether a listed element after place k is on the port of element k: what
// element k finds on its port, that one finds again.
template <class List>
bool laterOnPort(const List& list, std::size_t k)
{
    for (std::size_t j = k + 1; j < list.size(); ++j)
        if (list[j] && samePort(*list[j], *list[k]))
            return true;
    return false;
}

// firstOnPort and laterOnPort of one list without a search of it: the first
// and the last place of each port are read once. A port whose numbers lie
// beyond the array's (eight modules, four adapters, four ports) is searched
// for, as is one whose first element was taken out of the list since.
template <class List>
class Port_Places {
public:
    explicit Port_Places(const List& list) : _list(list)
    {
        _first.fill(NONE);
        _last.fill(NONE);
        for (std::size_t c = 0; c < list.size(); ++c) {
            if (!list[c])
                continue;
            const std::size_t slot = slotOf(*list[c]);
            if (slot == NONE)
                continue;
            if (_first[slot] == NONE)
                _first[slot] = c;
            _last[slot] = c;
        }
    }

    template <class On>
    std::size_t first(const On& on) const
    {
        const std::size_t slot = slotOf(on);
        if (slot == NONE || (_first[slot] != NONE && !_list[_first[slot]]))
            return firstOnPort(_list, on);
        return _first[slot];
    }

    // Element k (listed) and every one after it as the list was read.
    bool later(std::size_t k) const
    {
        const std::size_t slot = slotOf(*_list[k]);
        return slot == NONE ? laterOnPort(_list, k) : _last[slot] != NONE && _last[slot] > k;
    }

private:
    static constexpr std::size_t SLOTS = 8 * 4 * 4;
    template <class T>
    static std::size_t slotOf(const T& element)
    {
        const auto cm = element.CMSlotNumber.value;
        const auto ca = element.CASlotNumber.value;
        const auto port = element.PortNo.value;
        if (cm >= 8 || ca >= 4 || port >= 4)
            return NONE;
        return (static_cast<std::size_t>(cm) * 4 + ca) * 4 + port;
    }

    const List& _list;
    std::array<std::size_t, SLOTS> _first;
    std::array<std::size_t, SLOTS> _last;
};

}  // namespace cimple::port_identity
