// StreamBuffer.h - the buffer objects the queue's vertices stream through: a
// fixed ring of them, each with its vertex array. A flush's vertices go
// after the last flush's in the current buffer; when they do not fit, the
// next buffer in the ring takes over from its start.
// The buffers are written with glBufferSubData, which GL orders after the
// draws already sent: those read the old contents whatever the driver does
// to make it so (it waits, or copies). The fence set when a buffer is left,
// and waited for when the ring comes round to it, is therefore not needed
// for correct pixels; it keeps the driver from having to wait or copy
// because a buffer it may still be reading is overwritten, and puts any
// such wait in one known place (as a rule it has long since passed, a turn
// of the ring taking several frames). Nothing is allocated while the
// flushes fit the buffers, where orphaning a full buffer had the driver
// allocate a new store at odd moments.
// A flush of the same vertices as the last one (of at most 1 MiB), while
// they are still where it put them (nothing has been written since, the
// ring has not moved), is drawn from there: a frame that repeats the last
// uploads nothing and never moves the ring, so the driver makes no fence
// (unless a grown buffer is due to shrink: that needs the ring to move).
// A CPU copy of the last flush is kept to tell.
// Each buffer starts at 1 MiB and grows to hold the largest flush it is
// given (the queue's largest is 28 MiB). A buffer past 4 MiB keeps its size
// while such flushes go on; after 1024 flushes in a row of at most 1 MiB it
// is left and, when the ring comes round to it, back to 1 MiB.
// The current buffer's vertex array is bound; nothing else binds a vertex
// array or an array buffer.
#ifndef ORLITH_STREAM_BUFFER_H
#define ORLITH_STREAM_BUFFER_H

#include "GpuVertex.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <vector>

namespace olt {

class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer() { release(); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Needs a current 3.3 core context; makes and lays out the objects and
    // binds the first vertex array.
    void initiate();
    // Deletes the objects; the context stays.
    void release();

    // Writes the vertices into the current buffer, binding the next one
    // first if they do not fit (or finds them there, as above); the index of
    // the first of them, for glDrawArrays on the bound vertex array.
    GLint upload(const GpuVertex* vertices, std::size_t count);

    // Bytes of the buffers' stores.
    std::size_t storeBytes() const;

private:
    struct Slot {
        GLuint vertexArray = 0;
        GLuint buffer = 0;
        std::size_t capacity = 0;  // bytes
        GLsync drawn = nullptr;    // set when the ring moved on from it
    };
    static constexpr std::size_t kSlots = 4;

    // Makes `index` current, waiting for GL to finish with it, grown to
    // hold `bytes` if it cannot, back to its first size if outgrown.
    void enter(std::size_t index, std::size_t bytes);
    // Grown for flushes that have stopped coming.
    bool outgrown(const Slot& slot) const;

    std::array<Slot, kSlots> slots_{};
    std::size_t current_ = 0;
    std::size_t offset_ = 0;  // bytes; the next upload goes here
    std::size_t smallFlushes_ = 0;  // in a row, each fitting a buffer's first size
    // The last flush, which lies just before offset_ in the current buffer
    // while lastKept_ holds; storage kept from flush to flush.
    std::vector<GpuVertex> last_;
    bool lastKept_ = false;
};

}  // namespace olt

#endif
