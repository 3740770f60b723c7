/*
 * Heap side of the text: growth mallocs a fresh block and copies only the written bytes into it,
 * and resize zero-fills the new bytes through room().
 */
#include "AnswerText.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace cimserver {

AnswerText::~AnswerText()
{
    std::free(_data);
}

void AnswerText::grow(std::size_t n)
{
    // From capacity 100, room for 30 bytes past a 90-byte text asks grow(120), which allocates
    // 200.
    const std::size_t capacity = std::max(n, 2 * _capacity);
    // Only the text is copied, not the whole room.
    auto* fresh = static_cast<char*>(std::malloc(capacity));
    if (!fresh)
        throw std::bad_alloc();
    if (_size)
        std::memcpy(fresh, _data, _size);
    std::free(_data);
    _data = fresh;
    _capacity = capacity;
}

void AnswerText::resize(std::size_t n)
{
    if (n > _size)
        std::memset(room(n - _size), 0, n - _size);
    _size = n;
}

} // namespace cimserver
