// Blocks of large instances kept by a thread: a block given back serves
// the next request of its own size, and no request of another size.
#include "Instance_Blocks.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace cimple {
namespace {

// Run in a thread of its own: the blocks a thread keeps are bounded, and
// the test thread may already keep as many as it can from earlier tests
// (a block given back then is freed, not kept).
TEST(Instance_Blocks, AKeptBlockServesItsOwnSizeOnly)
{
    std::thread([] {
        void* large = instance_blocks::take(4096);
        instance_blocks::give(large, 4096);
        void* other = instance_blocks::take(2048);
        EXPECT_NE(other, large) << "a block of another size";
        void* again = instance_blocks::take(4096);
        EXPECT_EQ(again, large);
        instance_blocks::give(other, 2048);
        instance_blocks::give(again, 4096);
    }).join();
}

// An association's answer frees a hundred instances of each of three sizes
// at once, then makes as many again: every one is served from the kept
// blocks.
TEST(Instance_Blocks, ABatchOfThreeSizesIsKeptWhole)
{
    std::thread([] {
        constexpr std::size_t SIZES[] = {256, 1536, 2048};
        std::set<void*> given;
        std::vector<std::pair<void*, std::size_t>> batch;
        for (int round = 0; round < 100; round++)
            for (std::size_t size : SIZES)
                batch.emplace_back(instance_blocks::take(size), size);
        for (auto [block, size] : batch) {
            given.insert(block);
            instance_blocks::give(block, size);
        }
        batch.clear();
        // Blocks of the same sizes taken from the allocator meanwhile get
        // the memory it was given back, if any.
        std::vector<void*> others;
        for (int round = 0; round < 100; round++)
            for (std::size_t size : SIZES)
                others.push_back(::operator new(size));
        for (int round = 0; round < 100; round++)
            for (std::size_t size : SIZES) {
                void* block = instance_blocks::take(size);
                EXPECT_TRUE(given.count(block)) << "a fresh block of " << size << " bytes";
                batch.emplace_back(block, size);
            }
        for (auto [block, size] : batch)
            instance_blocks::give(block, size);
        for (void* other : others)
            ::operator delete(other);
    }).join();
}

// An enumeration through a superclass meets one class after the other: a
// size met after eight others is kept in the place of the one used longest
// ago.
TEST(Instance_Blocks, ANewSizeTakesThePlaceOfTheOneUsedLongestAgo)
{
    std::thread([] {
        for (std::size_t size = 1024; size < 1024 + 9 * 64; size += 64)
            instance_blocks::give(::operator new(size), size);
        void* block = ::operator new(4096);
        instance_blocks::give(block, 4096);
        std::vector<void*> others;
        others.push_back(::operator new(4096)); // the allocator's, had it been given back
        EXPECT_EQ(instance_blocks::take(4096), block);
        instance_blocks::give(block, 4096);
        for (void* other : others)
            ::operator delete(other);
    }).join();
}

#if defined(__SANITIZE_ADDRESS__)
// A kept block stays out of bounds until taken again: a use of a destroyed
// instance is reported even though its memory was not freed.
TEST(Instance_BlocksDeathTest, AKeptBlockIsOutOfBoundsUntilTaken)
{
    auto* block = static_cast<volatile char*>(instance_blocks::take(4096));
    block[0] = 1;
    instance_blocks::give(const_cast<char*>(block), 4096);
    EXPECT_DEATH(block[100] = 2, "use-after-poison");
    EXPECT_EQ(instance_blocks::take(4096), block);
    block[100] = 3;
    instance_blocks::give(const_cast<char*>(block), 4096);
}
#endif

} // namespace
} // namespace cimple
