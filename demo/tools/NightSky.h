// NightSky.h - paints the demo's background: a night sky over rolling hills.
#ifndef ORLITH_DEMO_TOOLS_NIGHT_SKY_H
#define ORLITH_DEMO_TOOLS_NIGHT_SKY_H

#include "TgaWriter.h"

#include <vector>

// width * height pixels, row by row from the top. The same size always gives
// the same picture.
std::vector<Rgb> paintNightSky(int width, int height);

#endif
