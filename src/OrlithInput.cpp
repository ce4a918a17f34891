// OrlithInput.cpp - the input bridge: the frame's events in order into
// CEGUI, the text-field and list keys CEGUI 0.8 leaves out, and the account
// of what the GUI took.
#include "OrlithInput.h"

#include "OrlithClipboardProvider.h"
#include "OrlithFocusNavigator.h"
#include "OrlithPadInput.h"
#include "Utf8Decoder.h"
#include "WholePixels.h"
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <utility>

namespace CEGUI {

namespace {

// The float nearest 1/120 (bits 0x3C088889): one wheel notch is 120 units.
// A multiplication, so 360 units give 3.0000002 rather than 3.
constexpr float wheelUnit = 0.008333334f;

// The engine's key codes are the DirectInput scan codes of the keys' places,
// and so are CEGUI's: the bridge passes them on unchanged, which this table
// checks while the code is compiled.
using Key = CEGUI::Key;
constexpr std::pair<olt::OLT_KEY, Key::Scan> sameKeys[] = {
    {olt::OLT_KEY_ESCAPE, Key::Escape}, {olt::OLT_KEY_1, Key::One}, {olt::OLT_KEY_2, Key::Two},
    {olt::OLT_KEY_3, Key::Three}, {olt::OLT_KEY_4, Key::Four}, {olt::OLT_KEY_5, Key::Five},
    {olt::OLT_KEY_6, Key::Six}, {olt::OLT_KEY_7, Key::Seven}, {olt::OLT_KEY_8, Key::Eight},
    {olt::OLT_KEY_9, Key::Nine}, {olt::OLT_KEY_0, Key::Zero}, {olt::OLT_KEY_MINUS, Key::Minus},
    {olt::OLT_KEY_EQUALS, Key::Equals}, {olt::OLT_KEY_BACKSPACE, Key::Backspace},
    {olt::OLT_KEY_TAB, Key::Tab}, {olt::OLT_KEY_Q, Key::Q}, {olt::OLT_KEY_W, Key::W},
    {olt::OLT_KEY_E, Key::E}, {olt::OLT_KEY_R, Key::R}, {olt::OLT_KEY_T, Key::T},
    {olt::OLT_KEY_Y, Key::Y}, {olt::OLT_KEY_U, Key::U}, {olt::OLT_KEY_I, Key::I},
    {olt::OLT_KEY_O, Key::O}, {olt::OLT_KEY_P, Key::P},
    {olt::OLT_KEY_LEFTBRACKET, Key::LeftBracket}, {olt::OLT_KEY_RIGHTBRACKET, Key::RightBracket},
    {olt::OLT_KEY_RETURN, Key::Return}, {olt::OLT_KEY_LCTRL, Key::LeftControl},
    {olt::OLT_KEY_A, Key::A}, {olt::OLT_KEY_S, Key::S}, {olt::OLT_KEY_D, Key::D},
    {olt::OLT_KEY_F, Key::F}, {olt::OLT_KEY_G, Key::G}, {olt::OLT_KEY_H, Key::H},
    {olt::OLT_KEY_J, Key::J}, {olt::OLT_KEY_K, Key::K}, {olt::OLT_KEY_L, Key::L},
    {olt::OLT_KEY_SEMICOLON, Key::Semicolon}, {olt::OLT_KEY_APOSTROPHE, Key::Apostrophe},
    {olt::OLT_KEY_GRAVE, Key::Grave}, {olt::OLT_KEY_LSHIFT, Key::LeftShift},
    {olt::OLT_KEY_BACKSLASH, Key::Backslash}, {olt::OLT_KEY_Z, Key::Z}, {olt::OLT_KEY_X, Key::X},
    {olt::OLT_KEY_C, Key::C}, {olt::OLT_KEY_V, Key::V}, {olt::OLT_KEY_B, Key::B},
    {olt::OLT_KEY_N, Key::N}, {olt::OLT_KEY_M, Key::M}, {olt::OLT_KEY_COMMA, Key::Comma},
    {olt::OLT_KEY_PERIOD, Key::Period}, {olt::OLT_KEY_SLASH, Key::Slash},
    {olt::OLT_KEY_RSHIFT, Key::RightShift}, {olt::OLT_KEY_KP_MULTIPLY, Key::Multiply},
    {olt::OLT_KEY_LALT, Key::LeftAlt}, {olt::OLT_KEY_SPACE, Key::Space},
    {olt::OLT_KEY_CAPSLOCK, Key::Capital}, {olt::OLT_KEY_F1, Key::F1}, {olt::OLT_KEY_F2, Key::F2},
    {olt::OLT_KEY_F3, Key::F3}, {olt::OLT_KEY_F4, Key::F4}, {olt::OLT_KEY_F5, Key::F5},
    {olt::OLT_KEY_F6, Key::F6}, {olt::OLT_KEY_F7, Key::F7}, {olt::OLT_KEY_F8, Key::F8},
    {olt::OLT_KEY_F9, Key::F9}, {olt::OLT_KEY_F10, Key::F10}, {olt::OLT_KEY_NUMLOCK, Key::NumLock},
    {olt::OLT_KEY_SCROLLLOCK, Key::ScrollLock}, {olt::OLT_KEY_KP_7, Key::Numpad7},
    {olt::OLT_KEY_KP_8, Key::Numpad8}, {olt::OLT_KEY_KP_9, Key::Numpad9},
    {olt::OLT_KEY_KP_MINUS, Key::Subtract}, {olt::OLT_KEY_KP_4, Key::Numpad4},
    {olt::OLT_KEY_KP_5, Key::Numpad5}, {olt::OLT_KEY_KP_6, Key::Numpad6},
    {olt::OLT_KEY_KP_PLUS, Key::Add}, {olt::OLT_KEY_KP_1, Key::Numpad1},
    {olt::OLT_KEY_KP_2, Key::Numpad2}, {olt::OLT_KEY_KP_3, Key::Numpad3},
    {olt::OLT_KEY_KP_0, Key::Numpad0}, {olt::OLT_KEY_KP_PERIOD, Key::Decimal},
    {olt::OLT_KEY_NONUSBACKSLASH, Key::OEM_102}, {olt::OLT_KEY_F11, Key::F11},
    {olt::OLT_KEY_F12, Key::F12}, {olt::OLT_KEY_F13, Key::F13}, {olt::OLT_KEY_F14, Key::F14},
    {olt::OLT_KEY_F15, Key::F15}, {olt::OLT_KEY_KANA, Key::Kana},
    {olt::OLT_KEY_ABNT_C1, Key::ABNT_C1}, {olt::OLT_KEY_CONVERT, Key::Convert},
    {olt::OLT_KEY_NOCONVERT, Key::NoConvert}, {olt::OLT_KEY_YEN, Key::Yen},
    {olt::OLT_KEY_KP_EQUALS, Key::NumpadEquals}, {olt::OLT_KEY_AUDIOPREV, Key::PrevTrack},
    {olt::OLT_KEY_AUDIONEXT, Key::NextTrack}, {olt::OLT_KEY_KP_ENTER, Key::NumpadEnter},
    {olt::OLT_KEY_RCTRL, Key::RightControl}, {olt::OLT_KEY_MUTE, Key::Mute},
    {olt::OLT_KEY_CALCULATOR, Key::Calculator}, {olt::OLT_KEY_AUDIOPLAY, Key::PlayPause},
    {olt::OLT_KEY_AUDIOSTOP, Key::MediaStop}, {olt::OLT_KEY_VOLUMEDOWN, Key::VolumeDown},
    {olt::OLT_KEY_VOLUMEUP, Key::VolumeUp}, {olt::OLT_KEY_WWW_HOME, Key::WebHome},
    {olt::OLT_KEY_KP_COMMA, Key::NumpadComma}, {olt::OLT_KEY_KP_DIVIDE, Key::Divide},
    {olt::OLT_KEY_PRINTSCREEN, Key::SysRq}, {olt::OLT_KEY_RALT, Key::RightAlt},
    {olt::OLT_KEY_PAUSE, Key::Pause}, {olt::OLT_KEY_HOME, Key::Home},
    {olt::OLT_KEY_UP, Key::ArrowUp}, {olt::OLT_KEY_PAGEUP, Key::PageUp},
    {olt::OLT_KEY_LEFT, Key::ArrowLeft}, {olt::OLT_KEY_RIGHT, Key::ArrowRight},
    {olt::OLT_KEY_END, Key::End}, {olt::OLT_KEY_DOWN, Key::ArrowDown},
    {olt::OLT_KEY_PAGEDOWN, Key::PageDown}, {olt::OLT_KEY_INSERT, Key::Insert},
    {olt::OLT_KEY_DELETE, Key::Delete}, {olt::OLT_KEY_LGUI, Key::LeftWindows},
    {olt::OLT_KEY_RGUI, Key::RightWindows}, {olt::OLT_KEY_APPLICATION, Key::AppMenu},
    {olt::OLT_KEY_POWER, Key::Power}, {olt::OLT_KEY_SLEEP, Key::Sleep},
    {olt::OLT_KEY_WWW_SEARCH, Key::WebSearch}, {olt::OLT_KEY_WWW_BOOKMARKS, Key::WebFavorites},
    {olt::OLT_KEY_WWW_REFRESH, Key::WebRefresh}, {olt::OLT_KEY_WWW_STOP, Key::WebStop},
    {olt::OLT_KEY_WWW_FORWARD, Key::WebForward}, {olt::OLT_KEY_WWW_BACK, Key::WebBack},
    {olt::OLT_KEY_COMPUTER, Key::MyComputer}, {olt::OLT_KEY_MAIL, Key::Mail},
    {olt::OLT_KEY_MEDIASELECT, Key::MediaSelect},
};

constexpr bool keyCodesAgree() {
    for (const auto& pair : sameKeys)
        if (static_cast<int>(pair.first) != static_cast<int>(pair.second)) return false;
    return true;
}
static_assert(keyCodesAgree(), "olt key codes and CEGUI::Key::Scan must agree");

bool isKey(int key) { return key > 0 && key < 256; }
bool isModifier(int key) {
    return key == olt::OLT_KEY_LSHIFT || key == olt::OLT_KEY_RSHIFT || key == olt::OLT_KEY_LCTRL ||
           key == olt::OLT_KEY_RCTRL || key == olt::OLT_KEY_LALT || key == olt::OLT_KEY_RALT;
}
bool isButton(int button) { return button >= 0 && button < 3; }

bool isPointerEvent(const olt::oltEvent& e) {
    return e.type == olt::OLT_EVENT_MOUSE_MOVE || e.type == olt::OLT_EVENT_BUTTON_DOWN ||
           e.type == olt::OLT_EVENT_BUTTON_UP || e.type == olt::OLT_EVENT_WHEEL;
}

// The edit box that has the keyboard, of either kind.
Editbox* activeEditbox(GUIContext& gui) {
    auto* box = dynamic_cast<Editbox*>(OrlithFocusNavigator::keyboardTarget(gui));
    return box && box->hasInputFocus() ? box : nullptr;
}
MultiLineEditbox* activeMultiLineEditbox(GUIContext& gui) {
    auto* box = dynamic_cast<MultiLineEditbox*>(OrlithFocusNavigator::keyboardTarget(gui));
    return box && box->hasInputFocus() ? box : nullptr;
}

// What a single-line edit box never takes as typed text.
bool isLineBreakOrTab(String::value_type c) {
    return c == '\r' || c == '\n' || c == '\t' || c == 0x2028 || c == 0x2029;
}
bool isControl(String::value_type c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// What a paste may cost: the text it reads of the clipboard at all, in
// bytes of UTF-8 (the header documents it).
constexpr size_t pasteReadCap = 1u << 20;

// The code points of a paste, one at a time: from the system's UTF-8 as
// far as the cap (ill-formed bytes become U+FFFD, as the clipboard provider
// makes them), or from text CEGUI's clipboard holds.
class PasteSource {
public:
    explicit PasteSource(const char* utf8) : utf8_(utf8 ? utf8 : "") {}
    explicit PasteSource(const String& text) : text_(&text) {}
    bool next(String::value_type& c) {
        if (text_) {
            if (at_ >= text_->length()) return false;
            c = (*text_)[at_++];
            return true;
        }
        char32_t codePoint = 0;
        const size_t length = at_ < pasteReadCap ? decodeUtf8(utf8_ + at_, codePoint) : 0;
        if (length == 0 || at_ + length > pasteReadCap) return false;
        at_ += length;
        c = codePoint != 0 ? static_cast<String::value_type>(codePoint) : 0xFFFD;
        return true;
    }
    // The next code point, without taking it.
    bool peek(String::value_type& c) {
        const size_t at = at_;
        const bool more = next(c);
        at_ = at;
        return more;
    }

private:
    const char* utf8_ = nullptr;
    const String* text_ = nullptr;
    size_t at_ = 0;
};

// What a paste puts into a box, held to the rules typing is held to, in one
// pass that ends when `room` characters are in: characters the box's font
// cannot draw go, as typed ones do; in a single-line box a line break (CR,
// LF or CR LF, Unicode's separators) or a tab becomes a space, so a paste
// can never post a line that looks like someone else's, line breaks at the
// end go, and other control characters go too; a multi-line box keeps its
// line breaks (as LF) and tabs.
String pastable(PasteSource source, size_t room, bool oneLine, const Font* font) {
    String out;
    out.reserve(std::min(room, pasteReadCap));
    size_t breaks = 0;  // line breaks not yet written: none at the end
    String::value_type c = 0;
    while (out.length() < room && source.next(c)) {
        if (c == '\r') {
            String::value_type after = 0;
            if (source.peek(after) && after == '\n') source.next(after);
            c = '\n';
        }
        const bool lineBreak = c == '\n' || c == 0x2028 || c == 0x2029;
        if (oneLine && lineBreak) {
            ++breaks;
            continue;
        }
        if (lineBreak) c = '\n';
        else if (oneLine && c == '\t') c = ' ';
        else if (isControl(c) && c != '\t') continue;
        else if (font && !font->isCodepointAvailable(c)) continue;
        for (; breaks > 0 && out.length() < room; --breaks) out += ' ';
        if (out.length() < room) out += c;
    }
    return out;
}

// How many characters the box takes in place of its selection.
template <typename Box>
size_t roomIn(const Box& box) {
    const size_t kept = box.getText().length() - box.getSelectionLength();
    return box.getMaxTextLength() > kept ? box.getMaxTextLength() - kept : 0;
}

// Pastes through the window's own paste, so that CEGUI's rules hold (read
// only, validation, the selection replaced), from a clipboard of our own
// that holds just this text.
bool pasteInto(Window& window, const String& text) {
    Clipboard clipboard;
    clipboard.setText(text);
    return window.performPaste(clipboard);
}

// Text from the system into an edit box of either kind, cut to what the box
// can hold before any other work on it. A box with no room, or with nothing
// to paste, takes nothing (the paste is refused, as a full field does).
bool pasteText(Window& target, PasteSource source) {
    if (auto* box = dynamic_cast<Editbox*>(&target)) {
        if (box->isReadOnly()) return false;
        const String text = pastable(source, roomIn(*box), true, box->getFont());
        return !text.empty() && pasteInto(*box, text);
    }
    if (auto* box = dynamic_cast<MultiLineEditbox*>(&target)) {
        if (box->isReadOnly()) return false;
        // CEGUI's own paste keeps one character more free than its typing.
        const size_t room = roomIn(*box);
        const String text = pastable(source, room > 0 ? room - 1 : 0, false, box->getFont());
        return !text.empty() && pasteInto(*box, text);
    }
    return false;
}

// What a paste request gives the keyboard's target: an edit box reads the
// system clipboard itself, only as far as it has room, when the clipboard
// provider is this module's (else, and when the system has no text, CEGUI's
// clipboard, which holds what the system refused); other windows get
// CEGUI's paste.
bool paste(GUIContext& gui) {
    Window* target = OrlithFocusNavigator::keyboardTarget(gui);
    if (!target || (!dynamic_cast<Editbox*>(target) && !dynamic_cast<MultiLineEditbox*>(target)))
        return gui.injectPasteRequest();
    Clipboard& clipboard = *System::getSingleton().getClipboard();
    if (dynamic_cast<OrlithClipboardProvider*>(clipboard.getNativeProvider())) {
        const char* system = olt::Clipboard_GetText();
        if (system && system[0] != '\0') return pasteText(*target, PasteSource(system));
    }
    const String& held = clipboard.getText();
    return pasteText(*target, PasteSource(held));
}

// A word to delete beside the caret, selected, so that the key the bridge
// then injects deletes it as it deletes any selection.
template <typename Box>
void selectWord(Box& box, bool before) {
    if (box.getSelectionLength() != 0) return;
    const String& text = box.getText();
    const size_t caret = box.getCaretIndex();
    if (before && caret > 0)
        box.setSelection(TextUtils::getWordStartIdx(text, caret), caret);
    else if (!before && caret < text.length())
        box.setSelection(caret, TextUtils::getNextWordStartIdx(text, caret));
}

template <typename Box>
void selectAll(Box& box) {
    box.setCaretIndex(box.getText().length());
    box.setSelection(0, box.getText().length());
}

// ---- the focus: Tab and Shift+Tab, Return and Space on a button

bool isFocusable(const Window& w) {
    if (w.isAutoWindow() || !w.isEffectiveVisible() || w.isEffectiveDisabled()) return false;
    if (auto* box = dynamic_cast<const Editbox*>(&w)) return !box->isReadOnly();
    if (auto* box = dynamic_cast<const MultiLineEditbox*>(&w)) return !box->isReadOnly();
    return dynamic_cast<const ButtonBase*>(&w) != nullptr;
}

// In layout order: a window's children in the order they were added, depth
// first; hidden and disabled windows and the widgets' own parts excluded.
void collectFocusable(Window& w, std::vector<Window*>& out) {
    for (size_t i = 0; i < w.getChildCount(); ++i) {
        Window* child = w.getChildAtIdx(i);
        if (!child->isEffectiveVisible() || child->isEffectiveDisabled()) continue;
        if (isFocusable(*child)) out.push_back(child);
        if (!child->isAutoWindow()) collectFocusable(*child, out);
    }
}

bool moveFocus(GUIContext& gui, bool forward) {
    Window* target = OrlithFocusNavigator::keyboardTarget(gui);
    Window* scope = OrlithFocusNavigator::scopeOf(gui, target);
    if (!scope) return false;
    std::vector<Window*> order;
    collectFocusable(*scope, order);
    if (order.empty()) return false;
    const auto at = std::find(order.begin(), order.end(), target);
    size_t next = 0;
    if (at != order.end()) {
        const size_t here = static_cast<size_t>(at - order.begin());
        next = forward ? (here + 1) % order.size() : (here + order.size() - 1) % order.size();
    } else if (!forward) {
        next = order.size() - 1;
    }
    Window* focus = order[next];
    if (target && target != focus && target != scope) target->deactivate();
    focus->activate();
    // Tabbing into a field selects what it holds, ready to be typed over.
    if (auto* box = dynamic_cast<Editbox*>(focus)) selectAll(*box);
    if (auto* box = dynamic_cast<MultiLineEditbox*>(focus)) selectAll(*box);
    return true;
}

bool pressFocusedButton(Window* target) {
    if (auto* radio = dynamic_cast<RadioButton*>(target)) {
        radio->setSelected(true);
        return true;
    }
    if (auto* toggle = dynamic_cast<ToggleButton*>(target)) {
        toggle->setSelected(!toggle->isSelected());
        return true;
    }
    if (auto* button = dynamic_cast<PushButton*>(target)) {
        WindowEventArgs args(button);
        button->fireEvent(PushButton::EventClicked, args, PushButton::EventNamespace);
        return true;
    }
    return false;
}

// ---- lists: Up, Down, Home and End move the selection

size_t steppedIndex(size_t current, size_t count, bool none, int key) {
    switch (key) {
    case olt::OLT_KEY_HOME: return 0;
    case olt::OLT_KEY_END: return count - 1;
    case olt::OLT_KEY_UP: return none || current == 0 ? 0 : current - 1;
    default: return none ? 0 : std::min(current + 1, count - 1);  // Down
    }
}

bool isListKey(int key) {
    return key == olt::OLT_KEY_UP || key == olt::OLT_KEY_DOWN || key == olt::OLT_KEY_HOME ||
           key == olt::OLT_KEY_END;
}

bool stepList(Window* target, int key) {
    if (!isListKey(key)) return false;
    if (auto* list = dynamic_cast<Listbox*>(target)) {
        const size_t count = list->getItemCount();
        if (count == 0) return false;
        const ListboxItem* item = list->getFirstSelectedItem();
        const size_t index = steppedIndex(item ? list->getItemIndex(item) : 0, count, !item, key);
        list->clearAllSelections();
        list->setItemSelectState(index, true);
        list->ensureItemIsVisible(index);
        return true;
    }
    if (auto* list = dynamic_cast<MultiColumnList*>(target)) {
        const uint rows = list->getRowCount();
        if (rows == 0 || list->getColumnCount() == 0) return false;
        const ListboxItem* item = list->getFirstSelectedItem();
        const MCLGridRef at = item ? list->getItemGridReference(item) : MCLGridRef(0, 0);
        const uint row = static_cast<uint>(steppedIndex(at.row, rows, !item, key));
        list->clearAllSelections();
        list->setItemSelectState(MCLGridRef(row, at.column), true);
        list->ensureRowIsVisible(row);
        return true;
    }
    return false;
}

// The open list of a combo box takes its choice with Return and closes
// without one on Escape.
bool answerDropList(Window* target, int key) {
    auto* list = dynamic_cast<ComboDropList*>(target);
    auto* combo = list ? dynamic_cast<Combobox*>(list->getParent()) : nullptr;
    if (!combo || !combo->isDropDownListVisible()) return false;
    if (key == olt::OLT_KEY_RETURN || key == olt::OLT_KEY_KP_ENTER) {
        WindowEventArgs args(list);
        list->fireEvent(ComboDropList::EventListSelectionAccepted, args,
                        ComboDropList::EventNamespace);
        combo->hideDropList();
        return true;
    }
    if (key == olt::OLT_KEY_ESCAPE) {
        combo->hideDropList();
        return true;
    }
    return false;
}

// ---- where the caret is, for the input method

Rectf caretArea(Editbox& box) {
    const Rectf outer = box.getUnclippedOuterRect().get();
    Rectf area = outer;
    const WidgetLookManager& looks = WidgetLookManager::getSingleton();
    if (!box.getLookNFeel().empty() && looks.isWidgetLookAvailable(box.getLookNFeel())) {
        const WidgetLookFeel& look = looks.getWidgetLook(box.getLookNFeel());
        if (look.isNamedAreaDefined("TextArea")) {
            area = look.getNamedArea("TextArea").getArea().getPixelRect(box);
            area.offset(outer.getPosition());
        }
    }
    const Font* font = box.getFont();
    if (!font) return area;
    const String& text = box.getText();
    const size_t caret = std::min(box.getCaretIndex(), text.length());
    const String before = box.isTextMasked() ? String(caret, box.getMaskCodePoint())
                                             : text.substr(0, caret);
    // The box scrolls to keep the caret in view: past the edge, it is there.
    const float x = std::min(area.left() + font->getTextAdvance(before), area.right() - 1.0f);
    return Rectf(std::max(x, area.left()), area.top(), std::max(x, area.left()) + 1.0f,
                 area.bottom());
}

Rectf caretArea(MultiLineEditbox& box) {
    const Rectf outer = box.getUnclippedOuterRect().get();
    Rectf area = box.getTextRenderArea();
    area.offset(outer.getPosition());
    const Font* font = box.getFont();
    const MultiLineEditbox::LineList& lines = box.getFormattedLines();
    if (!font || lines.empty()) return area;
    const size_t caret = std::min(box.getCaretIndex(), box.getText().length());
    const size_t line = std::min(box.getLineNumberFromIndex(caret), lines.size() - 1);
    const MultiLineEditbox::LineInfo& info = lines[line];
    const size_t start = std::min(info.d_startIdx, caret);
    const float x = area.left() + font->getTextAdvance(box.getText().substr(start, caret - start)) -
                    box.getHorzScrollbar()->getScrollPosition();
    const float y = area.top() + static_cast<float>(line) * font->getLineSpacing() -
                    box.getVertScrollbar()->getScrollPosition();
    return Rectf(x, y, x + 1.0f, y + font->getLineSpacing());
}

// Where a click at `at` (screen pixels) puts the caret.
size_t caretIndexAt(Editbox& box, const Vector2f& at) {
    auto* look = dynamic_cast<EditboxWindowRenderer*>(box.getWindowRenderer());
    return look ? look->getTextIndexFromPosition(at) : box.getText().length();
}

size_t caretIndexAt(MultiLineEditbox& box, const Vector2f& at) {
    const Font* font = box.getFont();
    const MultiLineEditbox::LineList& lines = box.getFormattedLines();
    if (!font || lines.empty()) return box.getText().length();
    Rectf area = box.getTextRenderArea();
    area.offset(box.getUnclippedOuterRect().get().getPosition());
    const float y = at.d_y - area.top() + box.getVertScrollbar()->getScrollPosition();
    const float spacing = font->getLineSpacing();
    const size_t line = y <= 0.0f || spacing <= 0.0f
                            ? 0
                            : std::min(static_cast<size_t>(y / spacing), lines.size() - 1);
    const MultiLineEditbox::LineInfo& info = lines[line];
    const float x = at.d_x - area.left() + box.getHorzScrollbar()->getScrollPosition();
    const size_t inLine =
        x <= 0.0f ? 0 : font->getCharAtPixel(box.getText().substr(info.d_startIdx, info.d_length), x);
    size_t index = info.d_startIdx + std::min(inLine, info.d_length);
    // Past a line's end the caret goes before its line break.
    if (index > info.d_startIdx && box.getText()[index - 1] == '\n') --index;
    return index;
}

}  // namespace

OrlithInput::OrlithInput() : OrlithInput(nullptr) {}

OrlithInput::OrlithInput(GUIContext& context) : OrlithInput(&context) {}

OrlithInput::OrlithInput(GUIContext* context)
    : context_(context),
      pad_(std::make_unique<OrlithPadInput>(
          // A controller's presses are the keyboard's where they mean the
          // same (Return on a button, the arrows in a list), so both behave
          // alike.
          [this](int key) {
              const bool taken = pressKey(key);
              this->context().injectKeyUp(static_cast<Key::Scan>(key));
              return taken;
          },
          [this](Window* focused) { showFocus(focused); })) {}

OrlithInput::~OrlithInput() = default;

GUIContext& OrlithInput::context() const {
    return context_ ? *context_ : System::getSingleton().getDefaultGUIContext();
}

bool OrlithInput::isKeyHeldByGame(int key) const {
    return isKey(key) && gameKeys_[static_cast<size_t>(key)];
}

bool OrlithInput::isPadButtonHeldByGame(int pad, int button) const {
    return pad_->isButtonHeldByGame(pad, button);
}

Window* OrlithInput::navigationFocus() {
    return pad_->focus(context());
}

void OrlithInput::injectFrame() {
    injectFrame(olt::Timer_GetDelta());
}

void OrlithInput::injectFrame(float elapsed) {
    System& system = System::getSingleton();
    GUIContext& gui = context();
    unhandled_.clear();

    // A new window size reaches the fonts, the imagery and the renderer,
    // whose screen target tells the GUI context, before anything is placed.
    const int width = olt::System_GetState(olt::OLT_INT_SCREEN_WIDTH);
    const int height = olt::System_GetState(olt::OLT_INT_SCREEN_HEIGHT);
    const Sizef size(static_cast<float>(width), static_cast<float>(height));
    if (width > 0 && height > 0 && size != system.getRenderer()->getDisplaySize())
        system.notifyDisplaySizeChanged(size);

    system.injectTimePulse(elapsed);  // animations
    gui.injectTimePulse(elapsed);     // window updates, tooltips, the caret

    // One pointer on the screen: CEGUI draws its own only while the
    // system's is over the window, from the first frame on.
    if (!pointerKnown_) {
        pointerInside_ = olt::Input_IsMouseInside();
        pointerKnown_ = true;
        showPointer(true);
    }

    events_.clear();
    const int count = olt::Input_GetEventCount();
    for (int i = 0; i < count; ++i)
        if (const olt::oltEvent* e = olt::Input_GetEvent(i)) events_.push_back(e);
    // A frame without the pointer's events still tells CEGUI where it is
    // (the engine is asked for y first).
    if (std::none_of(events_.begin(), events_.end(),
                     [](const olt::oltEvent* e) { return isPointerEvent(*e); })) {
        const float y = olt::Input_GetMousePosY();
        const float x = olt::Input_GetMousePosX();
        gui.injectMousePosition(x, y);
    }
    for (size_t i = 0; i < events_.size(); ++i)
        forward(*events_[i], i + 1 < events_.size() ? events_[i + 1] : nullptr);
    pad_->pulse(gui, elapsed);  // held directions repeat, the right stick scrolls

    // The focus moved by other means (a handler, the game): the ring does
    // not stay behind. Where navigation has it is where it is: an edit box
    // reached but not entered, the combo box of an open list.
    if (focus_.shown() && focus_.shown() != pad_->focus(gui)) hideFocus();

    followCaret();
    shareSelection();
}

bool OrlithInput::pointerOverGui() const {
    GUIContext& gui = context();
    const Window* root = gui.getRootWindow();
    const Window* under = gui.getWindowContainingMouse();
    const Window* captured = gui.getInputCaptureWindow();
    return (under && under != root) || (captured && captured != root);
}

// CEGUI's pointer shows while the system's is over the window and not
// dragged beyond it (there the system's shows). Changed only when that
// changes, so a game may hide it for its own reasons.
void OrlithInput::showPointer(bool always) {
    const bool visible = pointerInside_ && !pointerBeyond_;
    if (always || visible != pointerShown_) context().getMouseCursor().setVisible(visible);
    pointerShown_ = visible;
}

void OrlithInput::forward(const olt::oltEvent& e, const olt::oltEvent* next) {
    GUIContext& gui = context();
    bool taken = false;
    if (isPointerEvent(e)) {
        const Sizef display = System::getSingleton().getRenderer()->getDisplaySize();
        pointerBeyond_ = e.x < 0 || e.y < 0 || e.x >= display.d_width || e.y >= display.d_height;
        showPointer(false);
    }
    switch (e.type) {
    case olt::OLT_EVENT_MOUSE_MOVE: {
        // Of a run of moves only the last counts; the pointer is where it is.
        if (next && next->type == olt::OLT_EVENT_MOUSE_MOVE) return;
        gui.injectMousePosition(e.x, e.y);
        // Over a window, or dragging what the GUI holds, the pointer is the GUI's.
        taken = pointerOverGui() ||
                std::find(guiButtons_.begin(), guiButtons_.end(), true) != guiButtons_.end();
        break;
    }
    case olt::OLT_EVENT_BUTTON_DOWN:
        if (!isButton(e.button)) return;
        gui.injectMousePosition(e.x, e.y);
        taken = pressButton(e);
        guiButtons_[static_cast<size_t>(e.button)] = taken;
        gameButtons_[static_cast<size_t>(e.button)] = !taken;
        break;
    case olt::OLT_EVENT_BUTTON_UP: {
        if (!isButton(e.button)) return;
        const auto b = static_cast<size_t>(e.button);
        gui.injectMousePosition(e.x, e.y);
        // CEGUI saw the press and counts held buttons among its modifiers:
        // it hears the release, also of a press the game took (which clicks
        // nothing, as it was pressed elsewhere).
        gui.injectMouseButtonUp(static_cast<MouseButton>(e.button));
        taken = !gameButtons_[b] && (guiButtons_[b] || pointerOverGui());
        guiButtons_[b] = gameButtons_[b] = false;
        break;
    }
    case olt::OLT_EVENT_WHEEL:
        gui.injectMousePosition(e.x, e.y);
        gui.injectMouseWheelChange(static_cast<float>(e.wheel) * wheelUnit);
        taken = pointerOverGui();
        break;
    case olt::OLT_EVENT_KEY_DOWN:
        if (!isKey(e.key)) return;
        // Alt (not AltGr) and Super combinations are shortcuts, the game's:
        // the key and the letter the system types with it never reach a box.
        taken = !isModifier(e.key) && comboHeld(e.mod) ? false : pressKey(e.key, e.mod);
        guiKeys_[static_cast<size_t>(e.key)] = taken;
        gameKeys_[static_cast<size_t>(e.key)] = !taken;
        textIsGames_ = !taken;
        break;
    case olt::OLT_EVENT_KEY_REPEAT: {
        if (!isKey(e.key)) return;
        const auto k = static_cast<size_t>(e.key);
        // A held key stays with whoever took its press, wherever the focus
        // went since: the game's repeats, and the text they type, never
        // reach a box clicked into meanwhile.
        if (gameKeys_[k]) {
            textIsGames_ = true;
            break;
        }
        textIsGames_ = false;
        for (int i = 0; i < e.repeats; ++i) taken = pressKey(e.key, e.mod);
        taken = taken || guiKeys_[k];
        break;
    }
    case olt::OLT_EVENT_KEY_UP: {
        if (!isKey(e.key)) return;
        const auto k = static_cast<size_t>(e.key);
        // CEGUI saw every press, so a modifier's release goes to it too, or
        // it would think the modifier still held.
        if (!gameKeys_[k] || isModifier(e.key)) gui.injectKeyUp(static_cast<Key::Scan>(e.key));
        taken = guiKeys_[k] && !gameKeys_[k];
        guiKeys_[k] = gameKeys_[k] = false;
        break;
    }
    case olt::OLT_EVENT_TEXT:
        // The text of a key the game holds (the system types it right after
        // the key's press or repeat) is the game's too.
        taken = !textIsGames_ && typeText(e.text);
        break;
    case olt::OLT_EVENT_MOUSE_LEFT:
        // Hover ends, and CEGUI's pointer goes with the system's.
        gui.injectMouseLeaves();
        pointerInside_ = false;
        showPointer(false);
        break;
    case olt::OLT_EVENT_MOUSE_ENTERED:
        pointerInside_ = true;
        showPointer(false);
        break;
    case olt::OLT_EVENT_PAD_BUTTON_DOWN:
    case olt::OLT_EVENT_PAD_BUTTON_UP:
    case olt::OLT_EVENT_PAD_AXIS:
    case olt::OLT_EVENT_PAD_REMOVED:
        taken = pad_->handle(gui, e) && e.type != olt::OLT_EVENT_PAD_REMOVED;
        break;
    default:
        break;  // focus, size and the input method's text are the game's
    }
    if (e.type != olt::OLT_EVENT_KEY_DOWN && e.type != olt::OLT_EVENT_KEY_REPEAT)
        textIsGames_ = false;
    restoreFocus();
    if (!taken) unhandled_.push_back(&e);
    // Event by event, as a selection made and remade in one frame is made
    // twice over two.
    shareSelection();
}

void OrlithInput::showFocus(Window* focused) {
    focus_.show(focused);
}

void OrlithInput::hideFocus() {
    focus_.hide();
}

bool OrlithInput::heldNow(int key) const {
    return isKey(key) && (guiKeys_[static_cast<size_t>(key)] || gameKeys_[static_cast<size_t>(key)]);
}

bool OrlithInput::comboHeld(int mod) const {
    return (mod & (olt::OLT_MOD_LALT | olt::OLT_MOD_GUI)) != 0 || heldNow(olt::OLT_KEY_LALT) ||
           heldNow(olt::OLT_KEY_LGUI) || heldNow(olt::OLT_KEY_RGUI);
}

namespace {

// The frame window whose title bar or frame this is, or null.
FrameWindow* frameOf(Window* w) {
    if (auto* frame = dynamic_cast<FrameWindow*>(w)) return frame;
    if (w && w->isAutoWindow() && dynamic_cast<Titlebar*>(w))
        return dynamic_cast<FrameWindow*>(w->getParent());
    return nullptr;
}

template <typename Box>
void remember(const Box& box, size_t& caret, size_t& start, size_t& end) {
    caret = box.getCaretIndex();
    start = box.getSelectionStartIndex();
    end = box.getSelectionEndIndex();
}

template <typename Box>
void giveBack(Box& box, size_t caret, size_t start, size_t end) {
    box.setCaretIndex(caret);
    box.setSelection(start, end);
}

}  // namespace

void OrlithInput::keepFocus(Window& box) {
    if (kept_.box) kept_.gone->disconnect();
    kept_.box = &box;
    if (auto* one = dynamic_cast<Editbox*>(&box))
        remember(*one, kept_.caret, kept_.selectionStart, kept_.selectionEnd);
    else if (auto* lines = dynamic_cast<MultiLineEditbox*>(&box))
        remember(*lines, kept_.caret, kept_.selectionStart, kept_.selectionEnd);
    // Dropped, not disconnected, while the box's own event fires.
    kept_.gone = box.subscribeEvent(Window::EventDestructionStarted, [this](const EventArgs&) {
        kept_.box = nullptr;
        return false;
    });
}

// Activating a window ends any drag, so the box waits until the title bar
// or the frame has let go of the pointer; it is given back only if nothing
// else took the keyboard meanwhile.
void OrlithInput::restoreFocus() {
    if (!kept_.box) return;
    GUIContext& gui = context();
    if (gui.getInputCaptureWindow()) return;
    Window* box = kept_.box;
    kept_.box = nullptr;
    kept_.gone->disconnect();
    kept_.gone = Event::Connection();
    Window* target = OrlithFocusNavigator::keyboardTarget(gui);
    if (target == box || !box->isEffectiveVisible() || box->isEffectiveDisabled()) return;
    FrameWindow* frame = frameOf(target);
    if (!frame || !box->isAncestor(frame)) return;
    box->activate();
    if (auto* one = dynamic_cast<Editbox*>(box))
        giveBack(*one, kept_.caret, kept_.selectionStart, kept_.selectionEnd);
    else if (auto* lines = dynamic_cast<MultiLineEditbox*>(box))
        giveBack(*lines, kept_.caret, kept_.selectionStart, kept_.selectionEnd);
}

bool OrlithInput::pressButton(const olt::oltEvent& e) {
    GUIContext& gui = context();
    hideFocus();
    Window* root = gui.getRootWindow();
    Window* under = gui.getWindowContainingMouse();
    const bool over = pointerOverGui();
    // A desktop text field keeps the keyboard while its window is dragged
    // by the title bar or clicked on its frame.
    Window* typing = activeEditbox(gui);
    if (!typing) typing = activeMultiLineEditbox(gui);
    FrameWindow* frame = e.button == 0 ? frameOf(under) : nullptr;
    if (typing && frame && typing->isAncestor(frame)) keepFocus(*typing);
    gui.injectMouseButtonDown(static_cast<MouseButton>(e.button));
    if (e.button == 0 && root && under == root && !gui.getInputCaptureWindow()) {
        // The root's empty area is the game's: a click there takes the
        // keyboard from whatever had it, so an edit box shows its hint again.
        Window* target = OrlithFocusNavigator::keyboardTarget(gui);
        if (target && target != root) target->deactivate();
    }
    auto* box = dynamic_cast<Editbox*>(under);
    auto* lines = dynamic_cast<MultiLineEditbox*>(under);
    if (e.button == 2 && (box || lines)) {
        // X11's middle click: the primary selection goes in where it was
        // clicked, through the box's own paste.
        const Vector2f at(e.x, e.y);
        under->activate();
        const size_t caret = box ? caretIndexAt(*box, at) : caretIndexAt(*lines, at);
        if (box) {
            box->setCaretIndex(caret);
            box->setSelection(caret, caret);
        } else {
            lines->setCaretIndex(caret);
            lines->setSelection(caret, caret);
        }
        pasteText(*under, PasteSource(olt::Clipboard_GetPrimaryText()));
        return true;
    }
    return over;
}

// A key going down or repeating. True when the GUI took it.
bool OrlithInput::pressKey(int key, int mod) {
    GUIContext& gui = context();
    // The modifiers pressed, and those the system reports with the key
    // (on-screen keyboards send Ctrl that way alone).
    const SystemKeys& held = gui.getSystemKeys();
    const bool alt =
        held.isPressed(SystemKeys::Alt) || (mod & (olt::OLT_MOD_LALT | olt::OLT_MOD_RALT)) != 0;
    const bool ctrl = !alt && (held.isPressed(SystemKeys::Control) || (mod & olt::OLT_MOD_CTRL));
    const bool shift = !alt && (held.isPressed(SystemKeys::Shift) || (mod & olt::OLT_MOD_SHIFT));
    Editbox* box = activeEditbox(gui);
    MultiLineEditbox* lines = activeMultiLineEditbox(gui);
    const bool typing = box || lines;

    // The clipboard shortcuts replace the key, so Shift+Delete does not also delete.
    if ((ctrl && key == olt::OLT_KEY_C) || (ctrl && !shift && key == olt::OLT_KEY_INSERT))
        return gui.injectCopyRequest() || typing;
    if ((ctrl && key == olt::OLT_KEY_X) || (shift && !ctrl && key == olt::OLT_KEY_DELETE))
        return gui.injectCutRequest() || typing;
    if ((ctrl && key == olt::OLT_KEY_V) || (shift && !ctrl && key == olt::OLT_KEY_INSERT))
        return paste(gui) || typing;
    if (ctrl && !shift && key == olt::OLT_KEY_A && typing) {
        if (box) selectAll(*box);
        if (lines) selectAll(*lines);
        return true;
    }
    if (ctrl && (key == olt::OLT_KEY_BACKSPACE || key == olt::OLT_KEY_DELETE)) {
        if (box) selectWord(*box, key == olt::OLT_KEY_BACKSPACE);
        if (lines) selectWord(*lines, key == olt::OLT_KEY_BACKSPACE);
    }

    Window* const before = OrlithFocusNavigator::keyboardTarget(gui);
    const bool handled = gui.injectKeyDown(static_cast<Key::Scan>(key));
    Window* const target = OrlithFocusNavigator::keyboardTarget(gui);
    // An edit box takes Tab as the end of its input; the focus then moves
    // on, unless a handler of that has moved it already.
    if (key == olt::OLT_KEY_TAB && !ctrl && !alt && target == before && moveFocus(gui, !shift)) {
        showFocus(OrlithFocusNavigator::keyboardTarget(gui));
        return true;
    }
    if (handled) return true;
    // What CEGUI left: the keys its widgets do not know.
    if (answerDropList(target, key) || stepList(target, key)) return true;
    if (key == olt::OLT_KEY_ESCAPE && typing) {
        target->deactivate();
        return true;
    }
    if ((key == olt::OLT_KEY_RETURN || key == olt::OLT_KEY_KP_ENTER || key == olt::OLT_KEY_SPACE) &&
        !typing && pressFocusedButton(target))
        return true;
    return typing;  // an edit box takes every key, also those it ignores
}

bool OrlithInput::typeText(const char* text) {
    GUIContext& gui = context();
    // Typed control characters have no place in a single-line box either.
    const bool oneLineBox = activeEditbox(gui) != nullptr;
    bool taken = activeEditbox(gui) || activeMultiLineEditbox(gui);
    char32_t codePoint = 0;
    while (const std::size_t length = decodeUtf8(text, codePoint)) {
        text += length;
        if (codePoint == 0) continue;
        const auto c = static_cast<String::value_type>(codePoint);
        if (oneLineBox && (isControl(c) || isLineBreakOrTab(c))) continue;
        taken = gui.injectChar(c) || taken;
    }
    return taken;
}

// An input method opens its candidates beside the caret being typed at.
void OrlithInput::followCaret() {
    GUIContext& gui = context();
    Rectf caret;
    if (Editbox* box = activeEditbox(gui))
        caret = caretArea(*box);
    else if (MultiLineEditbox* lines = activeMultiLineEditbox(gui))
        caret = caretArea(*lines);
    else
        return;
    const int left = wholePixels(caret.left()), top = wholePixels(caret.top());
    const int right = wholePixels(caret.right()), bottom = wholePixels(caret.bottom());
    olt::Input_SetTextInputRect(left, top, right > left ? right - left : 0,
                                bottom > top ? bottom - top : 0);
}

// What the player selects in an edit box becomes the primary selection, as
// in every X11 program; a masked box's text never leaves it.
void OrlithInput::shareSelection() {
    GUIContext& gui = context();
    String selected;
    if (Editbox* box = activeEditbox(gui)) {
        if (box->isTextMasked()) return;
        selected = box->getText().substr(box->getSelectionStartIndex(), box->getSelectionLength());
    } else if (MultiLineEditbox* lines = activeMultiLineEditbox(gui)) {
        selected =
            lines->getText().substr(lines->getSelectionStartIndex(), lines->getSelectionLength());
    }
    // Forgotten when nothing is selected: the same text selected again may
    // follow another program's selection, and takes the primary back.
    if (selected.empty()) sharedSelection_.clear();
    if (selected.empty() || selected == sharedSelection_) return;
    sharedSelection_ = selected;
    olt::Clipboard_SetPrimaryText(selected.c_str());
}

}  // namespace CEGUI
