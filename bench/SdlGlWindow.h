// SdlGlWindow.h - an 800x600 SDL window with an OpenGL context and no depth
// or stencil buffer, for the rigs that bring their own GL: CEGUI's renderers
// and the floor. Swap interval 0: frames are paced by the work alone.
#ifndef ORLITH_BENCH_SDL_GL_WINDOW_H
#define ORLITH_BENCH_SDL_GL_WINDOW_H

#include <SDL.h>

namespace bench {

class SdlGlWindow {
public:
    enum class Profile { Core32, Core33, Compatibility };

    ~SdlGlWindow() { close(); }
    // False after a line on stderr.
    bool open(Profile profile, const char* title);
    void swap() { SDL_GL_SwapWindow(d_window); }
    void close();

private:
    SDL_Window* d_window = nullptr;
    SDL_GLContext d_context = nullptr;
    bool d_sdl = false;
};

}  // namespace bench

#endif
