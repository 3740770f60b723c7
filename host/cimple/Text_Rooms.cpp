#include "Text_Rooms.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace cimple::text_rooms {

namespace {

constexpr std::size_t STEP = 32;
constexpr std::size_t SIZES = 8; // 32 .. 256 bytes
constexpr std::size_t MAX = 8;   // rooms kept of each size

// Plain data, reached at a fixed offset from the thread pointer (see
// Instance_Blocks.cpp); freed at the thread's end by a separate object.
struct Kept {
    unsigned char count[SIZES];
    bool registered;
    bool ending;
    char* rooms[SIZES][MAX];
};

[[gnu::tls_model("initial-exec")]] thread_local Kept kept;

struct Releaser {
    Releaser() = default;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser()
    {
        kept.ending = true;
        for (std::size_t s = 0; s < SIZES; s++) {
            for (std::size_t i = 0; i < kept.count[s]; i++) {
                ASAN_UNPOISON_MEMORY_REGION(kept.rooms[s][i], (s + 1) * STEP);
                ::operator delete(kept.rooms[s][i]);
            }
            kept.count[s] = 0;
        }
    }
    void enlist() {}
};

thread_local Releaser releaser;

} // namespace

char* take(std::size_t size)
{
    const std::size_t s = size / STEP - 1;
    if (size % STEP == 0 && s < SIZES) {
        Kept& k = kept;
        if (k.count[s] > 0) {
            char* room = k.rooms[s][--k.count[s]];
            ASAN_UNPOISON_MEMORY_REGION(room, size);
            return room;
        }
    }
    return static_cast<char*>(::operator new(size));
}

void give(char* room, std::size_t size)
{
    const std::size_t s = size / STEP - 1;
    Kept& k = kept;
    if (size % STEP != 0 || s >= SIZES || k.count[s] == MAX || k.ending) {
        ::operator delete(room);
        return;
    }
    if (!k.registered) {
        k.registered = true;
        releaser.enlist();
    }
    // Out of bounds until taken again, so that AddressSanitizer still
    // reports a use of a freed text.
    ASAN_POISON_MEMORY_REGION(room, size);
    k.rooms[s][k.count[s]++] = room;
}

} // namespace cimple::text_rooms
