// game_input.cpp - the input a game needs: every event goes to the GUI
// first, in the order the player made it (CEGUI::OrlithInput), and the game
// gets only what the GUI leaves. The arrow keys fly a ship and a click on the
// playfield puts it there, but not while the pointer is over a window or an
// edit box has the keyboard. On top of minimal.cpp: CEGUI's own pointer and
// a window the player may resize. The ship is a
// picture (ship.png beside the program) drawn under the GUI with the engine's
// two sprite calls, Texture_LoadFile and Graph_RenderQuad.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <orlith/olt.h>
#include <cstdio>
#include <cmath>
#include <string>

namespace {

float playerX = 400.0f, playerY = 450.0f;  // the ship's centre
float heading = 0.0f;  // degrees clockwise from up: where the ship last flew
olt::oltTexture* ship = nullptr;  // null (no ship.png): a plain square instead

// The ship, turned to its heading, over its shadow: the same picture tinted
// translucent black. A quad is the whole texture, placed by its top-left corner.
void drawShip() {
    const std::uint32_t colour = ship ? 0xFFFFFFFF : 0xFFE0B040;  // no picture: a gold square
    olt::Graph_RenderQuad(ship, playerX - 12, playerY - 12, 32, 32, heading, 0x60000000);
    olt::Graph_RenderQuad(ship, playerX - 16, playerY - 16, 32, 32, heading, colour);
}

// What it throws ends the loop: the engine catches it, System_Start returns false.
bool frame() {
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF205030);
    static CEGUI::OrlithInput input;  // the GUI first: time, size, every event in its order
    input.injectFrame();
    for (const olt::oltEvent* e : input.unhandledEvents())  // what the GUI left
        if (e->type == olt::OLT_EVENT_BUTTON_DOWN && e->button == 0) {
            playerX = e->x;  // a click on the playfield
            playerY = e->y;
        }
    const auto held = [](int key) { return input.isKeyHeldByGame(key) ? 1 : 0; };
    const int dx = held(olt::OLT_KEY_RIGHT) - held(olt::OLT_KEY_LEFT);
    const int dy = held(olt::OLT_KEY_DOWN) - held(olt::OLT_KEY_UP);
    const float step = 200.0f * olt::Timer_GetDelta();  // pixels a second
    playerX += step * static_cast<float>(dx);
    playerY += step * static_cast<float>(dy);
    if (dx != 0 || dy != 0)
        heading = static_cast<float>(std::atan2(dx, -dy) * 180.0 / 3.14159265358979323846);
    // The game draws first: the GUI leaves clipping and the transform set.
    drawShip();
    CEGUI::System::getSingleton().renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

}  // namespace

int main() {
    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "Orlith + CEGUI: game input");
    olt::System_SetState(olt::OLT_BOOL_RESIZABLE, true);
    olt::System_SetState(olt::OLT_BOOL_HIDE_CURSOR, true);  // CEGUI draws the pointer
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }
    CEGUI::Exception::setStdErrEnabled(false);  // said once, by the catch below
    bool ok = false;
    try {
        CEGUI::OrlithRenderer::bootstrapSystem();
        for (const char* dir : {"/schemes/", "/imagesets/", "/looknfeel/", "/fonts/"})
            olt::Resource_AddPath((ORLITH_CEGUI_DATAFILES + std::string(dir)).c_str());
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        gui.getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
        gui.setRootWindow(CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow"));
        CEGUI::Window* chat = gui.getRootWindow()->createChild("TaharezLook/FrameWindow");
        chat->setArea({0.02f, 0}, {0.02f, 0}, {0.45f, 0}, {0.3f, 0});
        chat->setText("Chat: click here to type");
        chat->createChild("TaharezLook/Editbox")->setArea({0, 20}, {1, -70}, {1, -40}, {0, 32});
        // CEGUI leaves the close button to the program: it hides the window.
        chat->subscribeEvent(CEGUI::FrameWindow::EventCloseClicked, [chat](const CEGUI::EventArgs&) {
            chat->hide();
            return true;
        });
        // The program's own folder, where ship.png is: the engine takes a
        // relative resource directory from the executable's folder.
        olt::Resource_AddPath("./");
        ship = olt::Texture_LoadFile("ship.png");  // null: the engine has said why
        ok = olt::System_Start();
    } catch (const CEGUI::Exception& e) {  // one line naming the file; CEGUI.log has more
        std::fprintf(stderr, "game_input: %s\n", CEGUI::OrlithResourceProvider::describe(e).c_str());
    }
    if (ship) ship->release();
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    // SIGINT or SIGTERM ended the run: 128 + the signal, as a shell reports it.
    const int signal = olt::System_GetState(olt::OLT_INT_END_SIGNAL);
    olt::Engine_Release();
    if (signal != 0) return 128 + signal;
    return ok ? 0 : 1;
}
