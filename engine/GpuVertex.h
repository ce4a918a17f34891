// GpuVertex.h - the vertex as GL reads it: the caller's position, colour and
// texture coordinates, and the placing part of the matrix to clip space.
#ifndef ORLITH_GPU_VERTEX_H
#define ORLITH_GPU_VERTEX_H

#include <cstdint>

namespace olt {

struct GpuVertex {
    float x, y;
    std::uint32_t colour;
    float u, v;
    float offsetX, offsetY;
};

}  // namespace olt

#endif
