// CEGUIOrlithTexture.h - OrlithTexture: a CEGUI texture whose pixels live in
// one engine texture. It caches the engine texture's sizes so its getters never
// call the engine. Only OrlithRenderer makes and destroys it.
//
// It owns its engine texture and releases it when destroyed, also one it was
// handed with setOrlithTexture: see there. Its failures are
// RendererException (file ".\src\CEGUIOrlithTexture" and a fixed line,
// given below) and InvalidRequestException; what the resource provider and
// the image codec throw during loadFromFile passes through.
#ifndef CEGUI_ORLITH_TEXTURE_H
#define CEGUI_ORLITH_TEXTURE_H

#include <CEGUI/Texture.h>
#include <orlith/olt.h>

#include <cstdint>

namespace CEGUI {

class OrlithTexture : public Texture {
public:
    // Holds no engine texture until a load or setOrlithTexture gives it one.
    explicit OrlithTexture(const String& name);
    // Loads the file through CEGUI's resource provider and image codec; throws
    // what loadFromFile throws, and then no texture comes into being.
    OrlithTexture(const String& name, const String& filename, const String& resourceGroup);
    // An empty engine texture of the size, truncated to whole pixels. Throws
    // RendererException (line 36) when the engine cannot make it.
    OrlithTexture(const String& name, const Sizef& size);
    ~OrlithTexture() override;

    OrlithTexture(const OrlithTexture&) = delete;
    OrlithTexture& operator=(const OrlithTexture&) = delete;

    // Texture
    const String& getName() const override;
    const Sizef& getSize() const override;
    const Sizef& getOriginalDataSize() const override;
    const Vector2f& getTexelScaling() const override;
    // Throws RendererException: no CEGUI system (line 83), the codec gave
    // nothing (99), the engine could not decode the file (169, naming it).
    // Every load throws InvalidRequestException, before anything changes, on
    // a texture holding an engine texture it was handed (setOrlithTexture).
    void loadFromFile(const String& filename, const String& resourceGroup) override;
    // Raw PF_RGB or PF_RGBA pixels, rows packed, into a new engine texture.
    // Throws RendererException: another pixel format (line 106, before
    // anything is released), the engine cannot make the texture (112) or
    // lock it (117).
    void loadFromMemory(const void* buffer, const Sizef& bufferSize,
                        PixelFormat pixelFormat) override;
    // PF_RGBA pixels, rows packed, into `area` of the held engine texture.
    // Throws RendererException: no engine texture held (line 190), the lock
    // failed (196).
    void blitFromMemory(const void* sourceData, const Rectf& area) override;
    // Not offered: always throws RendererException (line 176).
    void blitToMemory(void* targetData) override;
    bool isPixelFormatSupported(const PixelFormat format) const override;

    // An encoded image (any format the engine reads) into a new engine texture.
    // The image codec calls this. Throws RendererException (line 169) when
    // the engine cannot decode it.
    void loadFromMemory(const void* data, std::uint32_t size);

    // Hands an engine texture over: from then on this texture owns it and
    // releases it when destroyed, unless setOrlithTexture(nullptr) gives it
    // back first (without releasing it; the giver then releases it). While
    // it is held here the engine refuses anyone else's release() of it with
    // one line, instead of freeing what the GUI still draws (it names this
    // texture as the holder), and loads into this texture are refused.
    // Offering one while holding one throws RendererException (line 50) and
    // leaves the offered one with the caller.
    void setOrlithTexture(olt::oltTexture* texture);
    olt::oltTexture* getOrlithTexture() const;
    // For a texture target whose picture fills only part of its texture:
    // kept until the engine texture changes, which sets 1 / size again.
    void setTexelScaling(const Vector2f& scaling);

    // Forgets the engine texture without a word to the engine: for when the
    // engine was released first and has freed it already.
    void abandonEngineTexture();

private:
    void refreshCachedSizes();
    void releaseEngineTexture();

    String d_name;
    olt::oltTexture* d_texture = nullptr;
    // Whether d_texture was handed in by setOrlithTexture: loads are refused
    // then (a texture target still draws into it), and the engine knows this
    // texture as its holder.
    bool d_adopted = false;
    // The file loadFromFile is decoding, for the encoded load's message.
    String d_loadingFile;
    Sizef d_size;
    Sizef d_dataSize;
    Vector2f d_texelScaling;
};

}  // namespace CEGUI

#endif
