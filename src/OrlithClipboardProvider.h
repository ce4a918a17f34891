// OrlithClipboardProvider.h - OrlithClipboardProvider: CEGUI's clipboard
// over the system's, through the engine, so text copied in the GUI pastes in
// other programs and the other way round.
//
// Implemented: text ("text/plain", UTF-8) both ways; ill-formed UTF-8 from
// other programs is replaced by U+FFFD before CEGUI sees it.
// Not implemented: other data types, which stay in CEGUI's own clipboard
// until the next paste reads the system's text over them.
//
// OrlithRenderer::bootstrapSystem installs one; a host that makes the
// system itself installs its own with
// System::getSingleton().getClipboard()->setNativeProvider(&provider) and
// keeps it alive until the system is destroyed.
#ifndef CEGUI_ORLITH_CLIPBOARD_PROVIDER_H
#define CEGUI_ORLITH_CLIPBOARD_PROVIDER_H

#include <CEGUI/Clipboard.h>

#include <string>

namespace CEGUI {

class OrlithClipboardProvider : public NativeClipboardProvider {
public:
    // Text goes to the system clipboard. When the system refuses it, a
    // warning goes to CEGUI's log and the text is kept here, for pastes
    // while the system clipboard holds no text.
    void sendToClipboard(const String& mimeType, void* buffer, size_t size) override;
    // The system clipboard's text as "text/plain" (size 0 when there is
    // none). The buffer is this provider's and stays valid until the next
    // call; CEGUI copies it at once.
    void retrieveFromClipboard(String& mimeType, void*& buffer, size_t& size) override;

private:
    std::string d_text;    // the last text handed to CEGUI
    std::string d_unsent;  // text the system refused
};

}  // namespace CEGUI

#endif
