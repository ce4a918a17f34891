// RecordedTexture.h - the recording engine's texture: a CPU pixel buffer of a
// chosen size that logs its calls and counts its releases.
#ifndef ORLITH_TESTS_RECORDED_TEXTURE_H
#define ORLITH_TESTS_RECORDED_TEXTURE_H

#include <orlith/olt.h>

#include <cstdint>
#include <memory>
#include <string>

namespace rec {

class RecordingEngine;

class RecordedTexture final : public olt::oltTexture {
public:
    RecordedTexture(RecordingEngine& engine, int id, int width, int height, int dataWidth,
                    int dataHeight, bool renderTarget);
    ~RecordedTexture();
    RecordedTexture(const RecordedTexture&) = delete;
    RecordedTexture& operator=(const RecordedTexture&) = delete;

    // What the Texture_ calls (olt::oltTexture's methods) do. A released
    // texture is kept (so releases can be counted) but any further use of it
    // is recorded as an error.
    // Refused, and counted, while the texture has a holder.
    void release();
    void setHolder(const char* holder);
    std::uint32_t* lock(bool readOnly, int x, int y, int width, int height);
    void unlock();
    int getWidth(bool imageData);
    int getHeight(bool imageData);

    int id() const { return id_; }
    // "tex#<id>", as the log names it.
    std::string name() const;
    bool isRenderTarget() const { return renderTarget_; }
    int releases() const { return releases_; }
    int refusedReleases() const { return refusedReleases_; }
    const std::string& holder() const { return holder_; }
    bool isLocked() const { return locked_; }
    // Pixel (x, y) of the image data; rows are dataWidth pixels apart, and the
    // buffer is exactly dataWidth * dataHeight pixels, so overruns are caught
    // by AddressSanitizer.
    std::uint32_t pixel(int x, int y) const;
    std::uint32_t* pixels() { return pixels_.get(); }

private:
    RecordingEngine& engine_;
    int id_;
    int width_, height_, dataWidth_, dataHeight_;
    bool renderTarget_;
    int releases_ = 0;
    int refusedReleases_ = 0;
    std::string holder_;
    bool locked_ = false;
    std::unique_ptr<std::uint32_t[]> pixels_;
};

}  // namespace rec

#endif
