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
// together. What a thread keeps is bounded in count and in bytes; a size
// not kept yet takes the place of the one used longest ago (an enumeration
// through a superclass meets one class after the other), whose blocks are
// freed.
constexpr std::size_t SIZES = 8;
constexpr std::size_t PER_SIZE = 128;
constexpr std::size_t MOST_BYTES = 2u << 20;

struct Stack {
    std::size_t size;
    std::size_t count;
    std::size_t used; // when a block of the stack was last taken or given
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
    std::size_t tick;
    bool registered;
    // Set once the thread's kept blocks are gone: blocks given back later in
    // the thread's end are freed at once.
    bool ending;
};

[[gnu::tls_model("initial-exec")]] thread_local Kept kept;

void empty(Kept& k, Stack& s)
{
    for (std::size_t i = 0; i < s.count; i++) {
        ASAN_UNPOISON_MEMORY_REGION(s.blocks[i], s.size);
        ::operator delete(s.blocks[i]);
    }
    k.bytes -= s.count * s.size;
    s.count = 0;
}

struct Releaser {
    Releaser() = default;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser()
    {
        kept.ending = true;
        for (Stack& s : kept.stacks)
            empty(kept, s);
    }
    void enlist() {}
};

thread_local Releaser releaser;

// The stack with blocks, other than `keep`, used longest ago; null when
// there is none.
Stack* oldest_other(Kept& k, const Stack* keep)
{
    Stack* oldest = nullptr;
    for (Stack& s : k.stacks)
        if (&s != keep && s.count != 0 && (!oldest || s.used < oldest->used))
            oldest = &s;
    return oldest;
}

} // namespace

void release()
{
    for (Stack& s : kept.stacks)
        empty(kept, s);
}

void* take(std::size_t size)
{
    Kept& k = kept;
    for (Stack& s : k.stacks) {
        if (s.size != size || s.count == 0)
            continue;
        void* memory = s.blocks[--s.count];
        k.bytes -= size;
        s.used = ++k.tick;
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
        return memory;
    }
    return ::operator new(size);
}

void give(void* block, std::size_t size)
{
    Kept& k = kept;
    if (k.ending || size > MOST_BYTES) {
        ::operator delete(block);
        return;
    }
    Stack* stack = nullptr;
    for (Stack& s : k.stacks)
        if (s.size == size) {
            stack = &s;
            break;
        }
    if (!stack) {
        stack = &k.stacks[0];
        for (Stack& s : k.stacks)
            if (s.used < stack->used)
                stack = &s;
        empty(k, *stack);
        stack->size = size;
    }
    if (stack->count == PER_SIZE) {
        ::operator delete(block);
        return;
    }
    while (k.bytes + size > MOST_BYTES) {
        Stack* other = oldest_other(k, stack);
        if (!other) {
            ::operator delete(block);
            return;
        }
        empty(k, *other);
    }
    if (!k.registered) {
        k.registered = true;
        releaser.enlist();
    }
    // A kept block is out of bounds until taken again, so that
    // AddressSanitizer still reports a use of a destroyed instance.
    ASAN_POISON_MEMORY_REGION(block, size);
    stack->blocks[stack->count++] = block;
    stack->used = ++k.tick;
    k.bytes += size;
}

} // namespace cimple::instance_blocks
