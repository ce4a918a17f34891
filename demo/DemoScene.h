// DemoScene.h - builds the demo's GUI: the TaharezLook skin, a background
// picture, the window layout and the sample rows of its combo box and
// server list.
#ifndef ORLITH_DEMO_SCENE_H
#define ORLITH_DEMO_SCENE_H

// Needs the CEGUI system and the resource directories. Throws CEGUI's
// exceptions for a missing or broken data file or a layout that lacks the
// combo box or the list; the windows made until then stay in place.
void createDemoScene();

#endif
