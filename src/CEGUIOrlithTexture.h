// CEGUIOrlithTexture.h - OrlithTexture: a CEGUI texture whose pixels live in
// one engine texture. It caches the engine texture's sizes so its getters never
// call the engine. Only OrlithRenderer makes and destroys it.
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
    // when it cannot, and then no texture comes into being.
    OrlithTexture(const String& name, const String& filename, const String& resourceGroup);
    // An empty engine texture of the size, truncated to whole pixels.
    OrlithTexture(const String& name, const Sizef& size);
    ~OrlithTexture() override;

    OrlithTexture(const OrlithTexture&) = delete;
    OrlithTexture& operator=(const OrlithTexture&) = delete;

    // Texture
    const String& getName() const override;
    const Sizef& getSize() const override;
    const Sizef& getOriginalDataSize() const override;
    const Vector2f& getTexelScaling() const override;
    void loadFromFile(const String& filename, const String& resourceGroup) override;
    // Raw PF_RGB or PF_RGBA pixels, rows packed, into a new engine texture.
    // The loads throw InvalidRequestException on a texture whose engine
    // texture was handed in (a texture target's).
    void loadFromMemory(const void* buffer, const Sizef& bufferSize,
                        PixelFormat pixelFormat) override;
    // PF_RGBA pixels, rows packed, into `area` of the held engine texture.
    void blitFromMemory(const void* sourceData, const Rectf& area) override;
    // Not offered: always throws.
    void blitToMemory(void* targetData) override;
    bool isPixelFormatSupported(const PixelFormat format) const override;

    // An encoded image (any format the engine reads) into a new engine texture.
    // The image codec calls this.
    void loadFromMemory(const void* data, std::uint32_t size);

    // Adopts an engine texture, or with null lets go of the held one without
    // releasing it. Offering one while holding one throws. While it holds an
    // adopted one, loads are refused.
    void setOrlithTexture(olt::oltTexture* texture);
    olt::oltTexture* getOrlithTexture() const;
    // For a texture target whose picture fills only part of its texture:
    // kept until the engine texture changes, which sets 1 / size again.
    void setTexelScaling(const Vector2f& scaling);

private:
    void refreshCachedSizes();
    void releaseEngineTexture();

    String d_name;
    olt::oltTexture* d_texture = nullptr;
    // Whether d_texture was handed in by setOrlithTexture: loads are refused
    // then, since they would release what the giver still uses.
    bool d_adopted = false;
    // The file loadFromFile is decoding, for the encoded load's message.
    String d_loadingFile;
    Sizef d_size;
    Sizef d_dataSize;
    Vector2f d_texelScaling;
};

}  // namespace CEGUI

#endif
