// OrlithClipboardProvider.cpp - CEGUI's clipboard requests to the engine's
// clipboard functions.
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>

#include <CEGUI/Logger.h>
#include <orlith/olt.h>

namespace CEGUI {

namespace {

const String textType("text/plain");

// The length of the well-formed UTF-8 sequence at text[0], or 0. CEGUI
// decodes by the lead byte alone, so an ill-formed or cut-off sequence would
// make it read past the end of the text.
std::size_t sequenceLength(const unsigned char* text, std::size_t available) {
    const unsigned char lead = text[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;          // overlong
        if (lead == 0xED) high = 0x9F;         // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;          // overlong
        if (lead == 0xF4) high = 0x8F;         // above U+10FFFF
    } else {
        return 0;
    }
    if (available < length || text[1] < low || text[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF) return 0;
    return length;
}

// The text with every ill-formed byte replaced by U+FFFD.
std::string wellFormed(const char* text) {
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t left = std::char_traits<char>::length(text);
    while (left > 0) {
        const std::size_t length = sequenceLength(bytes, left);
        if (length == 0) {
            out += replacement;
            ++bytes;
            --left;
        } else {
            out.append(reinterpret_cast<const char*>(bytes), length);
            bytes += length;
            left -= length;
        }
    }
    return out;
}

}  // namespace

void OrlithClipboardProvider::sendToClipboard(const String& mimeType, void* buffer, size_t size) {
    if (mimeType != textType) return;
    // CEGUI's buffer is not terminated.
    std::string text(static_cast<const char*>(buffer), buffer ? size : 0);
    if (olt::Clipboard_SetText(text.c_str())) {
        d_unsent.clear();
        return;
    }
    d_unsent = std::move(text);
    if (Logger* log = Logger::getSingletonPtr())
        log->logEvent("OrlithClipboardProvider: the system clipboard did not take the text; "
                      "it is kept for pasting inside the GUI.",
                      Warnings);
}

void OrlithClipboardProvider::retrieveFromClipboard(String& mimeType, void*& buffer, size_t& size) {
    const char* system = olt::Clipboard_GetText();
    d_text = system && system[0] != '\0' ? wellFormed(system) : d_unsent;
    mimeType = textType;
    // Never null: CEGUI copies from it even when the size is 0.
    buffer = &d_text[0];
    size = d_text.size();
}

}  // namespace CEGUI
