// The memory blocks of instances. An enumeration makes and frees instances
// one after the other, by the thousand, and an instance of a large class
// (a kilobyte and more) is a request that the allocator serves only after
// merging the small chunks freed meanwhile: that merge cost more than the
// instance. Each thread keeps freed blocks for its next instances of the
// same size (one class's, or an association's and its ends'); what it keeps
// is bounded (blocks of eight sizes, 128 of each, 2 MiB in all) and freed
// when the thread ends, or earlier by release().
#ifndef CIMPLE_INSTANCE_BLOCKS_H
#define CIMPLE_INSTANCE_BLOCKS_H

#include <cstddef>

namespace cimple::instance_blocks {

// A block of size bytes (uninitialised): a kept one when there is one.
void* take(std::size_t size);
// Gives back a block that take() returned for that size.
void give(void* block, std::size_t size);
// Frees every block the calling thread keeps: a server's worker does so
// once it has been left idle a moment, so that idle workers hold none.
void release();

} // namespace cimple::instance_blocks

#endif
