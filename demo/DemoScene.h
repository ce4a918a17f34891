// DemoScene.h - builds the demo's GUI: the TaharezLook skin, a background
// picture, the window layout and the sample rows of its combo box and
// server list; and makes what else the layout has answer: close buttons
// close their windows (a button brings them back), the chat sends what is
// typed, the chat box hints while empty.
#ifndef ORLITH_DEMO_SCENE_H
#define ORLITH_DEMO_SCENE_H

#include <CEGUI/String.h>

// Needs the CEGUI system and the resource directories. Throws CEGUI's
// exceptions for a missing or broken data file, a layout that lacks the
// combo box or the list, or a window of the wrong class; the windows made
// until then stay in place. The other windows are optional.
void createDemoScene();

// The chat line the player's message becomes: the player's name in the
// player's colour, then the text with CEGUI's markup escaped, so what is
// typed shows as typed.
CEGUI::String chatLine(const CEGUI::String& message);

#endif
