// TileSplit.h - an opaque batch of tiles (a background image repeated over
// a window) drawn with nearest sampling where bilinear sampling would only
// mix equal texels, and bilinearly in strips where it would not. On a
// software rasteriser a nearest fragment costs far less than a bilinear one,
// and most of a tile is flat (one colour between its lines and edges).
//
// What the split guarantees: the pixels are the batch's, sampled bilinearly.
// The tiles' own vertices are drawn with nearest sampling first; every pixel
// column or row where a tile's 2x2 bilinear footprint may hold two values
// (with a slack of kFootprintSlack texels for the interpolation's rounding)
// is then drawn again, bilinearly, by a strip inside that tile. Both draws
// must be opaque, so the second simply replaces the first's pixels. A pixel
// whose footprint is one value gets that value from either filter.
//
// Implemented: batches of at most kMaxQuads axis-aligned quads under a
// placing-only transform, each quad one colour with texture coordinates
// following x and y alone, no two overlapping; texels told flat along whole
// rows and columns of a tile (a grid, as tiles are drawn), so a lone feature
// makes its whole row and column bilinear. The split is remembered, with a
// copy of the batch, per texture content version, transform and vertices
// (kSlots batches, replaced least recently used first), so a frame that
// repeats a batch works nothing out and allocates nothing.
// Not implemented: rotated, scaled or sheared transforms, gradient quads
// (a tint of one colour a quad is fine), blended batches, and texels flat
// only in parts of a row: such batches, and tiles with fewer than half
// their pixels flat, are drawn as they came.
#ifndef ORLITH_TILE_SPLIT_H
#define ORLITH_TILE_SPLIT_H

#include "BatchGeometry.h"
#include "GpuVertex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olt {

// What the split needs to know of a texture's texels.
class TexelSameness {
public:
    // In columns x0..x1 and rows y0..y1 (inclusive, inside the texture),
    // each row holds one value across (each column one value down); false
    // when not known.
    virtual bool sameAlongRows(int x0, int y0, int x1, int y1) const = 0;
    virtual bool sameAlongColumns(int x0, int y0, int x1, int y1) const = 0;

protected:
    TexelSameness() = default;
    TexelSameness(const TexelSameness&) = default;
    TexelSameness& operator=(const TexelSameness&) = default;
    ~TexelSameness() = default;
};

class TileSplit {
public:
    // Batches larger than this are drawn as they came, so that what a slot
    // keeps stays bounded: the batch, its tiles and at most
    // kMaxStripsPerTile strips a tile, 2.8 MiB.
    static constexpr std::size_t kMaxQuads = 2048;
    // A tile with more strips than this is drawn whole, bilinearly.
    static constexpr int kMaxStripsPerTile = 6;
    // Where the interpolated texel coordinate may lie from where it is
    // worked out here, in texels: far more than any rasteriser's rounding.
    static constexpr double kFootprintSlack = 1.0 / 64.0;
    // A split that would sample fewer pixels nearest than this is not made.
    static constexpr double kMinNearestPixels = 64.0 * 64.0;
    // Pairs of tiles tested for overlapping before a batch is given up.
    static constexpr std::size_t kMaxOverlapTests = 65536;
    static constexpr std::size_t kSlots = 4;

    struct Texture {
        const void* id;          // only compared
        std::uint64_t version;   // changes whenever a texel may have
        int width, height;
        const TexelSameness* texels;
    };

    // The two draws that give the batch's pixels, in this order: `nearest`
    // sampled nearest, then `linear` bilinearly. Valid until the next call.
    struct Parts {
        const GpuVertex* nearest;
        std::size_t nearestCount;
        const GpuVertex* linear;
        std::size_t linearCount;
    };

    // Splits the batch (`count` vertices, placed by `t`), which the caller
    // draws opaque with bilinear sampling; false when it is drawn as it
    // came. `computed`, when given, tells whether the split was worked out
    // now rather than remembered (false when the batch is refused at once).
    bool split(const GpuVertex* vertices, std::size_t count, const Affine& t, const Texture& texture,
               Parts& out, bool* computed = nullptr);

    // Forgets every split of the texture.
    void forget(const void* texture);

private:
    struct Slot {
        const void* texture = nullptr;
        std::uint64_t version = 0;
        Affine transform;
        std::uint64_t lastUse = 0;
        bool splits = false;
        std::vector<GpuVertex> batch;  // what the batch was, to recognise it
        std::vector<GpuVertex> nearest;
        std::vector<GpuVertex> linear;
    };

    bool matches(const Slot& slot, const GpuVertex* vertices, std::size_t count, const Affine& t,
                 const Texture& texture) const;
    void compute(Slot& slot, const GpuVertex* vertices, std::size_t count, const Affine& t,
                 const Texture& texture);
    // Fills tiles_; false unless every quad is a tile.
    bool gatherTiles(const GpuVertex* vertices, std::size_t quads, const Affine& t);
    // Two of tiles_ may cover one pixel centre (or it is too long to tell).
    bool overlapping();

    std::array<Slot, kSlots> slots_{};
    std::uint64_t uses_ = 0;
    // Scratch kept from call to call.
    std::vector<Tile> tiles_;
    std::vector<std::uint32_t> order_;
    // Per pair of neighbouring texel columns (rows) of a tile's reach: they differ.
    std::vector<std::uint8_t> columnChanges_;
    std::vector<std::uint8_t> rowChanges_;
    std::vector<std::uint8_t> flat_;     // per pixel column (then row) of the tile
};

}  // namespace olt

#endif
