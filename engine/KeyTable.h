// KeyTable.h - SDL scancodes to the engine's key codes, which are the
// DirectInput-style scan codes CEGUI expects (Escape 0x01, One 0x02 ...).
#ifndef ORLITH_KEY_TABLE_H
#define ORLITH_KEY_TABLE_H

#include <SDL_scancode.h>

namespace olt {

class KeyTable {
public:
    // 0 for keys without a code.
    static int codeOf(SDL_Scancode scancode);
};

}  // namespace olt

#endif
