// DemoApplication.cpp - start-up and shutdown in their fixed order. Whatever
// was made is taken down in reverse, also after a failure, so that every
// engine object is freed before the engine is released.
#include "DemoApplication.h"

#include "DemoScene.h"
#include "FrameFunction.h"
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithLogger.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <csignal>
#include <exception>
#include <memory>
#include <iostream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ORLITH_DEMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLITH_DEMO_ASAN 1
#endif
#endif

#ifdef ORLITH_DEMO_ASAN
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace {

const char* const dataDirectories[] = {
    "datafiles/schemes/", "datafiles/imagesets/", "datafiles/fonts/",
    "datafiles/layouts/", "datafiles/looknfeel/", "datafiles/xml_schemas/",
};

#ifdef ORLITH_DEMO_ASAN
// CEGUI's Expat parser module frees its parser only after XML_Parse returns,
// so a handler that throws (a scheme whose picture is missing) leaves the
// parser behind. CEGUI unloads the module with the system, and
// LeakSanitizer would then see the leak in an unknown module, which no
// suppression can name; kept mapped, it is named and suppressed.
void keepCeguiParserLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) -> int {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "ExpatParser") != nullptr)
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

// One line on stderr; the details (and a backtrace) are in CEGUI.log.
void report(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "orlith-demo: " << message << std::endl;
}

// SIGINT or SIGTERM, once one has asked the demo to end.
int endSignal() {
    return olt::System_GetState(olt::OLT_INT_END_SIGNAL);
}

// Reports the exception being handled.
void reportCaught(const CEGUI::OrlithResourceProvider* provider) {
    try {
        throw;
    } catch (const std::exception& e) {
        // CEGUI's messages often name no file ("XML Parsing error 'no
        // element found' at line 1"); the provider knows which it was.
        // Without a provider yet, the message alone (std::bad_alloc in words).
        report((provider ? provider->describeFailure(e) : CEGUI::OrlithResourceProvider::describe(e)).c_str());
    } catch (...) {
        report("unknown error");
    }
}

// Runs a step and reports what it throws; false when it threw. A load that
// a signal stopped is not reported: the signal is what happened.
template <typename Step>
bool guarded(const CEGUI::OrlithResourceProvider* const& provider, Step step) {
    try {
        step();
        return true;
    } catch (...) {
        if (endSignal() == 0) reportCaught(provider);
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
    resetFramePump();  // nothing from an earlier run

    CEGUI::OrlithRenderer* renderer = nullptr;
    CEGUI::OrlithResourceProvider* provider = nullptr;
    CEGUI::OrlithImageCodec* codec = nullptr;
    bool loopFailed = false;  // a screenshot that could not be written, for one
    bool looped = false;
    CEGUI::OrlithClipboardProvider clipboard;  // outlives the system
    std::unique_ptr<CEGUI::OrlithLogger> logger;  // outlives it too
    bool ok = guarded(provider, [&] {
        renderer = CEGUI::OrlithRenderer::create();
        provider = new CEGUI::OrlithResourceProvider;
        codec = new CEGUI::OrlithImageCodec;
        // In the working directory when it can be written, else in the
        // user's state directory, with one line saying where; a regular
        // file either way. A logger made before keeps its own file.
        if (!CEGUI::Logger::getSingletonPtr()) {
            logger = std::make_unique<CEGUI::OrlithLogger>();
            logger->setLogFilename("CEGUI.log");
        }
        CEGUI::System::create(*renderer, provider, nullptr, codec, nullptr, "", "CEGUI.log");
        CEGUI::System::getSingleton().getClipboard()->setNativeProvider(&clipboard);
        for (const char* directory : dataDirectories) provider->addResourcePath(directory);
        createDemoScene();
        looped = true;  // the engine says why the loop ended, a signal included
        loopFailed = !olt::System_Start();
        if (std::exception_ptr failure = takeFrameException()) std::rethrow_exception(failure);
    });

#ifdef ORLITH_DEMO_ASAN
    keepCeguiParserLoaded();
#endif
    // The system goes first: its windows and fonts still use the renderer.
    if (CEGUI::System::getSingletonPtr())
        ok = guarded(provider, [] { CEGUI::System::destroy(); }) && ok;
    CEGUI::OrlithRenderer::destroy(renderer);
    delete provider;
    delete codec;
    // Asked to end: everything is released all the same, and the status
    // says so, as a shell's would for a program the signal ended.
    const int signal = endSignal();
    if (signal != 0 && !looped)
        report(signal == SIGINT ? "ended by SIGINT" : signal == SIGTERM ? "ended by SIGTERM" : "ended by a signal");
    olt::Engine_Release();
    if (signal != 0) return 128 + signal;
    return ok && !loopFailed ? 0 : 1;
}
