// Pads.cpp - SDL's controller events to the engine's numbered controllers.
#include "Pads.h"

#include "Input.h"
#include "Printable.h"

#include <SDL.h>

#include <cstdio>

namespace olt {

static_assert(int{OLT_PAD_BUTTONS} == int{SDL_CONTROLLER_BUTTON_MAX} &&
                  int{OLT_PAD_AXES} == int{SDL_CONTROLLER_AXIS_MAX},
              "OLT_PAD_BUTTON and OLT_PAD_AXIS follow SDL's numbering");

void Pads::start() {
    if (started_) {
        return;
    }
    // Offscreen there is no window that could have the focus, and SDL would
    // drop every press for the want of one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "offscreen") == 0) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE are read
    // here, by SDL itself, on top of its own mappings.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "orlith: System_Initiate: game controllers are not available: %s\n",
                     SDL_GetError());
        return;
    }
    started_ = true;
}

void Pads::stop() {
    for (SDL_GameController*& controller : open_) {
        if (controller != nullptr) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
        }
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started_ = false;
    }
}

int Pads::numberOf(SDL_JoystickID instance) const {
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (open_[i] != nullptr && instance_[i] == instance) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Pads::attach(int deviceIndex, Input& input) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL may say so twice (a mapping added for a joystick it had).
    if (instance < 0 || numberOf(instance) >= 0) {
        return;
    }
    const char* name = SDL_GameControllerNameForIndex(deviceIndex);
    const std::string shown = printable(name != nullptr ? name : "a controller", 100);
    const int pad = input.freePad();
    if (pad < 0) {
        std::fprintf(stderr, "orlith: controller '%s' left out: %d are attached already\n",
                     shown.c_str(), Input::kPads);
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        std::fprintf(stderr, "orlith: controller '%s' cannot be opened: %s\n", shown.c_str(),
                     SDL_GetError());
        return;
    }
    open_[static_cast<std::size_t>(pad)] = controller;
    instance_[static_cast<std::size_t>(pad)] = instance;
    input.padAttached(pad, name != nullptr ? name : "");
    // What is already held when it attaches is where it starts.
    for (int a = 0; a < Input::kPadAxes; ++a) {
        const Sint16 raw = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
        if (raw != 0) {
            input.padAxis(pad, a, static_cast<float>(raw) / 32767.0f);
        }
    }
}

bool Pads::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        // A joystick SDL cannot map is said once; a controller arrives as
        // SDL_CONTROLLERDEVICEADDED as well.
        if (started_ && SDL_IsGameController(event.jdevice.which) == SDL_FALSE) {
            const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(event.jdevice.which), guid, sizeof guid);
            std::fprintf(stderr,
                         "orlith: joystick '%s' (%s) left out: no controller mapping "
                         "(SDL_GAMECONTROLLERCONFIG can give one)\n",
                         printable(name != nullptr ? name : "", 100).c_str(), guid);
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        if (started_) {
            attach(event.cdevice.which, input);
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
        const int pad = numberOf(event.cdevice.which);
        if (pad >= 0) {
            input.padRemoved(pad);
            SDL_GameControllerClose(open_[static_cast<std::size_t>(pad)]);
            open_[static_cast<std::size_t>(pad)] = nullptr;
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        input.padButton(numberOf(event.cbutton.which), event.cbutton.button,
                        event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        input.padAxis(numberOf(event.caxis.which), event.caxis.axis,
                      static_cast<float>(event.caxis.value) / 32767.0f);
        return true;
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYBATTERYUPDATED:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
        return true;  // the raw joystick's view of the same, or not offered
    default:
        return false;
    }
}

}  // namespace olt
