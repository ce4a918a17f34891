// ScreenshotWriter.h - the window's last frame as a PNG file, for
// ORLITH_SCREENSHOT.
#ifndef ORLITH_SCREENSHOT_WRITER_H
#define ORLITH_SCREENSHOT_WRITER_H

#include <cstdint>
#include <vector>

namespace olt {

// Pixels ARGB, top row first. Says on stdout where it wrote, or why it
// could not in one line on stderr and gives false.
bool writeScreenshot(const char* path, const std::vector<std::uint32_t>& pixels, int width,
                     int height);

}  // namespace olt

#endif
