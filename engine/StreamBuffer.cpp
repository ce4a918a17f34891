// StreamBuffer.cpp - the ring of vertex buffers, their layout and fences.
#include "StreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace olt {

namespace {

constexpr std::size_t kInitialBytes = std::size_t{1} << 20;
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;
constexpr std::size_t kQuietFlushes = 1024;

void layOut() {
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, offsetX)));
}

}  // namespace

void StreamBuffer::initiate() {
    for (Slot& slot : slots_) {
        glGenVertexArrays(1, &slot.vertexArray);
        glBindVertexArray(slot.vertexArray);
        glGenBuffers(1, &slot.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, slot.buffer);
        slot.capacity = kInitialBytes;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity), nullptr, GL_STREAM_DRAW);
        layOut();
    }
    current_ = 0;
    offset_ = 0;
    lastKept_ = false;
    glBindVertexArray(slots_[0].vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, slots_[0].buffer);
}

void StreamBuffer::release() {
    for (Slot& slot : slots_) {
        if (slot.drawn != nullptr) {
            glDeleteSync(slot.drawn);
        }
        if (slot.buffer != 0) {
            glDeleteBuffers(1, &slot.buffer);
        }
        if (slot.vertexArray != 0) {
            glDeleteVertexArrays(1, &slot.vertexArray);
        }
        slot = Slot{};
    }
    lastKept_ = false;
}

void StreamBuffer::enter(std::size_t index, std::size_t bytes) {
    Slot& slot = slots_[index];
    if (slot.drawn != nullptr) {
        // Signalled long ago as a rule: a turn of the ring takes frames.
        // Not for correctness (glBufferSubData is ordered after the draws
        // that read the buffer); so that the write below never makes the
        // driver wait for or copy a buffer still being read.
        while (glClientWaitSync(slot.drawn, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) ==
               GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(slot.drawn);
        slot.drawn = nullptr;
    }
    current_ = index;
    offset_ = 0;
    lastKept_ = false;
    glBindVertexArray(slot.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, slot.buffer);
    if (bytes > slot.capacity) {
        slot.capacity = std::max(slot.capacity * 2, bytes);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity), nullptr, GL_STREAM_DRAW);
    } else if (outgrown(slot)) {
        slot.capacity = kInitialBytes;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity), nullptr, GL_STREAM_DRAW);
    }
}

bool StreamBuffer::outgrown(const Slot& slot) const {
    return slot.capacity > kKeptBytes && smallFlushes_ >= kQuietFlushes;
}

std::size_t StreamBuffer::storeBytes() const {
    std::size_t total = 0;
    for (const Slot& slot : slots_) total += slot.capacity;
    return total;
}

GLint StreamBuffer::upload(const GpuVertex* vertices, std::size_t count) {
    const std::size_t bytes = count * sizeof(GpuVertex);
    smallFlushes_ = bytes > kInitialBytes ? 0 : smallFlushes_ + 1;
    // Not while a grown buffer waits to shrink, which needs the ring to move.
    const auto shrinking = [this] {
        return std::any_of(slots_.begin(), slots_.end(), [this](const Slot& s) { return outgrown(s); });
    };
    if (lastKept_ && count == last_.size() && count > 0 && !shrinking() &&
        std::memcmp(last_.data(), vertices, bytes) == 0) {
        return static_cast<GLint>((offset_ - bytes) / sizeof(GpuVertex));
    }
    // An outgrown buffer is left as if full, to shrink on the next turn.
    if (offset_ + bytes > slots_[current_].capacity || (offset_ > 0 && outgrown(slots_[current_]))) {
        if (offset_ == 0) {
            // Nothing reads this buffer yet: it grows where it is.
            enter(current_, bytes);
        } else {
            // The draws already sent from this buffer are the last to read
            // it until the ring comes round again.
            slots_[current_].drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            enter((current_ + 1) % kSlots, bytes);
        }
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset_), static_cast<GLsizeiptr>(bytes),
                    vertices);
    const auto first = static_cast<GLint>(offset_ / sizeof(GpuVertex));
    offset_ += bytes;
    lastKept_ = bytes <= kInitialBytes;
    if (lastKept_) {
        last_.assign(vertices, vertices + count);
    }
    return first;
}

}  // namespace olt
