// KeyTable.cpp - the key code table. Both sides are positions on a PC
// keyboard, so the table follows the key's place, not its label.
#include "KeyTable.h"

namespace olt {

// Translates one SDL key position into the engine's own key code through a single switch. Nothing
// is stored and no state is read, so the same scancode gives the same code on any call and in any
// order. Every case returns at once, so the order of the cases has no effect and nothing falls
// through. SDL scancodes name a place on the keyboard, not the letter the active layout types
// there, and the result keeps that meaning. A position without a case of its own ends in the
// default and becomes OLT_KEY_NONE.
OLT_KEY KeyTable::codeOf(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return OLT_KEY_ESCAPE;
    // The number row goes by place as well: on a French layout this key types & without Shift, and
    // it still gives OLT_KEY_1.
    case SDL_SCANCODE_1: return OLT_KEY_1;
    case SDL_SCANCODE_2: return OLT_KEY_2;
    case SDL_SCANCODE_3: return OLT_KEY_3;
    case SDL_SCANCODE_4: return OLT_KEY_4;
    case SDL_SCANCODE_5: return OLT_KEY_5;
    case SDL_SCANCODE_6: return OLT_KEY_6;
    case SDL_SCANCODE_7: return OLT_KEY_7;
    case SDL_SCANCODE_8: return OLT_KEY_8;
    case SDL_SCANCODE_9: return OLT_KEY_9;
    case SDL_SCANCODE_0: return OLT_KEY_0;
    case SDL_SCANCODE_MINUS: return OLT_KEY_MINUS;
    case SDL_SCANCODE_EQUALS: return OLT_KEY_EQUALS;
    case SDL_SCANCODE_BACKSPACE: return OLT_KEY_BACKSPACE;
    case SDL_SCANCODE_TAB: return OLT_KEY_TAB;
    // On an AZERTY keyboard the key labelled A sits here, so SDL reports SDL_SCANCODE_Q and the
    // result is OLT_KEY_Q. Typed letters must therefore come from text input, not from these
    // codes.
    case SDL_SCANCODE_Q: return OLT_KEY_Q;
    case SDL_SCANCODE_W: return OLT_KEY_W;
    case SDL_SCANCODE_E: return OLT_KEY_E;
    case SDL_SCANCODE_R: return OLT_KEY_R;
    case SDL_SCANCODE_T: return OLT_KEY_T;
    case SDL_SCANCODE_Y: return OLT_KEY_Y;
    case SDL_SCANCODE_U: return OLT_KEY_U;
    case SDL_SCANCODE_I: return OLT_KEY_I;
    case SDL_SCANCODE_O: return OLT_KEY_O;
    case SDL_SCANCODE_P: return OLT_KEY_P;
    case SDL_SCANCODE_LEFTBRACKET: return OLT_KEY_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return OLT_KEY_RIGHTBRACKET;
    // The main Enter key only. The keypad's Enter has its own case, so code that accepts either
    // must test OLT_KEY_RETURN and OLT_KEY_KP_ENTER.
    case SDL_SCANCODE_RETURN: return OLT_KEY_RETURN;
    // Left and right modifiers keep separate codes throughout the table; a check for Ctrl, Shift
    // or Alt on either side needs both.
    case SDL_SCANCODE_LCTRL: return OLT_KEY_LCTRL;
    case SDL_SCANCODE_A: return OLT_KEY_A;
    case SDL_SCANCODE_S: return OLT_KEY_S;
    case SDL_SCANCODE_D: return OLT_KEY_D;
    case SDL_SCANCODE_F: return OLT_KEY_F;
    case SDL_SCANCODE_G: return OLT_KEY_G;
    case SDL_SCANCODE_H: return OLT_KEY_H;
    case SDL_SCANCODE_J: return OLT_KEY_J;
    case SDL_SCANCODE_K: return OLT_KEY_K;
    case SDL_SCANCODE_L: return OLT_KEY_L;
    case SDL_SCANCODE_SEMICOLON: return OLT_KEY_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return OLT_KEY_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return OLT_KEY_GRAVE;
    case SDL_SCANCODE_LSHIFT: return OLT_KEY_LSHIFT;
    case SDL_SCANCODE_BACKSLASH: return OLT_KEY_BACKSLASH;
    // The one place where two scancodes share a code, so the table cannot be reversed exactly:
    // OLT_KEY_BACKSLASH may have come from either.
    case SDL_SCANCODE_NONUSHASH: return OLT_KEY_BACKSLASH;  // same place on ISO keyboards
    case SDL_SCANCODE_Z: return OLT_KEY_Z;
    case SDL_SCANCODE_X: return OLT_KEY_X;
    case SDL_SCANCODE_C: return OLT_KEY_C;
    case SDL_SCANCODE_V: return OLT_KEY_V;
    case SDL_SCANCODE_B: return OLT_KEY_B;
    case SDL_SCANCODE_N: return OLT_KEY_N;
    case SDL_SCANCODE_M: return OLT_KEY_M;
    case SDL_SCANCODE_COMMA: return OLT_KEY_COMMA;
    case SDL_SCANCODE_PERIOD: return OLT_KEY_PERIOD;
    case SDL_SCANCODE_SLASH: return OLT_KEY_SLASH;
    case SDL_SCANCODE_RSHIFT: return OLT_KEY_RSHIFT;
    case SDL_SCANCODE_KP_MULTIPLY: return OLT_KEY_KP_MULTIPLY;
    case SDL_SCANCODE_LALT: return OLT_KEY_LALT;
    case SDL_SCANCODE_SPACE: return OLT_KEY_SPACE;
    case SDL_SCANCODE_CAPSLOCK: return OLT_KEY_CAPSLOCK;
    case SDL_SCANCODE_F1: return OLT_KEY_F1;
    case SDL_SCANCODE_F2: return OLT_KEY_F2;
    case SDL_SCANCODE_F3: return OLT_KEY_F3;
    case SDL_SCANCODE_F4: return OLT_KEY_F4;
    case SDL_SCANCODE_F5: return OLT_KEY_F5;
    case SDL_SCANCODE_F6: return OLT_KEY_F6;
    case SDL_SCANCODE_F7: return OLT_KEY_F7;
    case SDL_SCANCODE_F8: return OLT_KEY_F8;
    case SDL_SCANCODE_F9: return OLT_KEY_F9;
    case SDL_SCANCODE_F10: return OLT_KEY_F10;
    // SDL's name covers two keyboards: this place is Num Lock on a PC and Clear on a Mac.
    case SDL_SCANCODE_NUMLOCKCLEAR: return OLT_KEY_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return OLT_KEY_SCROLLLOCK;
    // Keypad keys stay keypad keys whatever Num Lock says: this one gives OLT_KEY_KP_7 even when
    // it acts as Home, and the separate Home key has its own case.
    case SDL_SCANCODE_KP_7: return OLT_KEY_KP_7;
    case SDL_SCANCODE_KP_8: return OLT_KEY_KP_8;
    case SDL_SCANCODE_KP_9: return OLT_KEY_KP_9;
    case SDL_SCANCODE_KP_MINUS: return OLT_KEY_KP_MINUS;
    case SDL_SCANCODE_KP_4: return OLT_KEY_KP_4;
    case SDL_SCANCODE_KP_5: return OLT_KEY_KP_5;
    case SDL_SCANCODE_KP_6: return OLT_KEY_KP_6;
    case SDL_SCANCODE_KP_PLUS: return OLT_KEY_KP_PLUS;
    case SDL_SCANCODE_KP_1: return OLT_KEY_KP_1;
    case SDL_SCANCODE_KP_2: return OLT_KEY_KP_2;
    case SDL_SCANCODE_KP_3: return OLT_KEY_KP_3;
    case SDL_SCANCODE_KP_0: return OLT_KEY_KP_0;
    case SDL_SCANCODE_KP_PERIOD: return OLT_KEY_KP_PERIOD;
    // The extra key beside the left Shift; it does not share the code of the other backslash key.
    case SDL_SCANCODE_NONUSBACKSLASH: return OLT_KEY_NONUSBACKSLASH;  // < > | on ISO keyboards
    case SDL_SCANCODE_F11: return OLT_KEY_F11;
    case SDL_SCANCODE_F12: return OLT_KEY_F12;
    case SDL_SCANCODE_F13: return OLT_KEY_F13;
    case SDL_SCANCODE_F14: return OLT_KEY_F14;
    // The function keys end here: SDL also has F16 to F24, which take the default.
    case SDL_SCANCODE_F15: return OLT_KEY_F15;
    case SDL_SCANCODE_INTERNATIONAL2: return OLT_KEY_KANA;  // Kana
    // Japanese keyboards have a key with this same scancode, so it gives OLT_KEY_ABNT_C1 there
    // too.
    case SDL_SCANCODE_INTERNATIONAL1: return OLT_KEY_ABNT_C1;  // ABNT C1, / ? on Brazilian keyboards
    case SDL_SCANCODE_INTERNATIONAL4: return OLT_KEY_CONVERT;  // Convert
    case SDL_SCANCODE_INTERNATIONAL5: return OLT_KEY_NOCONVERT;  // NoConvert
    case SDL_SCANCODE_INTERNATIONAL3: return OLT_KEY_YEN;  // Yen
    case SDL_SCANCODE_KP_COMMA: return OLT_KEY_KP_COMMA;
    case SDL_SCANCODE_KP_EQUALS: return OLT_KEY_KP_EQUALS;
    case SDL_SCANCODE_AUDIOPREV: return OLT_KEY_AUDIOPREV;
    case SDL_SCANCODE_AUDIONEXT: return OLT_KEY_AUDIONEXT;
    case SDL_SCANCODE_KP_ENTER: return OLT_KEY_KP_ENTER;
    case SDL_SCANCODE_RCTRL: return OLT_KEY_RCTRL;
    case SDL_SCANCODE_MUTE: return OLT_KEY_MUTE;
    case SDL_SCANCODE_CALCULATOR: return OLT_KEY_CALCULATOR;
    case SDL_SCANCODE_AUDIOPLAY: return OLT_KEY_AUDIOPLAY;
    case SDL_SCANCODE_AUDIOSTOP: return OLT_KEY_AUDIOSTOP;
    case SDL_SCANCODE_VOLUMEDOWN: return OLT_KEY_VOLUMEDOWN;
    case SDL_SCANCODE_VOLUMEUP: return OLT_KEY_VOLUMEUP;
    // The browser's home button, kept apart from the Home key that moves a cursor, which gives
    // OLT_KEY_HOME.
    case SDL_SCANCODE_AC_HOME: return OLT_KEY_WWW_HOME;
    case SDL_SCANCODE_KP_DIVIDE: return OLT_KEY_KP_DIVIDE;
    case SDL_SCANCODE_PRINTSCREEN: return OLT_KEY_PRINTSCREEN;  // SysRq
    case SDL_SCANCODE_RALT: return OLT_KEY_RALT;
    case SDL_SCANCODE_PAUSE: return OLT_KEY_PAUSE;
    case SDL_SCANCODE_HOME: return OLT_KEY_HOME;
    case SDL_SCANCODE_UP: return OLT_KEY_UP;
    case SDL_SCANCODE_PAGEUP: return OLT_KEY_PAGEUP;
    case SDL_SCANCODE_LEFT: return OLT_KEY_LEFT;
    case SDL_SCANCODE_RIGHT: return OLT_KEY_RIGHT;
    case SDL_SCANCODE_END: return OLT_KEY_END;
    case SDL_SCANCODE_DOWN: return OLT_KEY_DOWN;
    case SDL_SCANCODE_PAGEDOWN: return OLT_KEY_PAGEDOWN;
    case SDL_SCANCODE_INSERT: return OLT_KEY_INSERT;
    case SDL_SCANCODE_DELETE: return OLT_KEY_DELETE;
    // The Windows or Command key, again with one code for each side.
    case SDL_SCANCODE_LGUI: return OLT_KEY_LGUI;
    case SDL_SCANCODE_RGUI: return OLT_KEY_RGUI;
    case SDL_SCANCODE_APPLICATION: return OLT_KEY_APPLICATION;
    case SDL_SCANCODE_POWER: return OLT_KEY_POWER;
    case SDL_SCANCODE_SLEEP: return OLT_KEY_SLEEP;
    case SDL_SCANCODE_AC_SEARCH: return OLT_KEY_WWW_SEARCH;
    case SDL_SCANCODE_AC_BOOKMARKS: return OLT_KEY_WWW_BOOKMARKS;
    case SDL_SCANCODE_AC_REFRESH: return OLT_KEY_WWW_REFRESH;
    case SDL_SCANCODE_AC_STOP: return OLT_KEY_WWW_STOP;
    case SDL_SCANCODE_AC_FORWARD: return OLT_KEY_WWW_FORWARD;
    case SDL_SCANCODE_AC_BACK: return OLT_KEY_WWW_BACK;
    case SDL_SCANCODE_COMPUTER: return OLT_KEY_COMPUTER;
    case SDL_SCANCODE_MAIL: return OLT_KEY_MAIL;
    case SDL_SCANCODE_MEDIASELECT: return OLT_KEY_MEDIASELECT;
    // Needed because SDL can report positions that the table does not list, SDL_SCANCODE_UNKNOWN
    // and SDL_SCANCODE_F16 among them. Callers should test for OLT_KEY_NONE before treating the
    // result as a real key.
    default: return OLT_KEY_NONE;
    }
}

}  // namespace olt
