// Blocks of large instances kept by a thread: a block given back serves
// the next request of its own size, and no request of another size.
#include "Instance_Blocks.h"

#include <gtest/gtest.h>

namespace cimple {
namespace {

TEST(Instance_Blocks, AKeptBlockServesItsOwnSizeOnly)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "blocks are not kept under AddressSanitizer";
#endif
    void* large = instance_blocks::take(4096);
    instance_blocks::give(large, 4096);
    void* other = instance_blocks::take(2048);
    EXPECT_NE(other, large) << "a block of another size";
    EXPECT_EQ(instance_blocks::take(4096), large);
    instance_blocks::give(other, 2048);
    instance_blocks::give(large, 4096);
}

} // namespace
} // namespace cimple
