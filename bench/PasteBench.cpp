// PasteBench.cpp - what a paste costs a frame: the input bridge's frame
// (OrlithInput::injectFrame) timed on the real engine, headless, with
// Ctrl+V and a middle click into a chat box of 200 characters (the demo's),
// for clipboards of 20 bytes, 1 MB and 8 MB. Each paste is played several
// times; the median frame is printed with what it costs beyond a small
// paste's, against a frame at 60 frames a second (16.7 ms).
#include "TaharezGui.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Paste {
    const char* way;
    bool middleClick;
    std::size_t bytes;
    std::vector<double> ms;  // the paste frames' times
};

const int rounds = 7;        // each paste played this often
const int framesApart = 4;   // a paste every 4th frame
std::vector<Paste> pastes;
std::string text;            // what the next paste reads
CEGUI::Editbox* box = nullptr;
CEGUI::OrlithInput* input = nullptr;
int frameNumber = 0;

// The paste in frame n, or null.
Paste* pasteIn(int n) {
    if (n < framesApart || n % framesApart != 0) return nullptr;
    const std::size_t i = static_cast<std::size_t>(n / framesApart - 1);
    return i < pastes.size() * rounds ? &pastes[i % pastes.size()] : nullptr;
}

bool frame() {
    ++frameNumber;
    // The frame before a paste: the box emptied, the clipboard filled.
    if (Paste* next = pasteIn(frameNumber + 1)) {
        box->setText("");
        text.assign(next->bytes, 'x');
        if (next->middleClick) olt::Clipboard_SetPrimaryText(text.c_str());
        else olt::Clipboard_SetText(text.c_str());
    }
    olt::Graph_BeginScene(nullptr);
    const auto start = std::chrono::steady_clock::now();
    input->injectFrame();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (Paste* now = pasteIn(frameNumber)) {
        now->ms.push_back(took.count());
        const std::size_t expected = std::min<std::size_t>(now->bytes, 200);
        if (box->getText().length() != expected)
            std::fprintf(stderr, "paste-bench: the box holds %zu characters, not %zu\n",
                         static_cast<std::size_t>(box->getText().length()), expected);
    }
    CEGUI::System::getSingleton().renderAllGUIContexts();
    olt::Graph_EndScene();
    return pasteIn(frameNumber + 1) == nullptr && frameNumber > framesApart * 2 &&
           frameNumber >= static_cast<int>(pastes.size()) * rounds * framesApart;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main() {
    for (const bool middle : {false, true})
        for (const std::size_t bytes : {std::size_t{20}, std::size_t{1} << 20, std::size_t{8} << 20})
            pastes.push_back({middle ? "middle click" : "Ctrl+V", middle, bytes, {}});

    // The clicks and keys, as a script: the box is at (50, 50)-(450, 82).
    char script[] = "/tmp/orlith-paste-bench-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0) return 1;
    close(fd);
    {
        std::ofstream out(script);
        for (int n = framesApart; const Paste* paste = pasteIn(n); n += framesApart) {
            out << "frame " << n << "\nmove 400 66\n";
            if (paste->middleClick)
                out << "down middle\nup middle\n";
            else
                out << "keydown 0x1D\nkeydown 0x2F\nkeyup 0x2F\nkeyup 0x1D\n";
        }
    }
    setenv("ORLITH_INPUT", script, 1);
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);

    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_INT_FRAME_RATE, 0);
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    bool ok = olt::System_Initiate();
    if (ok) {
        CEGUI::Window* root = &startTaharezGui();
        box = static_cast<CEGUI::Editbox*>(root->createChild("TaharezLook/Editbox"));
        box->setArea(CEGUI::URect({0, 50}, {0, 50}, {0, 450}, {0, 82}));
        box->setMaxTextLength(200);
        box->activate();
        CEGUI::OrlithInput bridge;
        input = &bridge;
        ok = olt::System_Start();
        input = nullptr;
        CEGUI::OrlithRenderer::destroySystem();
    }
    olt::Engine_Release();
    std::remove(script);
    if (!ok) return 1;

    std::printf("%-13s %10s %12s %14s\n", "paste", "clipboard", "frame (ms)", "beyond small");
    for (const Paste& p : pastes) {
        const Paste& small = pastes[p.middleClick ? 3 : 0];
        std::printf("%-13s %10zu %12.3f %14.3f\n", p.way, p.bytes, median(p.ms),
                    median(p.ms) - median(small.ms));
    }
    std::printf("(the median of %d pastes each; a frame at 60 frames a second is 16.7 ms)\n",
                rounds);
    return 0;
}
