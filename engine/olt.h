// olt.h - the Orlith 2D engine's flat interface: window and frame loop, timer,
// input, scenes and batch drawing, textures and file resources.
//
// Implemented:
//  [x] One window with an OpenGL 3.3 core context (SDL2), resizable on request,
//      its pointer shown or hidden; without a display, SDL's offscreen driver
//      over EGL, with the same pixels.
//  [x] The frame loop, paced or unpaced; the time between frames.
//  [x] Input: the pointer, its leaving and entering, wheel and three buttons;
//      keys by their place (OLT_KEY, the scan codes CEGUI uses) with the
//      system's auto-repeat, all released when the window loses the focus;
//      typed UTF-8, and where an input method should show its candidates;
//      all of it also as the frame's events in the order they happened.
//  [x] Game controllers (SDL's game controller layout: an Xbox-style pad),
//      up to eight at once, attached and removed while the game runs: their
//      buttons, sticks and triggers with a dead zone, polled or as events.
//  [x] The system clipboard's text, and X11's primary selection.
//  [x] Scenes on the screen and on render-target textures, nested; clearing,
//      clipping rectangles, transforms (pivot, translation, rotation about z,
//      scale); triangle batches in two blend modes, nearest or bilinear;
//      a textured, tinted, turned quad in one call (Graph_RenderQuad).
//  [x] Textures: blank, render targets, decoded from TGA, PNG, JPEG or BMP in
//      memory or from a file in the resource directories; locked for the CPU.
//      Every texture pointer a call receives is checked against the engine's
//      own.
//  [x] Resource directories searched for whole files.
//  [x] SIGINT and SIGTERM end the run cleanly (OLT_INT_END_SIGNAL).
// Not implemented:
//  [ ] Mipmaps (asked for, ignored); depth (z is ignored); more than one window.
//  [ ] Rumble, controller LEDs, touchpads and motion sensors; joysticks
//      without a controller mapping; sound; clipboard data other than text.
//  [ ] Threads: everything runs on the thread that calls System_Start.
//  [ ] An input method's uncommitted text is reported (OLT_EVENT_COMPOSITION),
//      not drawn: only what it commits arrives as text.
//  [ ] Drawing at a scaled output's pixel density: the window is drawn at
//      one pixel a desktop unit and the compositor scales it up.
//
// Functions other than Engine_Create, System_SetState and Engine_Release need
// an initiated engine. No function throws: a failure gives the function's
// failure value (null, false or 0), and where the value alone does not say
// why, one "orlith: " line on stderr does. What the frame function throws
// ends the loop, and System_Start returns false.
// The reference, with the ORLITH_* settings and the input script's format, is
// docs/engine.md (installed in share/doc/orlith/docs/).
// ORLITH_VERSION_MAJOR/MINOR/PATCH are in <orlith/version.h>.
#ifndef ORLITH_OLT_H
#define ORLITH_OLT_H

#include <orlith/version.h>

#include <cstddef>
#include <cstdint>

namespace olt {

// ---------------------------------------------------------------- states

// String states.
enum OLT_STATE_CHAR : int {
    OLT_CHAR_WINDOW_TITLE = 0,  // UTF-8 window title; may change at any time
};

// Callback states.
enum OLT_STATE_BOOL_FUN : int {
    OLT_BOOL_FUN_FRAME = 0,  // called once a frame; returning true ends the loop
};

// Integer states.
enum OLT_STATE_INT : int {
    OLT_INT_FRAME_RATE = 1,        // frames a second the loop is paced to; 0 = unpaced
    // The window's size in pixels: set before System_Initiate (later values
    // are ignored); once the window is open, its live size, which changes
    // when the player resizes it.
    OLT_INT_SCREEN_WIDTH = 2,
    OLT_INT_SCREEN_HEIGHT = 3,
    OLT_INT_MAX_TEXTURE_SIZE = 6,  // read only: largest texture edge, valid once initiated
    // Read only: GL draw calls the last frame took; one for a frame shown
    // from the copy of the window's last (ORLITH_WINDOW_COPY).
    OLT_INT_DRAW_CALLS = 7,
    // Read only: SIGINT or SIGTERM when one asked the program to end, else
    // 0. The engine notes them from Engine_Create to Engine_Release (unless
    // the program handles them itself): System_Start then ends before the
    // next frame and fails without writing ORLITH_SCREENSHOT, an image load
    // stops; a second signal ends the program at once. Exit with 128 + it.
    OLT_INT_END_SIGNAL = 14,
    // Budgets: what the files a program is given may cost. Past one, a load
    // or a texture is refused with why (Texture_GetLoadError). Each may
    // change at any time; values below 1 are ignored. The ORLITH_* setting
    // of the same name overrides the value set before System_Initiate.
    OLT_INT_IMAGE_PIXELS = 10,       // decoded pixels one image may have; 8192 x 8192
    OLT_INT_TEXTURE_MEMORY_MB = 11,  // MiB all textures may hold together; 1024
    OLT_INT_DATA_FILE_MB = 12,       // MiB one resource file may have; 64
    OLT_INT_JPEG_SCANS = 13,         // scans a progressive JPEG may have; 32
    // How far a controller's stick or trigger must move, in thousandths of
    // its travel, before it reads as moved: 0 to 900, default 250. Inside
    // it an axis reads 0; past it the rest of the travel reads 0 to 1, so
    // small moves stay small. May change at any time; other values are
    // ignored.
    OLT_INT_PAD_DEAD_ZONE = 15,
};

// Boolean states.
enum OLT_STATE_BOOL : int {
    // Bilinear texture sampling for the batches drawn while it is true. Off by
    // default so game sprites stay pixel exact; the GUI turns it on while it
    // draws, because its imagery is stretched and placed at fractional pixels.
    OLT_BOOL_LINEAR_FILTER = 4,
    // The player may resize the window by its frame. Default false; may
    // change at any time.
    OLT_BOOL_RESIZABLE = 5,
    // The system's pointer is hidden while it is over the window, for a
    // program that draws a pointer of its own. Default false; may change at
    // any time.
    OLT_BOOL_HIDE_CURSOR = 8,
};

// Key codes: a key's place on a PC keyboard (the DirectInput scan code of
// that place), whatever the layout prints on it: OLT_KEY_Q is the key right
// of Tab, which a French layout labels A. The layout's letters arrive as
// text (Input_GetChar).
enum OLT_KEY : int {
    OLT_KEY_NONE = 0x00,
    OLT_KEY_ESCAPE = 0x01,
    OLT_KEY_1 = 0x02, OLT_KEY_2 = 0x03, OLT_KEY_3 = 0x04, OLT_KEY_4 = 0x05, OLT_KEY_5 = 0x06,
    OLT_KEY_6 = 0x07, OLT_KEY_7 = 0x08, OLT_KEY_8 = 0x09, OLT_KEY_9 = 0x0A, OLT_KEY_0 = 0x0B,
    OLT_KEY_MINUS = 0x0C, OLT_KEY_EQUALS = 0x0D, OLT_KEY_BACKSPACE = 0x0E, OLT_KEY_TAB = 0x0F,
    OLT_KEY_Q = 0x10, OLT_KEY_W = 0x11, OLT_KEY_E = 0x12, OLT_KEY_R = 0x13, OLT_KEY_T = 0x14,
    OLT_KEY_Y = 0x15, OLT_KEY_U = 0x16, OLT_KEY_I = 0x17, OLT_KEY_O = 0x18, OLT_KEY_P = 0x19,
    OLT_KEY_LEFTBRACKET = 0x1A, OLT_KEY_RIGHTBRACKET = 0x1B, OLT_KEY_RETURN = 0x1C,
    OLT_KEY_LCTRL = 0x1D,
    OLT_KEY_A = 0x1E, OLT_KEY_S = 0x1F, OLT_KEY_D = 0x20, OLT_KEY_F = 0x21, OLT_KEY_G = 0x22,
    OLT_KEY_H = 0x23, OLT_KEY_J = 0x24, OLT_KEY_K = 0x25, OLT_KEY_L = 0x26,
    OLT_KEY_SEMICOLON = 0x27, OLT_KEY_APOSTROPHE = 0x28, OLT_KEY_GRAVE = 0x29,
    OLT_KEY_LSHIFT = 0x2A, OLT_KEY_BACKSLASH = 0x2B,  // also the ISO key left of Return
    OLT_KEY_Z = 0x2C, OLT_KEY_X = 0x2D, OLT_KEY_C = 0x2E, OLT_KEY_V = 0x2F, OLT_KEY_B = 0x30,
    OLT_KEY_N = 0x31, OLT_KEY_M = 0x32,
    OLT_KEY_COMMA = 0x33, OLT_KEY_PERIOD = 0x34, OLT_KEY_SLASH = 0x35, OLT_KEY_RSHIFT = 0x36,
    OLT_KEY_KP_MULTIPLY = 0x37, OLT_KEY_LALT = 0x38, OLT_KEY_SPACE = 0x39, OLT_KEY_CAPSLOCK = 0x3A,
    OLT_KEY_F1 = 0x3B, OLT_KEY_F2 = 0x3C, OLT_KEY_F3 = 0x3D, OLT_KEY_F4 = 0x3E, OLT_KEY_F5 = 0x3F,
    OLT_KEY_F6 = 0x40, OLT_KEY_F7 = 0x41, OLT_KEY_F8 = 0x42, OLT_KEY_F9 = 0x43, OLT_KEY_F10 = 0x44,
    OLT_KEY_NUMLOCK = 0x45, OLT_KEY_SCROLLLOCK = 0x46,
    OLT_KEY_KP_7 = 0x47, OLT_KEY_KP_8 = 0x48, OLT_KEY_KP_9 = 0x49, OLT_KEY_KP_MINUS = 0x4A,
    OLT_KEY_KP_4 = 0x4B, OLT_KEY_KP_5 = 0x4C, OLT_KEY_KP_6 = 0x4D, OLT_KEY_KP_PLUS = 0x4E,
    OLT_KEY_KP_1 = 0x4F, OLT_KEY_KP_2 = 0x50, OLT_KEY_KP_3 = 0x51, OLT_KEY_KP_0 = 0x52,
    OLT_KEY_KP_PERIOD = 0x53,
    OLT_KEY_NONUSBACKSLASH = 0x56,  // < > | on ISO keyboards
    OLT_KEY_F11 = 0x57, OLT_KEY_F12 = 0x58, OLT_KEY_F13 = 0x64, OLT_KEY_F14 = 0x65,
    OLT_KEY_F15 = 0x66,
    OLT_KEY_KANA = 0x70, OLT_KEY_ABNT_C1 = 0x73, OLT_KEY_CONVERT = 0x79, OLT_KEY_NOCONVERT = 0x7B,
    OLT_KEY_YEN = 0x7D, OLT_KEY_KP_EQUALS = 0x8D,
    OLT_KEY_AUDIOPREV = 0x90, OLT_KEY_AUDIONEXT = 0x99, OLT_KEY_KP_ENTER = 0x9C,
    OLT_KEY_RCTRL = 0x9D, OLT_KEY_MUTE = 0xA0, OLT_KEY_CALCULATOR = 0xA1, OLT_KEY_AUDIOPLAY = 0xA2,
    OLT_KEY_AUDIOSTOP = 0xA4, OLT_KEY_VOLUMEDOWN = 0xAE, OLT_KEY_VOLUMEUP = 0xB0,
    OLT_KEY_WWW_HOME = 0xB2, OLT_KEY_KP_COMMA = 0xB3, OLT_KEY_KP_DIVIDE = 0xB5,
    OLT_KEY_PRINTSCREEN = 0xB7, OLT_KEY_RALT = 0xB8, OLT_KEY_PAUSE = 0xC5,
    OLT_KEY_HOME = 0xC7, OLT_KEY_UP = 0xC8, OLT_KEY_PAGEUP = 0xC9, OLT_KEY_LEFT = 0xCB,
    OLT_KEY_RIGHT = 0xCD, OLT_KEY_END = 0xCF, OLT_KEY_DOWN = 0xD0, OLT_KEY_PAGEDOWN = 0xD1,
    OLT_KEY_INSERT = 0xD2, OLT_KEY_DELETE = 0xD3,
    OLT_KEY_LGUI = 0xDB, OLT_KEY_RGUI = 0xDC, OLT_KEY_APPLICATION = 0xDD, OLT_KEY_POWER = 0xDE,
    OLT_KEY_SLEEP = 0xDF,
    OLT_KEY_WWW_SEARCH = 0xE5, OLT_KEY_WWW_BOOKMARKS = 0xE6, OLT_KEY_WWW_REFRESH = 0xE7,
    OLT_KEY_WWW_STOP = 0xE8, OLT_KEY_WWW_FORWARD = 0xE9, OLT_KEY_WWW_BACK = 0xEA,
    OLT_KEY_COMPUTER = 0xEB, OLT_KEY_MAIL = 0xEC, OLT_KEY_MEDIASELECT = 0xED,
};

// A game controller's buttons, by their place on an Xbox-style pad whatever
// the pad prints on them (SDL's standard layout: A is the bottom face
// button, B the right one). The values are SDL_GameControllerButton's.
enum OLT_PAD_BUTTON : int {
    OLT_PAD_A = 0, OLT_PAD_B = 1, OLT_PAD_X = 2, OLT_PAD_Y = 3,
    OLT_PAD_BACK = 4, OLT_PAD_GUIDE = 5, OLT_PAD_START = 6,
    OLT_PAD_LEFTSTICK = 7, OLT_PAD_RIGHTSTICK = 8,  // the sticks pressed in
    OLT_PAD_LEFTSHOULDER = 9, OLT_PAD_RIGHTSHOULDER = 10,
    OLT_PAD_DPAD_UP = 11, OLT_PAD_DPAD_DOWN = 12, OLT_PAD_DPAD_LEFT = 13,
    OLT_PAD_DPAD_RIGHT = 14,
    OLT_PAD_MISC1 = 15,  // share, capture or microphone button
    OLT_PAD_PADDLE1 = 16, OLT_PAD_PADDLE2 = 17, OLT_PAD_PADDLE3 = 18, OLT_PAD_PADDLE4 = 19,
    OLT_PAD_TOUCHPAD = 20,  // pressed in
    OLT_PAD_BUTTONS = 21,   // how many there are
};

// A controller's axes: the sticks from -1 (left, up) to 1 (right, down),
// the triggers from 0 (released) to 1. The values are SDL_GameControllerAxis's.
enum OLT_PAD_AXIS : int {
    OLT_PAD_LEFTX = 0, OLT_PAD_LEFTY = 1, OLT_PAD_RIGHTX = 2, OLT_PAD_RIGHTY = 3,
    OLT_PAD_TRIGGERLEFT = 4, OLT_PAD_TRIGGERRIGHT = 5,
    OLT_PAD_AXES = 6,  // how many there are
};

// How a batch is composited onto the current target.
enum BLEND_MODE : int {
    // Straight alpha. colour: src * srcA + dst * (1 - srcA);
    // alpha: src * (1 - dstA) + dst, so a target cleared to transparent keeps
    // the coverage of what is drawn into it instead of alpha squared.
    BLEND_NORMAL = 0,
    // Premultiplied source, for compositing the content of a render-target
    // texture. colour and alpha: src + dst * (1 - srcA).
    BLEND_PREMULTIPLIED = 1,
};

using oltBoolFunction = bool (*)();

// ---------------------------------------------------------------- types

// One vertex of a triangle list, as Graph_RenderBatch reads it.
struct oltVertex {
    float x, y, z;        // position in target pixels, y down; z is ignored
    std::uint32_t colour; // ARGB, modulates the texel (or white when untextured)
    float u, v;           // texture coordinates; v = 0 is the image's top row
};
static_assert(sizeof(oltVertex) == 24, "oltVertex must be 24 bytes");
static_assert(offsetof(oltVertex, x) == 0 && offsetof(oltVertex, y) == 4 &&
                  offsetof(oltVertex, z) == 8 && offsetof(oltVertex, colour) == 12 &&
                  offsetof(oltVertex, u) == 16 && offsetof(oltVertex, v) == 20,
              "oltVertex layout is fixed");

// An engine texture: a handle the engine makes and checks on every use.
// Pixels are 32-bit ARGB (alpha in bits 24-31). Only release() ends it.
// A pointer the engine did not make, or one already released, is refused by
// every call that takes it: one "orlith: " line and the call's failure value
// (the methods go through the Texture_ functions below, so no call reads
// the memory behind a stale pointer). A handle is never the address of the
// engine's texture, and no two textures ever get the same one (not before
// 4,294,967,295 more are made): a released handle stays refused, and
// releasing it again never touches a texture made since.
class oltTexture;

// Frees the texture; the pointer is invalid afterwards.
void Texture_Release(oltTexture* texture);
// Maps the pixels for the CPU. A rectangle of all zeros means the whole
// image. Returns the first pixel of the rectangle's top row, rows
// getWidth(true) pixels apart, or null for a rectangle outside the image
// or a texture already locked. The pixels are the texture's current ones,
// drawn ones included. readOnly = false uploads the rectangle on unlock().
std::uint32_t* Texture_Lock(oltTexture* texture, bool readOnly, int x, int y, int width,
                            int height);
void Texture_Unlock(oltTexture* texture);
// imageData = false: the texture's size; true: the size of the image data
// in it (never larger). 0 for a refused pointer.
int Texture_GetWidth(oltTexture* texture, bool imageData);
int Texture_GetHeight(oltTexture* texture, bool imageData);
// Gives the texture a holder, described by `holder` ("the CEGUI texture
// 'ship'"): a texture handed to another owner, who releases it. While it has
// one, Texture_Release refuses with one line naming the holder, instead of
// freeing what the holder still draws with. Null takes the holder away.
// False for a pointer the engine does not know. Engine_Release frees held
// textures too.
bool Texture_SetHolder(oltTexture* texture, const char* holder);

class oltTexture {
public:
    void release() { Texture_Release(this); }
    std::uint32_t* lock(bool readOnly, int x, int y, int width, int height) {
        return Texture_Lock(this, readOnly, x, y, width, height);
    }
    void unlock() { Texture_Unlock(this); }
    int getWidth(bool imageData) { return Texture_GetWidth(this, imageData); }
    int getHeight(bool imageData) { return Texture_GetHeight(this, imageData); }

protected:
    oltTexture() = default;
    ~oltTexture() = default;
    oltTexture(const oltTexture&) = default;
    oltTexture& operator=(const oltTexture&) = default;
};

// ---------------------------------------------------------------- engine

// colourDepth is the window's bits per pixel (32). False: nothing else may run.
bool Engine_Create(int colourDepth);
// Frees everything the engine still holds; the last call.
void Engine_Release();

void System_SetState(OLT_STATE_CHAR state, const char* value);
void System_SetState(OLT_STATE_BOOL_FUN state, oltBoolFunction value);
void System_SetState(OLT_STATE_INT state, int value);
void System_SetState(OLT_STATE_BOOL state, bool value);
// The value last set, or the engine's own for read-only states.
int System_GetState(OLT_STATE_INT state);
bool System_GetState(OLT_STATE_BOOL state);

// Opens the window and the drawing context. False when that fails.
bool System_Initiate();
// Runs the loop: input, the frame function, present; returns when the window
// closes or the frame function returns true. True on a normal end.
bool System_Start();

// ---------------------------------------------------------------- timer and input

// Seconds since the previous frame (in the first, since System_Start began).
// While ORLITH_INPUT replays a script, exactly one fixed step (1/60 s) a
// frame whatever the pacing, so the script's run repeats exactly;
// ORLITH_STEP chooses the step or the wall clock (docs/engine.md).
float Timer_GetDelta();

// Pointer position in window pixels. Outside the window it is where the
// pointer left it (or, while a button is held, where it is now).
float Input_GetMousePosX();
float Input_GetMousePosY();
// The pointer left, or entered, the window this frame (see
// Input_IsMouseInside). A frame in which it leaves and comes back reports
// neither.
bool Input_HasMouseLeft();
bool Input_HasMouseEntered();
// Wheel movement this frame, 120 units a notch, positive away from the user;
// 0 when unmoved. Fractions of a notch add up over frames; the total stops at
// the int's limits instead of wrapping round.
int Input_GetMouseWheel();
// Buttons 0 left, 1 right, 2 middle; keys are OLT_KEY codes 1-255.
// Each is true only in the frame of the change (down and up both, when a
// press is shorter than a frame). When the window loses the keyboard focus,
// every key and button still held is released: its Up is true in that frame.
bool Input_IsMouseDown(int button);
bool Input_IsMouseUp(int button);
bool Input_IsKeyDown(int key);
bool Input_IsKeyUp(int key);
// How often the system's auto-repeat fired this frame for a held key, at the
// system's own delay and rate; 0 when it did not. The first press is
// Input_IsKeyDown alone, never a repeat.
int Input_GetKeyRepeats(int key);
// UTF-8 text typed this frame; "" when none. Valid until the next frame.
// Auto-repeat of a held letter arrives here as more text.
const char* Input_GetChar();
// Where text is being typed, in window pixels: an input method shows its
// candidate window beside this rectangle. Kept until changed.
void Input_SetTextInputRect(int x, int y, int width, int height);
// Whether the pointer is over the window now. It counts as outside until the
// system says it entered (offscreen, where no system pointer exists, inside);
// while a button is held it stays inside, as the mouse is captured: a drag
// that leaves the window goes on and ends where the button is released, and
// the pointer leaves then if it is outside.
bool Input_IsMouseInside();

// Game controllers. Each attached controller has a number 0-7, the lowest
// free one when it attaches (the first is 0), kept until it is removed:
// player 1's pad stays 0 while player 2's comes and goes. Controllers the
// system has when the window opens attach in the first frame. SDL's own
// mappings name the buttons of the common pads; SDL_GAMECONTROLLERCONFIG
// (mapping lines) or SDL_GAMECONTROLLERCONFIG_FILE (a file of them) adds
// others. A joystick with no mapping is left out, with one line on stderr
// naming it. A ninth controller is left out the same way.
//
// How many controllers are attached now.
int Input_GetPadCount();
// Whether controller `pad` (0-7) is attached now.
bool Input_IsPadAttached(int pad);
// The controller's name ("Xbox 360 Controller"); "" for no controller.
// Valid until the controller is removed.
const char* Input_GetPadName(int pad);
// A button (OLT_PAD_BUTTON) pressed or released this frame, as for keys:
// true only in the frame of the change, both when a press is shorter than
// a frame. When a controller is removed or the window loses the focus, its
// held buttons are released: their Up is true in that frame.
bool Input_IsPadButtonDown(int pad, int button);
bool Input_IsPadButtonUp(int pad, int button);
// Whether the button is held now.
bool Input_IsPadButtonHeld(int pad, int button);
// An axis (OLT_PAD_AXIS) where it is now, after the dead zone
// (OLT_INT_PAD_DEAD_ZONE); 0 for no controller, and once it is removed.
float Input_GetPadAxis(int pad, int axis);

// The frame's input as a list of events in the order they happened, beside
// the per-key and per-button calls above, which keep their meaning. Two
// presses of a key, a key released before another is pressed, two clicks or
// text typed between keys inside one frame each keep their place. Real
// events come first, then the scripted ones (ORLITH_INPUT) in the order of
// their lines.
enum OLT_EVENT : int {
    OLT_EVENT_KEY_DOWN = 1,        // key: the first press of a key
    OLT_EVENT_KEY_UP = 2,          // key
    OLT_EVENT_KEY_REPEAT = 3,      // key, repeats: the system's auto-repeat of a held key
    OLT_EVENT_BUTTON_DOWN = 4,     // button, x, y
    OLT_EVENT_BUTTON_UP = 5,       // button, x, y
    OLT_EVENT_WHEEL = 6,           // wheel, x, y
    OLT_EVENT_MOUSE_MOVE = 7,      // x, y
    OLT_EVENT_TEXT = 8,            // text: typed UTF-8
    OLT_EVENT_FOCUS_LOST = 9,      // after the key and button ups it releases
    OLT_EVENT_FOCUS_GAINED = 10,
    OLT_EVENT_MOUSE_LEFT = 11,     // the pointer left the window
    OLT_EVENT_MOUSE_ENTERED = 12,
    OLT_EVENT_RESIZED = 13,        // width, height: the window's new size
    OLT_EVENT_MINIMISED = 14,
    OLT_EVENT_RESTORED = 15,
    OLT_EVENT_COMPOSITION = 16,    // text, start, length: an input method's uncommitted text
    OLT_EVENT_PAD_ATTACHED = 17,   // pad: a controller was attached
    // pad: a controller was removed, after the button ups and the axes
    // back at 0 it makes
    OLT_EVENT_PAD_REMOVED = 18,
    OLT_EVENT_PAD_BUTTON_DOWN = 19,  // pad, button: an OLT_PAD_BUTTON
    OLT_EVENT_PAD_BUTTON_UP = 20,    // pad, button
    // pad, axis, value: where an axis moved to, after the dead zone; only
    // changes are reported, and moves of one axis in a row are one event
    OLT_EVENT_PAD_AXIS = 21,
};

struct oltEvent {
    OLT_EVENT type;
    int key;             // KEY_*: an OLT_KEY code 1-255
    int repeats;         // KEY_REPEAT: how often it fired (1 from the system)
    int button;          // BUTTON_*: 0 left, 1 right, 2 middle; PAD_BUTTON_*: an OLT_PAD_BUTTON
    int wheel;           // WHEEL: 120 units a notch, positive away from the user
    float x, y;          // every event: the pointer's position when it happened
    int width, height;   // RESIZED
    const char* text;    // TEXT, COMPOSITION (UTF-8); "" for the others
    int start, length;   // COMPOSITION: the cursor and the selected code points
    int pad;             // PAD_*: the controller's number, 0-7
    int axis;            // PAD_AXIS: an OLT_PAD_AXIS
    float value;         // PAD_AXIS: -1 to 1 for a stick, 0 to 1 for a trigger
    // KEY_*: the modifiers held as the system reports them with the key
    // (OLT_MOD flags; SDL's keysym.mod), the key itself included when it is
    // one. On-screen and virtual keyboards may send Ctrl this way alone,
    // without a press of Ctrl. Scripted keys: the modifier keys the script holds.
    int mod;
};

// The flags of oltEvent::mod, by the modifier key's place.
enum OLT_MOD : int {
    OLT_MOD_SHIFT = 0x01,  // either Shift
    OLT_MOD_CTRL = 0x02,   // either Ctrl
    OLT_MOD_LALT = 0x04,   // the left Alt
    OLT_MOD_RALT = 0x08,   // the right Alt: AltGr on layouts that have one
    OLT_MOD_GUI = 0x10,    // either Super (Windows, Command) key
};

// How many events the frame has, and each of them, first to last; null for
// an index outside 0 .. count - 1. Valid until the next frame.
int Input_GetEventCount();
const oltEvent* Input_GetEvent(int index);

// ---------------------------------------------------------------- clipboard

// The text on the system clipboard, UTF-8; "" when it holds no text or
// cannot be read. Valid until the next Clipboard_ call.
const char* Clipboard_GetText();
// Puts UTF-8 text on the system clipboard, where other programs can paste
// it. False when it cannot: no window, a null text, or the system refused.
bool Clipboard_SetText(const char* text);
// The same for the primary selection (X11's: what was last selected is
// pasted with a middle click); offscreen and where the system has none, the
// engine keeps it for the process.
const char* Clipboard_GetPrimaryText();
bool Clipboard_SetPrimaryText(const char* text);

// ---------------------------------------------------------------- drawing

// Begins a scene on a render-target texture, or on the screen for null.
// Scenes nest: a target scene may begin inside the screen's scene or outside
// any frame, and ending it returns drawing to the scene around it, with that
// scene's clipping and transform. A scene starts with clipping off and the
// identity transform. False for a texture that is not a render target or
// is refused (see oltTexture), for the screen inside another scene (it is
// always the outermost), and for the screen while the window is minimised or
// hidden: nothing is drawn on it then, though the frames go on. Scenes a
// frame leaves open end with the frame.
bool Graph_BeginScene(oltTexture* target);
void Graph_EndScene();
// Fills the whole current target, ignoring clipping, with an ARGB colour.
void Graph_Clear(std::uint32_t argb);
// Later batches draw only inside this rectangle of the current target's
// pixels (y down). An empty or negative rectangle draws nothing.
void Graph_SetClipping(int x, int y, int width, int height);
// Later batches are clipped to the current target only.
void Graph_DisableClipping();
// Later batches are drawn as at the start of a scene: clipping off, the
// identity transform. The call to make after System::renderAllGUIContexts
// (which leaves its last window's clipping and transform set) before
// drawing over the GUI.
void Graph_ResetClippingAndTransform();
// Later batches are transformed: p' = pivot + translation + R(rotation) * S * (p - pivot),
// with R a rotation about z by `rotation` degrees (clockwise on screen, as
// y points down) and S a scale by (scaleX, scaleY).
void Graph_SetTransform(float pivotX, float pivotY, float translationX, float translationY,
                        float rotation, float scaleX, float scaleY);
// Draws `primitives` triangles from vertices[0 .. 3 * primitives). A null
// texture draws untextured (white modulated by the vertex colour); a refused
// one (see oltTexture) draws nothing.
void Graph_RenderBatch(const oltVertex* vertices, int primitives, oltTexture* texture,
                       BLEND_MODE blend);
// A sprite in one call: the whole texture (null: untextured) drawn into the
// width x height rectangle whose top-left corner is (x, y), turned by
// `rotation` degrees about the rectangle's centre (clockwise on screen), each
// texel multiplied by the ARGB colour (0xFFFFFFFF leaves it as it is),
// blended as BLEND_NORMAL, under the scene's clipping and transform. Unturned
// at the texture's own size on whole pixels, texels land 1:1 on pixels.
void Graph_RenderQuad(oltTexture* texture, float x, float y, float width, float height,
                      float rotation, std::uint32_t argb);

// ---------------------------------------------------------------- textures

// A zeroed (transparent black) texture; null when the size is not positive,
// above the maximum, would take every texture together past
// OLT_INT_TEXTURE_MEMORY_MB, or the engine cannot make it
// (Texture_GetLoadError says which).
oltTexture* Texture_Create(int width, int height);
// A texture that scenes can draw into, cleared to transparent. `mipmaps`
// asks for mipmaps (not offered: ignored); `linear` asks for bilinear
// sampling when drawn. Null on the same failures as Texture_Create.
oltTexture* Texture_CreateRenderTarget(int width, int height, bool mipmaps, bool linear);
// Decodes an image file held in memory (TGA, PNG, JPEG, BMP). `flags` is
// reserved (0). Null when the bytes are not an image the engine reads, are
// damaged or cut short, declare more pixels a side than the maximum texture
// size (checked before anything is decoded), or memory runs out.
oltTexture* Texture_Load(const char* data, std::uint32_t flags, std::uint32_t size);
// An image file (TGA, PNG, JPEG, BMP) as a texture: the file of that name in
// the first resource directory that holds it (Resource_AddPath; names as
// Resource_Load takes them), decoded as Texture_Load decodes. Null when no
// directory holds it, or it cannot be read or decoded: one line on stderr and
// Texture_GetLoadError then say which file and why (the directories searched
// for a missing one). Free it with release().
oltTexture* Texture_LoadFile(const char* name);
// Why the last Texture_Load, Texture_LoadFile, Texture_Create or
// Texture_CreateRenderTarget gave null, in a few words ("the PNG file is cut
// short", "a render target of 16000 x 16000 (1953 MiB) would take the
// textures to 2931 MiB, past their budget of 1024 MiB (...)"); "" after one
// that succeeded. Valid until the next of them. Those calls print nothing
// of their own (Texture_LoadFile excepted): whoever asked says it once.
const char* Texture_GetLoadError();

// ---------------------------------------------------------------- resources

// Adds a directory (ending in "/") to the search list; relative directories
// are taken relative to the executable's folder. Searched in the order added.
void Resource_AddPath(const char* directory);
// Names are relative to a resource directory; absolute names and names with a
// ".." component are refused.
bool Resource_IsExist(const char* name);
// The whole file, its length written to *size; a zero byte follows the data,
// not counted in *size. Null (and *size 0) when no directory holds a regular
// file of the name, when it is larger than OLT_INT_DATA_FILE_MB (refused,
// not read), or when it cannot be read.
void* Resource_Load(const char* name, std::uint32_t* size);
// Why the last Resource_Load gave null, in a few words that follow the
// file's name: "not found (searched /a/, /b/)", "cannot be opened: Too many
// open files", "is 5.0 GiB, more than the cap for one data file (...)".
// "" after one that succeeded. Valid until the next Resource_Load.
const char* Resource_GetLoadError();
// Frees data from Resource_Load; null is ignored.
void Resource_Free(void* data);

}  // namespace olt

#endif
