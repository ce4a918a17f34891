// TileSplit.cpp - nearest sampling for the flat parts of opaque tiles.
#include "TileSplit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace olt {

namespace {

// The most texels of one tile's reach whose rows and columns are compared.
constexpr long kMaxTileTexels = 512L * 512L;
// The most pixels along one side of a tile that are looked at one by one,
// and how far from the origin a tile may lie to be split.
constexpr float kMaxTilePixels = 8192.0f;
constexpr float kMaxCoordinate = 1048576.0f;
// How near a pixel centre may lie to an overlap of two tiles and still
// count as inside it.
constexpr float kOverlapSlack = 1.0f / 32.0f;

// Whether the span lo..hi holds a pixel centre (n + 0.5), with slack.
bool holdsCentre(float lo, float hi) {
    return std::floor(hi + kOverlapSlack - 0.5f) >= std::ceil(lo - kOverlapSlack - 0.5f);
}

bool sharePixels(const Tile& a, const Tile& b) {
    const float x0 = std::max(a.x0, b.x0), x1 = std::min(a.x1, b.x1);
    const float y0 = std::max(a.y0, b.y0), y1 = std::min(a.y1, b.y1);
    // Neighbours that share an edge exactly give each centre on it to one
    // of them, as the two halves of a quad do.
    return x0 < x1 && y0 < y1 && holdsCentre(x0, x1) && holdsCentre(y0, y1);
}

// One axis of a tile: its placed edges, the texture coordinates there, and
// the caller's coordinates of the edges.
struct Axis {
    float lo, hi;    // placed
    float c0, c1;    // texture coordinates at lo and hi
    float at0, at1;  // the caller's coordinates of lo and hi
    float shift;     // placed minus the caller's coordinate
    int size;        // texels of the texture along the axis
};

// Where a new edge of a strip goes, as a vertex gives it.
struct Edge {
    float at, coordinate;
};

Edge edgeAt(const Axis& a, float placedEdge) {
    if (placedEdge <= a.lo) {
        return Edge{a.at0, a.c0};
    }
    if (placedEdge >= a.hi) {
        return Edge{a.at1, a.c1};
    }
    const double f = (static_cast<double>(placedEdge) - a.lo) / (static_cast<double>(a.hi) - a.lo);
    return Edge{placedEdge - a.shift,
                static_cast<float>(a.c0 + f * (static_cast<double>(a.c1) - a.c0))};
}

// Classifies the pixel columns (rows) first .. first + flat.size() - 1 of
// the axis: 1 where every pixel centre's bilinear footprint along it lies
// between equal texels (changes[i - reach0] tells texels i and i + 1
// differ), or where the tile covers no centre. Returns how many covered
// columns are flat, and counts the runs of the others.
int classify(const Axis& a, int first, int reach0, int reach1, const std::vector<std::uint8_t>& changes,
             std::uint8_t* flat, int n, int& covered, int& runs) {
    int flatCount = 0;
    covered = 0;
    runs = 0;
    const double scale = (static_cast<double>(a.c1) - a.c0) / (static_cast<double>(a.hi) - a.lo);
    for (int k = 0; k < n; ++k) {
        const double centre = first + k + 0.5;
        if (centre < a.lo || centre > a.hi) {
            flat[k] = 1;
            continue;
        }
        ++covered;
        const double s = (a.c0 + (centre - a.lo) * scale) * a.size - 0.5;
        const auto i0 = static_cast<long>(std::floor(s - TileSplit::kFootprintSlack));
        const auto i1 = static_cast<long>(std::floor(s + TileSplit::kFootprintSlack));
        const bool ok = i0 >= reach0 && i1 + 1 <= reach1 && changes[static_cast<std::size_t>(i0 - reach0)] == 0 &&
                        changes[static_cast<std::size_t>(i1 - reach0)] == 0;
        flat[k] = ok ? 1 : 0;
        flatCount += ok ? 1 : 0;
        runs += !ok && (k == 0 || flat[k - 1] != 0) ? 1 : 0;
    }
    return flatCount;
}

void pushQuad(std::vector<GpuVertex>& to, const Tile& t, Edge x0, Edge y0, Edge x1, Edge y1) {
    const auto v = [&t](Edge x, Edge y) {
        return GpuVertex{x.at, y.at, t.colour, x.coordinate, y.coordinate, t.offsetX, t.offsetY};
    };
    to.push_back(v(x0, y0));
    to.push_back(v(x1, y0));
    to.push_back(v(x0, y1));
    to.push_back(v(x1, y0));
    to.push_back(v(x1, y1));
    to.push_back(v(x0, y1));
}

// The strips over the runs of columns (rows) not flat, each across the
// whole tile the other way.
void pushStrips(std::vector<GpuVertex>& to, const Tile& t, const Axis& along, const Axis& across,
                bool vertical, int first, const std::uint8_t* flat, int n) {
    for (int k = 0; k < n; ++k) {
        if (flat[k] != 0) {
            continue;
        }
        int end = k;
        while (end < n && flat[end] == 0) {
            ++end;
        }
        const Edge a = edgeAt(along, std::max(along.lo, static_cast<float>(first + k)));
        const Edge b = edgeAt(along, std::min(along.hi, static_cast<float>(first + end)));
        const Edge c{across.at0, across.c0}, d{across.at1, across.c1};
        if (vertical) {
            pushQuad(to, t, a, c, b, d);
        } else {
            pushQuad(to, t, c, a, d, b);
        }
        k = end;
    }
}

}  // namespace

bool TileSplit::split(const GpuVertex* vertices, std::size_t count, const Affine& t,
                      const Texture& texture, Parts& out, bool* computed) {
    if (computed != nullptr) {
        *computed = false;
    }
    if (count == 0 || count % 6 != 0 || count / 6 > kMaxQuads || !t.translationOnly() ||
        texture.texels == nullptr) {
        return false;
    }
    Slot* slot = nullptr;
    for (Slot& s : slots_) {
        if (matches(s, vertices, count, t, texture)) {
            slot = &s;
            break;
        }
    }
    if (computed != nullptr) {
        *computed = slot == nullptr;
    }
    if (slot == nullptr) {
        slot = &*std::min_element(slots_.begin(), slots_.end(),
                                  [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
        compute(*slot, vertices, count, t, texture);
    }
    slot->lastUse = ++uses_;
    if (!slot->splits) {
        return false;
    }
    out = Parts{slot->nearest.data(), slot->nearest.size(), slot->linear.data(), slot->linear.size()};
    return true;
}

void TileSplit::forget(const void* texture) {
    for (Slot& s : slots_) {
        if (s.texture == texture) {
            s = Slot{};
        }
    }
}

bool TileSplit::matches(const Slot& s, const GpuVertex* vertices, std::size_t count, const Affine& t,
                        const Texture& texture) const {
    return s.texture == texture.id && s.version == texture.version && s.transform.tx == t.tx &&
           s.transform.ty == t.ty && s.batch.size() == count &&
           std::memcmp(s.batch.data(), vertices, count * sizeof(GpuVertex)) == 0;
}

bool TileSplit::gatherTiles(const GpuVertex* vertices, std::size_t quads, const Affine& t) {
    tiles_.resize(quads);
    for (std::size_t q = 0; q < quads; ++q) {
        if (!asTile(vertices + 6 * q, t, tiles_[q])) {
            return false;
        }
    }
    return true;
}

bool TileSplit::overlapping() {
    const std::size_t quads = tiles_.size();
    order_.resize(quads);
    for (std::size_t q = 0; q < quads; ++q) {
        order_[q] = static_cast<std::uint32_t>(q);
    }
    std::sort(order_.begin(), order_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return tiles_[a].y0 < tiles_[b].y0; });
    std::size_t tests = 0;
    for (std::size_t i = 0; i < quads; ++i) {
        const Tile& a = tiles_[order_[i]];
        for (std::size_t j = i + 1; j < quads && tiles_[order_[j]].y0 <= a.y1 + 1.0f; ++j) {
            if (++tests > kMaxOverlapTests || sharePixels(a, tiles_[order_[j]])) {
                return true;
            }
        }
    }
    return false;
}

void TileSplit::compute(Slot& slot, const GpuVertex* vertices, std::size_t count, const Affine& t,
                        const Texture& texture) {
    slot.texture = texture.id;
    slot.version = texture.version;
    slot.transform = t;
    slot.batch.assign(vertices, vertices + count);
    slot.nearest.clear();
    slot.linear.clear();
    slot.splits = false;
    const std::size_t quads = count / 6;
    if (!gatherTiles(vertices, quads, t) || overlapping()) {
        return;
    }
    const auto W = static_cast<float>(texture.width), H = static_cast<float>(texture.height);
    const TexelSameness& texels = *texture.texels;
    // Tiles of one image read the same texels: their changes are worked out once.
    int known[4] = {-1, -1, -1, -1};
    double nearestPixels = 0.0;
    for (std::size_t q = 0; q < quads; ++q) {
        const Tile& tile = tiles_[q];
        const GpuVertex* own = vertices + 6 * q;
        int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        // Where pixels are counted as ints, and looked at one by one.
        const bool placedInRange = std::fabs(tile.x0) < kMaxCoordinate && std::fabs(tile.x1) < kMaxCoordinate &&
                                   std::fabs(tile.y0) < kMaxCoordinate && std::fabs(tile.y1) < kMaxCoordinate &&
                                   tile.x1 - tile.x0 < kMaxTilePixels && tile.y1 - tile.y0 < kMaxTilePixels;
        const bool reach = placedInRange && bilinearReach(tile.u0, tile.u1, tile.u1, W, a0, a1) &&
                           bilinearReach(tile.v0, tile.v1, tile.v1, H, b0, b1) &&
                           static_cast<long>(a1 - a0 + 1) * static_cast<long>(b1 - b0 + 1) <= kMaxTileTexels &&
                           a1 > a0 && b1 > b0;
        const Axis ax{tile.x0, tile.x1, tile.u0, tile.u1, tile.cx0, tile.cx1, t.tx, texture.width};
        const Axis ay{tile.y0, tile.y1, tile.v0, tile.v1, tile.cy0, tile.cy1, t.ty, texture.height};
        if (!reach) {
            slot.linear.insert(slot.linear.end(), own, own + 6);
            continue;
        }
        const int px0 = static_cast<int>(std::floor(tile.x0)), py0 = static_cast<int>(std::floor(tile.y0));
        const int nx = static_cast<int>(std::ceil(tile.x1)) - px0, ny = static_cast<int>(std::ceil(tile.y1)) - py0;
        if (known[0] != a0 || known[1] != a1 || known[2] != b0 || known[3] != b1) {
            columnChanges_.clear();
            for (int i = a0; i < a1; ++i) {
                columnChanges_.push_back(texels.sameAlongRows(i, b0, i + 1, b1) ? 0 : 1);
            }
            rowChanges_.clear();
            for (int j = b0; j < b1; ++j) {
                rowChanges_.push_back(texels.sameAlongColumns(a0, j, a1, j + 1) ? 0 : 1);
            }
            known[0] = a0, known[1] = a1, known[2] = b0, known[3] = b1;
        }
        flat_.resize(static_cast<std::size_t>(nx + ny));
        std::uint8_t* flatX = flat_.data();
        std::uint8_t* flatY = flat_.data() + nx;
        int coveredX = 0, coveredY = 0, runsX = 0, runsY = 0;
        const int flatColumns = classify(ax, px0, a0, a1, columnChanges_, flatX, nx, coveredX, runsX);
        const int flatRows = classify(ay, py0, b0, b1, rowChanges_, flatY, ny, coveredY, runsY);
        const double flatPixels = static_cast<double>(flatColumns) * flatRows;
        if (runsX + runsY > kMaxStripsPerTile || 2.0 * flatPixels < static_cast<double>(coveredX) * coveredY) {
            slot.linear.insert(slot.linear.end(), own, own + 6);
            continue;
        }
        slot.nearest.insert(slot.nearest.end(), own, own + 6);
        pushStrips(slot.linear, tile, ax, ay, true, px0, flatX, nx);
        pushStrips(slot.linear, tile, ay, ax, false, py0, flatY, ny);
        nearestPixels += flatPixels;
    }
    slot.splits = nearestPixels >= kMinNearestPixels;
}

}  // namespace olt
