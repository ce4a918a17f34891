// InputScriptFuzzer.cpp - any bytes as an input script: the parser ends,
// refuses or accepts, and what it accepts replays without fault.
#include "Input.h"
#include "InputScript.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The parser's one-line messages would drown the fuzzer's own output;
    // sanitizer reports are written to the descriptor and still show.
    if (std::FILE* quiet = std::fopen("/dev/null", "w")) stderr = quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    olt::InputScript script;
    if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.input"))
        return 0;
    olt::Input input;
    std::uint64_t last = 0;
    for (const olt::InputScript::Event& e : script.events()) last = e.frame;
    // Replays every frame that holds an event, and the one after.
    for (const olt::InputScript::Event& e : script.events()) {
        input.beginFrame();
        script.play(e.frame, input);
    }
    input.beginFrame();
    script.play(last + 1, input);
    return 0;
}
