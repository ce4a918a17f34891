// Window.h - the SDL window and its OpenGL 3.3 core context: which video
// driver to start (the display the environment names, else offscreen), the
// window's title, size and frame, and the swap.
#ifndef ORLITH_WINDOW_H
#define ORLITH_WINDOW_H

#include <SDL.h>

#include <string>

namespace olt {

class Window {
public:
    Window() = default;
    ~Window() { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video, opens the window and makes a 3.3 core context
    // current on it. False after one line on stderr; close() then undoes
    // what was done.
    bool open(int width, int height, int colourDepth);
    // Deletes the context and the window and stops SDL.
    void close();
    bool hasContext() const { return context_ != nullptr; }

    void setTitle(const char* title);
    void setResizable(bool on);
    bool resizable() const { return resizable_; }
    // Asks for a new size, as the player dragging the frame would; gives
    // what the system granted.
    void requestSize(int& width, int& height);
    // The window now has this size. The offscreen driver's surface keeps
    // the size it was made with, so there the context moves to a window of
    // the new size. False after one line when it cannot.
    bool resized(int width, int height);
    void swap() { SDL_GL_SwapWindow(window_); }
    // Neither minimised nor hidden (unmapped). A window covered by others
    // still counts as shown: X11 does not tell.
    // On Wayland, whether the connection to the compositor broke (it was
    // killed or crashed): SDL reports that as an ordinary quit. False on
    // other drivers, whose loss ends the program itself.
    bool displayLost() const;
    // The display as the environment names it, for lines about it.
    std::string displayName() const;
    bool shown() const {
        return window_ != nullptr &&
               (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    }

private:
    std::string title_;
    bool resizable_ = false;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool offscreen_ = false;  // SDL's offscreen driver: a fixed-size EGL surface
};

}  // namespace olt

#endif
