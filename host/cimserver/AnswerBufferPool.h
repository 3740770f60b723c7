// The buffers of streamed answer parts, kept across answers. A part is a
// megabyte or more; a fresh buffer of that size is costly to fill (every
// page faulted in anew), a reused one is not. The pool is bounded in bytes:
// what does not fit is freed, and a buffer far larger than a part (the
// whole text of an answer that could not stream) is never kept. Once the
// server has been idle long enough, it frees what it keeps beyond a few
// parts' worth, so that the first large answer after a pause does not
// fault its buffers in anew.
#ifndef HOST_CIMSERVER_ANSWER_BUFFER_POOL_H
#define HOST_CIMSERVER_ANSWER_BUFFER_POOL_H

#include "AnswerText.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace cimserver {

class AnswerBufferPool {
public:
    // Bytes of buffer capacity the server keeps at most.
    static constexpr std::size_t SERVER_BYTES = std::size_t(24) << 20;
    // Bytes of buffer capacity kept across idle: the parts one large answer
    // has in hand at a time.
    static constexpr std::size_t IDLE_BYTES = std::size_t(6) << 20;

    explicit AnswerBufferPool(std::size_t max_bytes);
    AnswerBufferPool(const AnswerBufferPool&) = delete;
    AnswerBufferPool& operator=(const AnswerBufferPool&) = delete;

    // The pool every answer of the server shares.
    static AnswerBufferPool& server();

    // An empty buffer with room for at least capacity bytes: a kept one
    // when there is one that large, a new one otherwise.
    AnswerText take(std::size_t capacity);
    // A kept buffer with room for at least capacity bytes, or an empty text
    // without room when none is kept: nothing is allocated.
    AnswerText take_kept(std::size_t capacity);
    // Takes the buffer back (it is left empty). Kept when its capacity lies
    // between part and four parts and the pool has room, freed otherwise.
    void give(AnswerText& buffer, std::size_t part);
    // Frees every kept buffer.
    void clear();
    // Frees kept buffers until at most `bytes` of capacity are kept; those
    // given back last stay.
    void trim(std::size_t bytes);
    // Bytes of capacity kept now.
    std::size_t kept() const;

private:
    const std::size_t _max_bytes;
    mutable std::mutex _mutex;
    std::vector<AnswerText> _buffers;
    std::size_t _bytes = 0;
};

} // namespace cimserver

#endif
