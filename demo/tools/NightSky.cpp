// NightSky.cpp - the background picture: a sky gradient from deep blue to a
// warm glow at the horizon, stars, a moon with a halo, and three layers of
// hills, darker towards the viewer. Large even areas keep the RLE file small.
#include "NightSky.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Colour {
    double r, g, b;
};

Colour mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb toRgb(const Colour& c) {
    auto channel = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// A small deterministic generator, so every build paints the same stars.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    double next() {  // in [0, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t state_;
};

Colour skyAt(double t) {  // t: 0 at the top, 1 at the horizon
    const Colour top{8, 12, 38}, middle{38, 34, 92}, low{118, 70, 120}, horizon{232, 128, 96};
    if (t < 0.55) return mix(top, middle, t / 0.55);
    if (t < 0.85) return mix(middle, low, (t - 0.55) / 0.30);
    return mix(low, horizon, std::min(1.0, (t - 0.85) / 0.15));
}

// Height of a hill layer's ridge above the bottom edge, as a fraction of the
// picture, at x in [0, 1].
double ridge(double x, double base, double amplitude, double phase) {
    return base + amplitude * (0.55 * std::sin(6.3 * x + phase) + 0.30 * std::sin(13.1 * x + 2 * phase) +
                               0.15 * std::sin(29.7 * x + 3 * phase));
}

}  // namespace

std::vector<Rgb> paintNightSky(int width, int height) {
    if (width < 1 || height < 1) return {};
    const double w = width, h = height;
    const double horizon = 0.78;  // the sky's gradient ends here, behind the hills
    std::vector<Colour> image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto at = [&](int x, int y) -> Colour& {
        return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    };

    for (int y = 0; y < height; ++y) {
        const Colour c = skyAt(std::min(1.0, y / (h * horizon)));
        for (int x = 0; x < width; ++x) at(x, y) = c;
    }

    // Stars, thinning out towards the glow; the brightest get a small cross.
    Random random(20240611u);
    const int stars = width * height / 900;
    for (int i = 0; i < stars; ++i) {
        const int x = static_cast<int>(random.next() * w);
        const int y = static_cast<int>(random.next() * random.next() * h * horizon);
        const double bright = 0.35 + 0.65 * random.next() * random.next();
        const Colour tint = mix(Colour{255, 244, 220}, Colour{200, 220, 255}, random.next());
        at(x, y) = mix(at(x, y), tint, bright);
        if (bright > 0.8) {
            const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int sx = x + dx[k], sy = y + dy[k];
                if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                    at(sx, sy) = mix(at(sx, sy), tint, 0.45 * bright);
            }
        }
    }

    // The moon: a soft halo, then the disc with a faint darker patch.
    const double mx = 0.80 * w, my = 0.20 * h, radius = 0.045 * std::min(w, h) + 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - mx, y - my);
            if (d <= radius) {
                const double patch = std::hypot(x - mx - radius * 0.3, y - my + radius * 0.2);
                const Colour disc = patch < radius * 0.35 ? Colour{236, 232, 212} : Colour{250, 246, 226};
                const double edge = std::clamp(radius - d, 0.0, 1.0);  // anti-aliased rim
                at(x, y) = mix(at(x, y), disc, edge);
            } else if (d < radius * 4) {
                const double glow = 0.35 * std::pow(1.0 - (d - radius) / (radius * 3), 2.0);
                at(x, y) = mix(at(x, y), Colour{200, 200, 235}, glow);
            }
        }
    }

    // Hills, back to front.
    struct Layer {
        double base, amplitude, phase;
        Colour colour;
    };
    const Layer layers[] = {
        {0.27, 0.05, 0.4, {58, 40, 84}},
        {0.19, 0.06, 2.1, {32, 24, 56}},
        {0.10, 0.05, 4.0, {14, 11, 28}},
    };
    for (const Layer& layer : layers) {
        for (int x = 0; x < width; ++x) {
            const double top = h * (1.0 - ridge(x / w, layer.base, layer.amplitude, layer.phase));
            for (int y = std::max(0, static_cast<int>(std::floor(top))); y < height; ++y) {
                const double cover = std::clamp(y + 1 - top, 0.0, 1.0);  // anti-aliased ridge
                at(x, y) = mix(at(x, y), layer.colour, cover);
            }
        }
    }

    std::vector<Rgb> pixels;
    pixels.reserve(image.size());
    for (const Colour& c : image) pixels.push_back(toRgb(c));
    return pixels;
}
