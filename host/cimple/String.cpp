#include <cimple/String.h>

#include "Text_Rooms.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cimple {

namespace {

// The room taken for a text of n bytes: n and its terminator rounded up to
// 32 bytes. Texts of many lengths then share a few block sizes, which the
// allocator hands out again from its per-thread caches; blocks of exact
// lengths would each need a cache of their own, overflow them and fall
// back to its slower paths.
size_t room_for(size_t n)
{
    return ((n + 1 + 31) & ~size_t(31)) - 1;
}

} // namespace

void String::free_room(char* room, size_t capacity) noexcept
{
    text_rooms::give(room, capacity + 1);
}

void String::adopt(char* fresh, size_t room) noexcept
{
    release();
    _heap.data = fresh;
    _heap.capacity = room;
    _small[TAG] = HEAP;
}

void String::grow(size_t n)
{
    const size_t length = size();
    // At least doubled, so that appending byte by byte stays linear.
    const size_t room = std::max(n, 2 * capacity());
    const size_t taken = room_for(room);
    char* fresh = text_rooms::take(taken + 1);
    std::memcpy(fresh, c_str(), length);
    adopt(fresh, taken);
    set_size(length);
}

void String::assign_any(const char* s, size_t n)
{
    if (!s)
        n = 0;
    if (n > capacity()) {
        // s may be this text itself: the new room is filled before the old
        // is freed.
        const size_t room = room_for(n);
        char* fresh = text_rooms::take(room + 1);
        std::memcpy(fresh, s, n);
        adopt(fresh, room);
    } else if (n) {
        std::memmove(data(), s, n);
    }
    set_size(n);
}

void String::append(const char* s, size_t n)
{
    if (!s || !n)
        return;
    const size_t length = size();
    if (length + n > capacity()) {
        // s may lie in this text: it is copied from the old room, which
        // is freed only once the new one holds both.
        const size_t room = std::max(length + n, 2 * capacity());
        const size_t taken = room_for(room);
        char* fresh = text_rooms::take(taken + 1);
        std::memcpy(fresh, c_str(), length);
        std::memcpy(fresh + length, s, n);
        adopt(fresh, taken);
    } else {
        std::memmove(data() + length, s, n);
    }
    set_size(length + n);
}

void String::remove(size_t pos, size_t n)
{
    const size_t length = size();
    if (pos > length)
        throw std::out_of_range("cimple::String::remove");
    n = std::min(n, length - pos);
    char* d = data();
    std::memmove(d + pos, d + pos + n, length - pos - n);
    set_size(length - n);
}

String String::substr(size_t pos, size_t n)
{
    const size_t length = size();
    if (pos > length)
        throw std::out_of_range("cimple::String::substr");
    return String(c_str() + pos, std::min(n, length - pos));
}

bool String::equal(size_t pos, const char* s, size_t n) const
{
    const size_t length = size();
    if (pos > length)
        throw std::out_of_range("cimple::String::equal");
    return length - pos >= n && std::memcmp(c_str() + pos, s, n) == 0;
}

bool String::equali(const String& s) const
{
    return eqi(c_str(), s.c_str());
}

bool String::equali(const char* s) const
{
    return eqi(c_str(), s);
}

bool String::equali(const char* s, size_t n) const
{
    return size() == n && strncasecmp(s ? s : "", c_str(), n) == 0;
}

bool eqi(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    // Most names compared (class and feature names) differ at once: first
    // characters that differ in more than an ASCII letter's case decide
    // without the call.
    if ((static_cast<unsigned char>(*a) | 0x20) != (static_cast<unsigned char>(*b) | 0x20))
        return false;
    return strcasecmp(a, b) == 0;
}

} // namespace cimple
