// SignalCatcher.cpp - the handler notes the signal; nothing else is safe in it.
#include "SignalCatcher.h"

#include <SDL.h>

#include <cstdio>

namespace olt {

namespace {

volatile std::sig_atomic_t noted = 0;

const int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void noteSignal(int signal) {
    noted = signal;
}

}  // namespace

SignalCatcher::SignalCatcher() {
    noted = 0;
    // SDL would turn the signal into a quit event, which ends the loop as if
    // the player closed the window: the screenshot written, status 0.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = noteSignal;
        sigemptyset(&handler.sa_mask);
        // Reset at once: a second signal is not ignored while a load goes on.
        handler.sa_flags = SA_RESTART | SA_RESETHAND;
        installed_[i] = sigaction(kSignals[i], &handler, &previous_[i]) == 0;
    }
}

SignalCatcher::~SignalCatcher() {
    for (int i = 0; i < 2; ++i) {
        if (installed_[i]) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
}

int SignalCatcher::caught() {
    return noted;
}

const char* SignalCatcher::name(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: {
        static char text[24];
        std::snprintf(text, sizeof text, "signal %d", signal);
        return text;
    }
    }
}

}  // namespace olt
