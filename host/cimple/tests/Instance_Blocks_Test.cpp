// Blocks of large instances kept by a thread: a block given back serves
// the next request of its own size, and no request of another size.
#include "Instance_Blocks.h"

#include <gtest/gtest.h>

namespace cimple {
namespace {

TEST(Instance_Blocks, AKeptBlockServesItsOwnSizeOnly)
{
    void* large = instance_blocks::take(4096);
    instance_blocks::give(large, 4096);
    void* other = instance_blocks::take(2048);
    EXPECT_NE(other, large) << "a block of another size";
    EXPECT_EQ(instance_blocks::take(4096), large);
    instance_blocks::give(other, 2048);
    instance_blocks::give(large, 4096);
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
