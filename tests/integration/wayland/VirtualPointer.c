/* orlith-wl-pointer WIDTH HEIGHT - a pointer for a Wayland compositor whose
 * seat has none (sway's headless backend), through wlroots' virtual pointer
 * protocol. One device lives as long as the program, so the seat keeps its
 * pointer and clients keep theirs between commands. It reads commands from
 * stdin, one a line, and answers each with "ok" once the compositor has
 * handled it:
 *   move X Y        the pointer to (X, Y) of a WIDTH x HEIGHT layout
 *   down B / up B   button B (1 left, 2 middle, 3 right) pressed / released
 *   click B         down and up
 * Anything else, or a compositor that goes away, ends it with status 1. */
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static int button_code(int button) {
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return -1;
    }
}

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[1]) <= 0 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: orlith-wl-pointer WIDTH HEIGHT (commands on stdin)\n");
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "orlith-wl-pointer: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (manager == NULL) {
        fprintf(stderr, "orlith-wl-pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "orlith-wl-pointer: the compositor refused the pointer\n");
        return 1;
    }
    printf("ok\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char verb[16];
        int a = 0, b = 0;
        const int n = sscanf(line, "%15s %d %d", verb, &a, &b);
        const int code = n == 2 ? button_code(a) : -1;
        if (n == 3 && strcmp(verb, "move") == 0 && a >= 0 && b >= 0 && (uint32_t)a < width &&
            (uint32_t)b < height) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (code >= 0 && (strcmp(verb, "down") == 0 || strcmp(verb, "click") == 0)) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            if (verb[0] == 'c') {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code, WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (code >= 0 && strcmp(verb, "up") == 0) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            fprintf(stderr, "orlith-wl-pointer: not a command: %s", line);
            return 1;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "orlith-wl-pointer: lost the Wayland display\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat != NULL) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
