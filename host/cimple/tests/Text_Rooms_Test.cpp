// Heap rooms of long texts kept by a thread: a room given back serves the
// next text of its own size, and no text of another size.
#include "Text_Rooms.h"

#include <cimple/String.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

namespace cimple {
namespace {

// Run in a thread of its own: the rooms a thread keeps are bounded, and the
// test thread may already keep as many as it can from earlier tests.
TEST(Text_Rooms, AKeptRoomServesItsOwnSizeOnly)
{
    std::thread([] {
        char* room = text_rooms::take(64);
        text_rooms::give(room, 64);
        char* other = text_rooms::take(96);
        EXPECT_NE(other, room) << "a room of another size";
        char* again_room = text_rooms::take(64);
        EXPECT_EQ(again_room, room);
        text_rooms::give(other, 96);
        text_rooms::give(again_room, 64);

        // A text too long to be held in place takes its room from there and
        // gives it back when it goes.
        const std::string long_text(40, 'x');
        // Only the address is kept: the text itself is gone with its String.
        std::uintptr_t first;
        {
            String s(long_text.c_str());
            first = reinterpret_cast<std::uintptr_t>(s.c_str());
        }
        String again(std::string(45, 'y').c_str());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again.c_str()), first) << "a text of the same room size";
        EXPECT_EQ(std::string(again.c_str()), std::string(45, 'y'));
    }).join();
}

#if defined(__SANITIZE_ADDRESS__)
// A kept room stays out of bounds until taken again: a use of a freed text
// is reported even though its memory was not freed.
TEST(Text_RoomsDeathTest, AKeptRoomIsOutOfBoundsUntilTaken)
{
    auto* room = static_cast<volatile char*>(text_rooms::take(128));
    room[0] = 1;
    text_rooms::give(const_cast<char*>(room), 128);
    EXPECT_DEATH(room[100] = 2, "use-after-poison");
    EXPECT_EQ(text_rooms::take(128), room);
    room[100] = 3;
    text_rooms::give(const_cast<char*>(room), 128);
}
#endif

} // namespace
} // namespace cimple
