// ReferenceMain.cpp - orlith-reference: renders the demo scene through CEGUI's
// own OpenGL3 renderer and writes the last frame as a PNG, the picture the
// Orlith renderer is compared against. It needs a GLX display (CEGUI's GL3
// renderer initialises GLEW), so it runs under Xvfb.
//
// usage: orlith-reference --datafiles DIR --out FILE.png
//            [--frames N] [--delta SECONDS] [--input SCRIPT] [--codec NAME]
//            [--size WIDTHxHEIGHT]
// The display is 800x600 unless --size says otherwise.
// SCRIPT holds mouse lines of the engine's ORLITH_INPUT format; without one
// the mouse stays at the window's origin, as the headless engine reports it.
#include "DemoDataProvider.h"
#include "DemoScene.h"
#include "RgbaImage.h"
#include "ScriptedMouse.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/OpenGL/GL3Renderer.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string datafiles;
    std::string out;
    int frames = 1;
    float delta = 1.0f / 60.0f;
    std::string input;
    // Debian's SILLY codec ignores the TGA origin bit and would show the
    // background upside down; FreeImage reads it.
    std::string codec = "FreeImageImageCodec";
    int width = 800;
    int height = 600;
};

bool parseNumber(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

// "1024x768": both from 1 to 8192.
bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || *end != 'x') return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        float number = 0.0f;
        if (arg == "--datafiles" && hasValue) {
            options.datafiles = argv[++i];
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--input" && hasValue) {
            options.input = argv[++i];
        } else if (arg == "--codec" && hasValue) {
            options.codec = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.width, options.height)) {
                std::fprintf(stderr, "orlith-reference: bad size '%s'\n", argv[i]);
                return false;
            }
        } else if (arg == "--frames" && hasValue && parseNumber(argv[++i], number) && number >= 1 &&
                   number <= 100000) {
            options.frames = static_cast<int>(number);
        } else if (arg == "--delta" && hasValue && parseNumber(argv[++i], number) && number >= 0) {
            options.delta = number;
        } else {
            std::fprintf(stderr, "orlith-reference: bad argument '%s'\n", arg.c_str());
            return false;
        }
    }
    if (options.datafiles.empty() || options.out.empty()) {
        std::fprintf(stderr,
                     "usage: orlith-reference --datafiles DIR --out FILE.png [--frames N] "
                     "[--delta SECONDS] [--input SCRIPT] [--codec NAME] [--size WIDTHxHEIGHT]\n");
        return false;
    }
    return true;
}

// The colour buffer as a top-row-first picture (GL reads bottom row first).
RgbaImage readFrame(int width, int height) {
    RgbaImage image(width, height);
    RgbaImage flipped(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.pixel(0, y), flipped.pixel(0, height - 1 - y),
                    static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x)
            image.pixel(x, y)[3] = 255;  // the screen is opaque whatever alpha CEGUI left
    }
    return image;
}

// Frames exactly as the demo's frame function drives them: clear to opaque
// black, time pulse to the system and the context, mouse position, buttons
// (each: down, then up), render.
bool renderFrames(const Options& options, ScriptedMouse& mouse) {
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& context = system.getDefaultGUIContext();
    for (int frame = 0; frame < options.frames; ++frame) {
        SDL_PumpEvents();
        mouse.play(frame + 1);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        system.injectTimePulse(options.delta);
        context.injectTimePulse(options.delta);
        context.injectMousePosition(mouse.x(), mouse.y());
        for (int button = 0; button < 3; ++button) {
            const auto cegui = static_cast<CEGUI::MouseButton>(button);
            if (mouse.pressed(button))
                context.injectMouseButtonDown(cegui);
            if (mouse.released(button))
                context.injectMouseButtonUp(cegui);
        }
        system.renderAllGUIContexts();
        if (frame + 1 == options.frames) {
            glFinish();
            std::string error;
            if (!readFrame(options.width, options.height).savePng(options.out, error)) {
                std::fprintf(stderr, "orlith-reference: %s\n", error.c_str());
                return false;
            }
        }
    }
    return true;
}

int runReference(const Options& options, SDL_Window* window) {
    ScriptedMouse mouse;
    std::string error;
    if (!options.input.empty() && !mouse.load(options.input, error)) {
        std::fprintf(stderr, "orlith-reference: %s\n", error.c_str());
        return 2;
    }
    CEGUI::OpenGL3Renderer* renderer = nullptr;
    std::unique_ptr<DemoDataProvider> provider;
    bool ok = false;
    try {
        renderer = &CEGUI::OpenGL3Renderer::create(
            CEGUI::Sizef(static_cast<float>(options.width), static_cast<float>(options.height)));
        provider = DemoDataProvider::createSystem(*renderer, options.datafiles, options.codec,
                                                  "orlith-reference-CEGUI.log");
        createDemoScene();
        ok = renderFrames(options, mouse);
        SDL_GL_SwapWindow(window);
    } catch (const CEGUI::Exception& e) {
        std::fprintf(stderr, "orlith-reference: %s\n", e.getMessage().c_str());
    }
    if (CEGUI::System::getSingletonPtr())
        CEGUI::System::destroy();
    if (renderer)
        CEGUI::OpenGL3Renderer::destroy(*renderer);
    provider.reset();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "orlith-reference: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("orlith-reference", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, options.width, options.height,
                                          SDL_WINDOW_OPENGL);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "orlith-reference: no GL 3.2 core context: %s\n", SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, options.width, options.height);
    const int status = runReference(options, window);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
