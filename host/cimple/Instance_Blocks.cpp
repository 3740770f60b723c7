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

// A thread keeps blocks of a few sizes at once, a stack of each: an
// association's answer holds a hundred instances of each of three sizes (the
// association's and its two ends') before it hands them on, and frees them
// together. What a thread keeps is bounded in count and in bytes.
constexpr std::size_t SIZES = 8;
constexpr std::size_t PER_SIZE = 128;
constexpr std::size_t MOST_BYTES = 2u << 20;

struct Stack {
    std::size_t size;
    std::size_t count;
    void* blocks[PER_SIZE];
};

// The blocks a thread keeps. Plain data, so that reaching it costs one
// thread-pointer offset (the library is loaded with the program, so its
// thread data sits in the initial block) and no guard; the blocks are freed
// at the thread's end by a separate object that each thread registers with
// its first kept block.
struct Kept {
    Stack stacks[SIZES];
    std::size_t bytes;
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
        for (Stack& s : kept.stacks) {
            for (std::size_t i = 0; i < s.count; i++) {
                ASAN_UNPOISON_MEMORY_REGION(s.blocks[i], s.size);
                ::operator delete(s.blocks[i]);
            }
            s.count = 0;
        }
        kept.bytes = 0;
    }
    void enlist() {}
};

thread_local Releaser releaser;

} // namespace

void* take(std::size_t size)
{
    Kept& k = kept;
    for (Stack& s : k.stacks) {
        if (s.size != size || s.count == 0)
            continue;
        void* memory = s.blocks[--s.count];
        k.bytes -= size;
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
        return memory;
    }
    return ::operator new(size);
}

void give(void* block, std::size_t size)
{
    Kept& k = kept;
    Stack* stack = nullptr;
    if (!k.ending && k.bytes + size <= MOST_BYTES) {
        // The stack of this size, else one that holds nothing now.
        Stack* idle = nullptr;
        for (Stack& s : k.stacks) {
            if (s.size == size) {
                stack = &s;
                break;
            }
            if (!idle && s.count == 0)
                idle = &s;
        }
        if (!stack && idle) {
            stack = idle;
            stack->size = size;
        }
    }
    if (!stack || stack->count == PER_SIZE) {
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
    stack->blocks[stack->count++] = block;
    k.bytes += size;
}

} // namespace cimple::instance_blocks
