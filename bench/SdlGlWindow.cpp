// SdlGlWindow.cpp - the window and context of the GL rigs.
#include "SdlGlWindow.h"

#include "Rig.h"

#include <cstdio>

namespace bench {

bool SdlGlWindow::open(Profile profile, const char* title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "orlith-frame-bench: SDL video: %s\n", SDL_GetError());
        return false;
    }
    d_sdl = true;
    if (profile != Profile::Compatibility) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile == Profile::Core33 ? 3 : 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }
    // As the Orlith engine asks: a GUI needs neither, and the renderers
    // compared must draw into the same kind of framebuffer.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    d_window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                kHeight, SDL_WINDOW_OPENGL);
    d_context = d_window ? SDL_GL_CreateContext(d_window) : nullptr;
    if (!d_context) {
        std::fprintf(stderr, "orlith-frame-bench: no OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    return true;
}

void SdlGlWindow::close() {
    if (d_context) SDL_GL_DeleteContext(d_context);
    if (d_window) SDL_DestroyWindow(d_window);
    if (d_sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    d_context = nullptr;
    d_window = nullptr;
    d_sdl = false;
}

}  // namespace bench
