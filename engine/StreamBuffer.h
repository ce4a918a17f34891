// StreamBuffer.h - the vertex array and the one buffer object that the
// queue's vertices stream through, each flush's written after the last's.
// When the buffer is full its storage is orphaned rather than waited on.
// Leaves the vertex array and its buffer bound; nothing else binds either.
#ifndef ORLITH_STREAM_BUFFER_H
#define ORLITH_STREAM_BUFFER_H

#include "GpuVertex.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace olt {

class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer() { release(); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Needs a current 3.3 core context; makes, binds and lays out the objects.
    void initiate();
    // Deletes the objects; the context stays.
    void release();

    // Writes the vertices into the buffer; the index of the first of them,
    // for glDrawArrays.
    GLint upload(const GpuVertex* vertices, std::size_t count);

private:
    GLuint vertexArray_ = 0;
    GLuint buffer_ = 0;
    std::size_t capacity_ = 0;  // bytes
    std::size_t offset_ = 0;    // bytes; the next upload goes here
};

}  // namespace olt

#endif
