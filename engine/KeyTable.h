// KeyTable.h - SDL scancodes to the engine's key codes (OLT_KEY in olt.h).
#ifndef ORLITH_KEY_TABLE_H
#define ORLITH_KEY_TABLE_H

#include "olt.h"

#include <SDL_scancode.h>

namespace olt {

class KeyTable {
public:
    // OLT_KEY_NONE for keys without a code.
    static OLT_KEY codeOf(SDL_Scancode scancode);
};

}  // namespace olt

#endif
