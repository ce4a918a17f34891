// OrlithImageCodec.h - OrlithImageCodec: CEGUI's image codec over the engine.
// It decodes nothing itself; it hands the file's bytes to the texture, which
// has the engine decode them, so CEGUI reads every format the engine does.
#ifndef CEGUI_ORLITH_IMAGE_CODEC_H
#define CEGUI_ORLITH_IMAGE_CODEC_H

#include <CEGUI/ImageCodec.h>

namespace CEGUI {

class OrlithImageCodec : public ImageCodec {
public:
    OrlithImageCodec();
    ~OrlithImageCodec() override;

    // `result` must be an OrlithTexture made by the OrlithRenderer. Returns
    // it; a failure to decode is the texture's exception.
    Texture* load(const RawDataContainer& data, Texture* result) override;
};

}  // namespace CEGUI

#endif
