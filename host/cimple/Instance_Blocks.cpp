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

constexpr std::size_t MAX = 8;

struct Block {
    std::size_t size;
    void* memory;
};

// The blocks a thread keeps. Plain data, so that reaching it costs one
// thread-pointer offset (the library is loaded with the program, so its
// thread data sits in the initial block) and no guard; the blocks are freed
// at the thread's end by a separate object that each thread registers with
// its first kept block.
struct Kept {
    std::size_t count;
    Block blocks[MAX];
    bool registered;
    // Set once the thread's kept blocks are gone: blocks given back later in
    // the thread's end are freed at once.
    bool ending;
};

[[gnu::tls_model("initial-exec")]] thread_local Kept kept;

struct Releaser {
    Releaser() = default;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser()
    {
        kept.ending = true;
        for (std::size_t i = 0; i < kept.count; i++) {
            ASAN_UNPOISON_MEMORY_REGION(kept.blocks[i].memory, kept.blocks[i].size);
            ::operator delete(kept.blocks[i].memory);
        }
        kept.count = 0;
    }
    void enlist() {}
};

thread_local Releaser releaser;

} // namespace

void* take(std::size_t size)
{
    Kept& k = kept;
    for (std::size_t i = k.count; i-- > 0;) {
        if (k.blocks[i].size != size)
            continue;
        void* memory = k.blocks[i].memory;
        k.blocks[i] = k.blocks[--k.count];
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
        return memory;
    }
    return ::operator new(size);
}

void give(void* block, std::size_t size)
{
    Kept& k = kept;
    if (k.count == MAX || k.ending) {
        ::operator delete(block);
        return;
    }
    if (!k.registered) {
        k.registered = true;
        releaser.enlist();
    }
    // A kept block is out of bounds until taken again, so that
    // AddressSanitizer still reports a use of a destroyed instance.
    ASAN_POISON_MEMORY_REGION(block, size);
    k.blocks[k.count++] = {size, block};
}

} // namespace cimple::instance_blocks
