// RecordedTexture.cpp - the recording engine's texture.
#include "RecordedTexture.h"

#include "RecordingEngine.h"

namespace rec {

// Stands in for a texture with zeroed CPU memory, writing calls to the engine's log and misuse to
// its error list. The object outlives its release, so later use can still be seen and reported;
// releases_, holder_ and locked_ hold the state those checks compare. A negative data size counts
// as 0, which gives an empty buffer.
RecordedTexture::RecordedTexture(RecordingEngine& engine, int id, int width, int height,
                                 int dataWidth, int dataHeight, bool renderTarget)
    : engine_(engine), id_(id), width_(width), height_(height), dataWidth_(dataWidth),
      dataHeight_(dataHeight), renderTarget_(renderTarget),
      pixels_(new std::uint32_t[static_cast<std::size_t>(dataWidth > 0 ? dataWidth : 0) *
                                static_cast<std::size_t>(dataHeight > 0 ? dataHeight : 0)]()) {}

RecordedTexture::~RecordedTexture() = default;

std::string RecordedTexture::name() const { return "tex#" + std::to_string(id_); }

// The holder is checked before anything is counted, so a refused release leaves the texture live
// and adds no error.
void RecordedTexture::release() {
    engine_.record(name() + ".release").texture = this;
    if (!holder_.empty()) {  // as the engine does: its holder releases it
        ++refusedReleases_;
        return;
    }
    if (releases_ > 0) engine_.error(name() + " released twice");
    if (locked_) engine_.error(name() + " released while locked");
    ++releases_;
}

// Null or an empty string ends the hold, after which release takes effect again.
void RecordedTexture::setHolder(const char* holder) {
    engine_.record(name() + ".setHolder", holder ? "\"" + std::string(holder) + "\"" : "null").texture =
        this;
    if (releases_ > 0) engine_.error("setHolder of released " + name());
    holder_ = holder ? holder : "";
}

std::uint32_t* RecordedTexture::lock(bool readOnly, int x, int y, int width, int height) {
    Call& c = engine_.record(name() + ".lock", std::string(readOnly ? "true" : "false") + ", " +
                                                   std::to_string(x) + ", " + std::to_string(y) +
                                                   ", " + std::to_string(width) + ", " +
                                                   std::to_string(height));
    c.texture = this;
    if (releases_ > 0) engine_.error("lock of released " + name());
    // A scripted failure returns before locked_ is set, so a failed lock must not be followed by
    // unlock.
    if (engine_.fails("lock")) return nullptr;
    if (locked_) engine_.error(name() + " locked twice");
    locked_ = true;
    return pixels_.get();
}

void RecordedTexture::unlock() {
    engine_.record(name() + ".unlock").texture = this;
    if (!locked_) engine_.error(name() + " unlocked while not locked");
    locked_ = false;
}

// imageData picks the size of the pixel buffer; otherwise the texture's nominal size is given. The
// two can differ when a test queues its own sizes.
int RecordedTexture::getWidth(bool imageData) {
    engine_.record(name() + ".getWidth", imageData ? "true" : "false").texture = this;
    if (releases_ > 0) engine_.error("getWidth of released " + name());
    return imageData ? dataWidth_ : width_;
}

int RecordedTexture::getHeight(bool imageData) {
    engine_.record(name() + ".getHeight", imageData ? "true" : "false").texture = this;
    if (releases_ > 0) engine_.error("getHeight of released " + name());
    return imageData ? dataHeight_ : height_;
}

// With rows of 8 pixels, (3, 2) is element 2 * 8 + 3 = 19. The coordinates are not checked.
std::uint32_t RecordedTexture::pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(dataWidth_) +
                   static_cast<std::size_t>(x)];
}

}  // namespace rec
