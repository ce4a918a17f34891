// QueuedTexture.h - what the command queue knows of a texture: which one it
// is (its address, only ever compared) and a version of its pixels.
//
// Implemented: the version alone. Not implemented: anything of GL; the
// engine's GlTexture is one, the queue's tests have their own.
#ifndef ORLITH_QUEUED_TEXTURE_H
#define ORLITH_QUEUED_TEXTURE_H

#include <cstdint>

namespace olt {

class QueuedTexture {
public:
    // A number that changes whenever the pixels may have, and that no other
    // texture, earlier or later, ever has.
    virtual std::uint64_t contentVersion() const = 0;

protected:
    QueuedTexture() = default;
    QueuedTexture(const QueuedTexture&) = default;
    QueuedTexture& operator=(const QueuedTexture&) = default;
    ~QueuedTexture() = default;
};

}  // namespace olt

#endif
