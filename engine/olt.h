// olt.h - the Orlith 2D engine's flat interface: window and frame loop, timer,
// input, scenes and batch drawing, textures and file resources.
//
// Implemented:
//  [x] One window with an OpenGL 3.3 core context (SDL2); without a display,
//      SDL's offscreen driver over EGL, with the same pixels.
//  [x] The frame loop, paced or unpaced; the time between frames.
//  [x] Mouse position, wheel and three buttons; keys as CEGUI scan codes; typed UTF-8.
//  [x] Scenes on the screen and on render-target textures, nested; clearing,
//      clipping rectangles, transforms (pivot, translation, rotation about z,
//      scale); triangle batches in two blend modes, nearest or bilinear.
//  [x] Textures: blank, render targets, decoded from TGA, PNG, JPEG or BMP in
//      memory; locked for the CPU.
//  [x] Resource directories searched for whole files.
// Not implemented:
//  [ ] Mipmaps (asked for, ignored); depth (z is ignored); more than one window.
//  [ ] Gamepads, sound, threads: everything runs on the thread that calls System_Start.
//
// Functions other than Engine_Create, System_SetState and Engine_Release need
// an initiated engine. ORLITH_VERSION_MAJOR/MINOR/PATCH are in <orlith/version.h>.
#ifndef ORLITH_OLT_H
#define ORLITH_OLT_H

#include <orlith/version.h>

#include <cstddef>
#include <cstdint>

namespace olt {

// ---------------------------------------------------------------- states

// String states.
enum OLT_STATE_CHAR : int {
    OLT_CHAR_WINDOW_TITLE = 0,  // UTF-8 window title; set before System_Initiate
};

// Callback states.
enum OLT_STATE_BOOL_FUN : int {
    OLT_BOOL_FUN_FRAME = 0,  // called once a frame; returning true ends the loop
};

// Integer states.
enum OLT_STATE_INT : int {
    OLT_INT_FRAME_RATE = 1,        // frames a second the loop is paced to; 0 = unpaced
    OLT_INT_SCREEN_WIDTH = 2,      // window width in pixels; set before System_Initiate
    OLT_INT_SCREEN_HEIGHT = 3,     // window height in pixels; set before System_Initiate
    OLT_INT_MAX_TEXTURE_SIZE = 6,  // read only: largest texture edge, valid once initiated
    OLT_INT_DRAW_CALLS = 7,        // read only: GL draw calls the last frame took
};

// Boolean states.
enum OLT_STATE_BOOL : int {
    // Bilinear texture sampling for the batches drawn while it is true. Off by
    // default so game sprites stay pixel exact; the GUI turns it on while it
    // draws, because its imagery is stretched and placed at fractional pixels.
    OLT_BOOL_LINEAR_FILTER = 4,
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

// An engine texture. Pixels are 32-bit ARGB (alpha in bits 24-31). The
// engine creates it; only release() ends it.
class oltTexture {
public:
    // Frees the texture; the pointer is invalid afterwards.
    virtual void release() = 0;
    // Maps the pixels for the CPU. A rectangle of all zeros means the whole
    // image. Returns the first pixel of the rectangle's top row, rows
    // getWidth(true) pixels apart, or null for a rectangle outside the image
    // or a texture already locked. The pixels are the texture's current ones,
    // drawn ones included. readOnly = false uploads the rectangle on unlock().
    virtual std::uint32_t* lock(bool readOnly, int x, int y, int width, int height) = 0;
    virtual void unlock() = 0;
    // imageData = false: the texture's size; true: the size of the image data
    // in it (never larger).
    virtual int getWidth(bool imageData) = 0;
    virtual int getHeight(bool imageData) = 0;

protected:
    ~oltTexture() = default;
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
float Timer_GetDelta();

// Pointer position in window pixels.
float Input_GetMousePosX();
float Input_GetMousePosY();
// Wheel movement this frame, 120 units a notch, positive away from the user; 0 when unmoved.
int Input_GetMouseWheel();
// Buttons 0 left, 1 right, 2 middle; keys are CEGUI scan codes 1-255.
// Each is true only in the frame of the change.
bool Input_IsMouseDown(int button);
bool Input_IsMouseUp(int button);
bool Input_IsKeyDown(int key);
bool Input_IsKeyUp(int key);
// UTF-8 text typed this frame; "" when none. Valid until the next frame.
const char* Input_GetChar();

// ---------------------------------------------------------------- drawing

// Begins a scene on a render-target texture, or on the screen for null.
// Scenes nest: a target scene may begin inside the screen's scene or outside
// any frame, and ending it returns drawing to the scene around it, with that
// scene's clipping and transform. A scene starts with clipping off and the
// identity transform. False for a texture that is not a render target, and
// for the screen inside another scene (it is always the outermost). Scenes a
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
// Later batches are transformed: p' = pivot + translation + R(rotation) * S * (p - pivot),
// with R a rotation about z by `rotation` degrees (clockwise on screen, as
// y points down) and S a scale by (scaleX, scaleY).
void Graph_SetTransform(float pivotX, float pivotY, float translationX, float translationY,
                        float rotation, float scaleX, float scaleY);
// Draws `primitives` triangles from vertices[0 .. 3 * primitives). A null
// texture draws untextured (white modulated by the vertex colour).
void Graph_RenderBatch(const oltVertex* vertices, int primitives, oltTexture* texture,
                       BLEND_MODE blend);

// ---------------------------------------------------------------- textures

// A zeroed (transparent black) texture; null when the size is not positive,
// above the maximum, or the engine cannot make it.
oltTexture* Texture_Create(int width, int height);
// A texture that scenes can draw into, cleared to transparent. `mipmaps`
// asks for mipmaps (not offered: ignored); `linear` asks for bilinear
// sampling when drawn. Null on the same failures as Texture_Create.
oltTexture* Texture_CreateRenderTarget(int width, int height, bool mipmaps, bool linear);
// Decodes an image file held in memory (TGA, PNG, JPEG, BMP). `flags` is
// reserved (0). Null when the bytes are not an image the engine reads, or
// are damaged or cut short.
oltTexture* Texture_Load(const char* data, std::uint32_t flags, std::uint32_t size);

// ---------------------------------------------------------------- resources

// Adds a directory (ending in "/") to the search list; relative directories
// are taken relative to the executable's folder. Searched in the order added.
void Resource_AddPath(const char* directory);
// Names are relative to a resource directory; absolute names and names with a
// ".." component are refused.
bool Resource_IsExist(const char* name);
// The whole file, its length written to *size; null (and *size 0) when missing.
// A zero byte follows the data, not counted in *size.
void* Resource_Load(const char* name, std::uint32_t* size);
// Frees data from Resource_Load; null is ignored.
void Resource_Free(void* data);

}  // namespace olt

#endif
