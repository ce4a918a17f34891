// Settings.cpp - reading and checking the ORLITH_* variables.
#include "Settings.h"

#include "Printable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace olt {

namespace {

// The readers below rely on a non-null result having at least one character: an empty ORLITH_FPS
// could otherwise parse as 0, which its range accepts.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// `word`, when given, is the one other value the setting takes.
bool readCount(const char* name, long min, long max, int& out, const char* word = nullptr) {
    const char* value = variable(name);
    // Unset is a success that leaves `out` alone, so the default put there beforehand stands;
    // false is kept for a bad value.
    if (value == nullptr) {
        return true;
    }
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an older error
    // would refuse a good number.
    errno = 0;
    const long v = std::strtol(value, &end, 10);
    // Trailing text as in "60fps" leaves `end` on the 'f' and is refused. The callers' upper
    // bounds all fit an int, which makes the cast below lossless.
    if (errno != 0 || *end != '\0' || v < min || v > max) {
        std::fprintf(stderr, "orlith: %s must be a whole number from %ld to %ld%s%s%s, not '%s'\n",
                     name, min, max, word != nullptr ? " or '" : "", word != nullptr ? word : "",
                     word != nullptr ? "'" : "", printable(value).c_str());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// 'on' or 'off'; left empty when unset.
bool readSwitch(const char* name, std::optional<bool>& out) {
    const char* value = variable(name);
    if (value == nullptr) {
        return true;
    }
    if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) {
        std::fprintf(stderr, "orlith: %s must be 'on' or 'off', not '%s'\n", name, printable(value).c_str());
        return false;
    }
    // Only the two words get this far, and their second letters differ.
    out = value[1] == 'n';
    return true;
}

}  // namespace

// Starts from the defaults, so nothing survives from an earlier call. It stops at the first bad
// value, with the settings read before it already stored.
bool Settings::readEnvironment() {
    *this = Settings{};
    if (!readCount("ORLITH_FRAMES", 1, 1000000000, frames) ||
        !readCount("ORLITH_FPS", 0, 10000, fps)) {
        return false;
    }
    if (!readCount("ORLITH_IMAGE_PIXELS", 1, 0x7FFFFFFF, budgets.imagePixels) ||
        !readCount("ORLITH_TEXTURE_MEMORY_MB", 1, 1 << 20, budgets.textureMemoryMb) ||
        !readCount("ORLITH_DATA_FILE_MB", 1, 4095, budgets.dataFileMb) ||
        !readCount("ORLITH_JPEG_SCANS", 1, 1000000, budgets.jpegScans)) {
        return false;
    }
    if (const char* shot = variable("ORLITH_SCREENSHOT")) {
        screenshot = shot;
    }
    if (const char* script = variable("ORLITH_INPUT")) {
        inputScript = script;
    }
    // "wall" has to be caught before readCount, which knows the word only for its message and
    // would refuse it as a number.
    if (const char* step = variable("ORLITH_STEP"); step != nullptr && std::strcmp(step, "wall") == 0) {
        wallClock = true;
    } else if (!readCount("ORLITH_STEP", 1, 10000, stepRate, "wall")) {
        return false;
    }
    std::optional<bool> copies, split, window;
    if (!readSwitch("ORLITH_TARGET_COPIES", copies) || !readSwitch("ORLITH_TILE_SPLIT", split) ||
        !readSwitch("ORLITH_WINDOW_COPY", window)) {
        return false;
    }
    // Unset keeps Auto, which neither word can select.
    if (copies) {
        targetCopies = *copies ? TargetCopies::On : TargetCopies::Off;
    }
    tileSplit = split.value_or(tileSplit);
    windowCopy = window.value_or(windowCopy);
    return true;
}

float Settings::fixedStep() const {
    if (wallClock) {
        return 0.0f;
    }
    // ORLITH_STEP=50 gives 0.02 s, with or without a script; a script alone gives 1/60 s.
    if (stepRate > 0) {
        return 1.0f / static_cast<float>(stepRate);
    }
    return inputScript.empty() ? 0.0f : 1.0f / static_cast<float>(kScriptedStepRate);
}

void Settings::overrideBudgets(Budgets& out) const {
    // 0 can mean "not given" because readEnvironment accepts no budget below 1.
    const auto take = [](int given, int& budget) {
        if (given > 0) {
            budget = given;
        }
    };
    take(budgets.imagePixels, out.imagePixels);
    take(budgets.textureMemoryMb, out.textureMemoryMb);
    take(budgets.dataFileMb, out.dataFileMb);
    take(budgets.jpegScans, out.jpegScans);
}

}  // namespace olt
