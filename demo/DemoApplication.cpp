// DemoApplication.cpp - start-up and shutdown in their fixed order. Whatever
// was made is taken down in reverse, also after a failure, so that every
// engine object is freed before the engine is released.
#include "DemoApplication.h"

#include "DemoScene.h"
#include "FrameFunction.h"
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <exception>
#include <iostream>
#include <string>

namespace {

const char* const dataDirectories[] = {
    "datafiles/schemes/", "datafiles/imagesets/", "datafiles/fonts/",
    "datafiles/layouts/", "datafiles/looknfeel/", "datafiles/xml_schemas/",
};

// The files the demo asks for by name. The resource provider hands CEGUI
// empty data for a missing file, which CEGUI's parser reports without the
// file's name, so the entry looks for them first.
const char* const demoFiles[] = {
    "TaharezLook.scheme", "DejaVuSans-10.font", "GPN-2000-001437.tga", "Demo7Windows.layout",
};

void requireDemoFiles() {
    for (const char* file : demoFiles)
        if (!olt::Resource_IsExist(file))
            CEGUI_THROW(CEGUI::FileIOException(
                CEGUI::String("data file '") + file +
                "' not found: the demo reads its data from datafiles/ beside its executable"));
}

// One line on stderr; the details (and a backtrace) are in CEGUI.log.
void report(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "orlith-demo: " << message << std::endl;
}

// Runs a step and reports what it throws; false when it threw.
template <typename Step>
bool guarded(Step step) {
    try {
        step();
        return true;
    } catch (const CEGUI::Exception& e) {
        report(e.getMessage().c_str());
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown error");
    }
    return false;
}

}  // namespace

// The engine says why it failed on stderr itself; the run then fails too.
int runDemo() {
    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "Orlith Game Engine - Tamblin");
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, &frameFunction);
    olt::System_SetState(olt::OLT_INT_FRAME_RATE, 60);
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 800);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 600);
    olt::System_SetState(olt::OLT_BOOL_RESIZABLE, true);
    // The skin draws the pointer; the system's would be a second one.
    olt::System_SetState(olt::OLT_BOOL_HIDE_CURSOR, true);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }

    // CEGUI writes every exception it makes to stderr in full; the entry
    // reports the one that stops the demo in a single line instead.
    CEGUI::Exception::setStdErrEnabled(false);
    takeFrameException();  // nothing from an earlier run

    CEGUI::OrlithRenderer* renderer = nullptr;
    CEGUI::OrlithResourceProvider* provider = nullptr;
    CEGUI::OrlithImageCodec* codec = nullptr;
    bool loopFailed = false;  // a screenshot that could not be written, for one
    CEGUI::OrlithClipboardProvider clipboard;  // outlives the system
    bool ok = guarded([&] {
        renderer = CEGUI::OrlithRenderer::create();
        provider = new CEGUI::OrlithResourceProvider;
        codec = new CEGUI::OrlithImageCodec;
        CEGUI::System::create(*renderer, provider, nullptr, codec, nullptr, "", "CEGUI.log");
        CEGUI::System::getSingleton().getClipboard()->setNativeProvider(&clipboard);
        for (const char* directory : dataDirectories) provider->addResourcePath(directory);
        requireDemoFiles();
        createDemoScene();
        loopFailed = !olt::System_Start();
        if (std::exception_ptr failure = takeFrameException()) std::rethrow_exception(failure);
    });

    // The system goes first: its windows and fonts still use the renderer.
    if (CEGUI::System::getSingletonPtr()) ok = guarded([] { CEGUI::System::destroy(); }) && ok;
    CEGUI::OrlithRenderer::destroy(renderer);
    delete provider;
    delete codec;
    olt::Engine_Release();
    return ok && !loopFailed ? 0 : 1;
}
