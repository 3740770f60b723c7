#include "Instance_Blocks.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace cimple::instance_blocks {

namespace {

// Smaller blocks come as fast from the allocator's own per-thread caches.
constexpr std::size_t LARGE = 1024;

// Set once the thread's kept blocks are gone: blocks given back later in
// the thread's end are freed at once.
thread_local bool thread_ending = false;

class Kept {
public:
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept()
    {
        thread_ending = true;
        for (std::size_t i = 0; i < _count; i++) {
            ASAN_UNPOISON_MEMORY_REGION(_blocks[i].memory, _blocks[i].size);
            ::operator delete(_blocks[i].memory);
        }
        _count = 0;
    }

    void* take(std::size_t size)
    {
        for (std::size_t i = _count; i-- > 0;) {
            if (_blocks[i].size != size)
                continue;
            void* memory = _blocks[i].memory;
            _blocks[i] = _blocks[--_count];
            ASAN_UNPOISON_MEMORY_REGION(memory, size);
            return memory;
        }
        return nullptr;
    }

    bool keep(void* memory, std::size_t size)
    {
        if (_count == MAX)
            return false;
        // A kept block is out of bounds until taken again, so that
        // AddressSanitizer still reports a use of a destroyed instance.
        ASAN_POISON_MEMORY_REGION(memory, size);
        _blocks[_count++] = {size, memory};
        return true;
    }

private:
    static constexpr std::size_t MAX = 8;
    struct Block {
        std::size_t size;
        void* memory;
    };
    Block _blocks[MAX] = {};
    std::size_t _count = 0;
};

thread_local Kept kept;

} // namespace

void* take(std::size_t size)
{
    if (size >= LARGE && !thread_ending)
        if (void* memory = kept.take(size))
            return memory;
    return ::operator new(size);
}

void give(void* block, std::size_t size)
{
    if (size >= LARGE && !thread_ending && kept.keep(block, size))
        return;
    ::operator delete(block);
}

} // namespace cimple::instance_blocks
