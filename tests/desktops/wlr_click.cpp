// A click of the left mouse button at a point of the screen, as a user's pointer gives it, on a
// wlroots compositor (sway) without input devices: through a virtual pointer.
//   wlr_click X Y WIDTH HEIGHT     (the point on a screen of that size)
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

// zwlr_virtual_pointer_manager_v1 and zwlr_virtual_pointer_v1 (wlr-protocols), version 1:
// neither has events.
extern const wl_interface pointerInterface;
// One entry for each argument of "?on": the seat, which the "?" lets be null, then the new object.
// The pointer's interface is declared ahead because this table needs its address before the
// definition below can be given.
const wl_interface* types[] = {&wl_seat_interface, &pointerInterface};
const wl_message managerRequests[] = {{"create_virtual_pointer", "?on", types}};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, managerRequests, 0, nullptr};
// Five nulls, since the longest signature that shares this table, "uuuuu", has five arguments; the
// library looks up an entry for each argument, and plain numbers have no interface.
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
// A request's place in this table is its number on the wire, so the ones that are not sent here
// must keep their places too.
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", nullptr},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", nullptr},
};
const wl_interface pointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                       pointerRequests,           0, nullptr};
// Indexes into pointerRequests: counting from 0, "button" is entry 2 and "destroy" entry 8.
enum : uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kDestroy = 8 };

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

// Called once for each global the compositor announces, during the first roundtrip in main. With
// several seats the first is kept.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}

const wl_registry_listener kListener = {global, [](void*, wl_registry*, uint32_t) {}};

// Milliseconds cut to the protocol's 32 bits: 12 s and 345678000 ns give 12345. The count wraps
// after about 49.7 days.
uint32_t now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<uint32_t>(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

void pause() {
    const timespec tenth = {0, 100 * 1000 * 1000};
    nanosleep(&tenth, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: wlr_click X Y WIDTH HEIGHT\n");
        return 2;
    }
    const auto arg = [argv](int i) {
        return static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10));
    };
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wlr_click: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &globals);
    // The announcements arrive only while events are dispatched; without this wait the manager
    // would still be null below.
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "wlr_click: the compositor offers no virtual pointer\n");
        return 1;
    }
    // Request 0 creates the pointer. The last null holds the place of the new object's id, which
    // the library fills in; a null seat is allowed by the signature.
    wl_proxy* pointer =
        wl_proxy_marshal_flags(globals.manager, 0, &pointerInterface, 1, 0, globals.seat, nullptr);
    // The point goes as a fraction of the size given: 960 540 1920 1080 is the middle of the
    // screen, whatever its real resolution.
    wl_proxy_marshal_flags(pointer, kMotionAbsolute, nullptr, 1, 0, now(), arg(1), arg(2), arg(3),
                           arg(4));
    wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
    wl_display_roundtrip(display);
    pause();  // the window under the pointer learns of it first, as with a hand on the mouse
    // Press and release each end with a frame of their own, so they arrive as two separate events,
    // with the button held for about a tenth of a second.
    for (uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, now(), uint32_t{BTN_LEFT}, state);
        wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
        wl_display_roundtrip(display);
        pause();
    }
    // The flag also frees the proxy on this side, so the pointer must not be used after this call.
    wl_proxy_marshal_flags(pointer, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);
    // The remaining proxies belong to the connection and go before it is closed.
    wl_proxy_destroy(globals.manager);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
