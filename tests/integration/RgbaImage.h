// RgbaImage.h - an 8-bit RGBA picture in memory, top row first, read from and
// written to PNG through SDL2_image; the integration tools compare these.
#ifndef ORLITH_TESTS_INTEGRATION_RGBAIMAGE_H
#define ORLITH_TESTS_INTEGRATION_RGBAIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(int width, int height);

    // Any format SDL2_image reads; false (and an empty image) on failure,
    // with the reason in `error`.
    bool load(const std::string& path, std::string& error);
    bool savePng(const std::string& path, std::string& error) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_pixels.empty(); }
    // Four bytes R, G, B, A.
    std::uint8_t* pixel(int x, int y) { return &m_pixels[index(x, y)]; }
    const std::uint8_t* pixel(int x, int y) const { return &m_pixels[index(x, y)]; }
    std::uint8_t* data() { return m_pixels.data(); }

private:
    std::size_t index(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                static_cast<std::size_t>(x)) * 4;
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

#endif
