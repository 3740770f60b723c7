// The heap rooms of texts too long to be held in place (a name, an address,
// a description). Instances are made and freed by the thousand for one
// answer, each with a few such texts: the allocator's own path for them
// cost more than the rest of the text's work. Each thread keeps a few freed
// rooms of each size (sizes are steps of 32 bytes up to 256) for its next
// texts; what it keeps is bounded (eight rooms a size, at most 9 KiB) and
// freed when the thread ends. Larger rooms go to the allocator at once.
#ifndef CIMPLE_TEXT_ROOMS_H
#define CIMPLE_TEXT_ROOMS_H

#include <cstddef>

namespace cimple::text_rooms {

// A room of size bytes (a multiple of 32), uninitialised.
char* take(std::size_t size);
// Gives back a room that take() returned for that size.
void give(char* room, std::size_t size);

} // namespace cimple::text_rooms

#endif
