/*
 * Sends window requests that Qt leaves out, using the X11 or Wayland connection Qt has already
 * opened. On X11 that means rewriting two title properties. On Wayland, connection() sets up one
 * shared Connection on first use, with a private event queue on which the registry handler binds
 * activation, GTK shell and seat. The seat's pointer and keyboard then record the serial of each
 * press, and requestActivation() spends the latest one on a token. Requests go out as raw opcodes,
 * so the interface tables and the opcode enums must agree.
 */
#include "Desktop.h"

#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <string_view>

namespace nestry::toolkit::desktop {

namespace {

// --- the protocols libwayland does not describe, as far as the program speaks them

// xdg_activation_v1 (wayland-protocols, staging), version 1.
extern const wl_interface activationTokenInterface;
// One entry per argument, null where it is not an object. get_activation_token reads from entry 0,
// its new token; activate starts at entry 1, so its string meets null and its object wl_surface.
const wl_interface* activationTypes[] = {&activationTokenInterface, nullptr, &wl_surface_interface};
// A request's position here is its opcode on the wire, so unused ones such as destroy must keep
// their place: get_activation_token is 1 because destroy is 0.
const wl_message activationRequests[] = {
    {"destroy", "", nullptr},
    {"get_activation_token", "n", activationTypes},
    {"activate", "so", activationTypes + 1},
};
const wl_interface activationInterface = {"xdg_activation_v1", 1, 3,
                                          activationRequests,  0, nullptr};
enum : uint32_t { kGetActivationToken = 1, kActivate = 2 };

// set_serial reads entries 0 and 1 (number, seat), set_app_id only entry 0, and set_surface starts
// at entry 2.
const wl_interface* tokenTypes[] = {nullptr, &wl_seat_interface, &wl_surface_interface};
const wl_message tokenRequests[] = {
    {"set_serial", "uo", tokenTypes},
    {"set_app_id", "s", tokenTypes},
    {"set_surface", "o", tokenTypes + 2},
    {"commit", "", nullptr},
    {"destroy", "", nullptr},
};
const wl_message tokenEvents[] = {{"done", "s", tokenTypes}};
// The counts, 5 requests and 1 event, must match the arrays, since libwayland has no other way to
// know their length.
const wl_interface activationTokenInterface = {
    "xdg_activation_token_v1", 1, 5, tokenRequests, 1, tokenEvents};
enum : uint32_t { kSetSerial = 0, kSetAppId = 1, kSetSurface = 2, kCommit = 3, kDestroy = 4 };

// gtk_shell1 and gtk_surface1 (GNOME's compositor), version 1: every event of that version,
// which libwayland must be able to read, and the requests up to the one the program sends.
extern const wl_interface gtkSurfaceInterface;
const wl_interface* gtkTypes[] = {
    &gtkSurfaceInterface, &wl_surface_interface, nullptr, nullptr, nullptr, nullptr};
const wl_message gtkShellRequests[] = {{"get_gtk_surface", "no", gtkTypes}};
const wl_message gtkShellEvents[] = {{"capabilities", "u", gtkTypes + 2}};
const wl_interface gtkShellInterface = {"gtk_shell1", 1, 1, gtkShellRequests, 1, gtkShellEvents};
const wl_message gtkSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", gtkTypes + 2},
    {"set_modal", "", nullptr},
};
const wl_message gtkSurfaceEvents[] = {{"configure", "a", gtkTypes + 2}};
const wl_interface gtkSurfaceInterface = {"gtk_surface1",     1, 2,
                                          gtkSurfaceRequests, 1, gtkSurfaceEvents};
enum : uint32_t { kGetGtkSurface = 0, kSetModal = 1 };

// xdg_toplevel's request of its title (xdg-shell, stable), on Qt's own toplevel.
enum : uint32_t { kSetTitle = 2 };

// --- the program's own objects on Qt's Wayland connection

// They live on a queue of their own, which the program dispatches itself, so that Qt never
// sees them. The program's own pointer and keyboard on the seat receive what Qt's receive;
// they keep the serial of the user's latest press, which an activation token needs.
struct Connection {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    // This and the two proxies below stay null where the compositor does not announce the global;
    // callers test for that.
    wl_proxy* activation = nullptr;
    wl_proxy* gtkShell = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    uint32_t pressSerial = 0;
    // Tells "no press yet" apart from a press whose serial happens to be 0.
    bool pressed = false;
};

void* integrationResource(const char* name) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? native->nativeResourceForIntegration(name) : nullptr;
}

void* windowResource(const char* name, QWindow& window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // A window has no handle until its platform window is created, and so no native resource to
    // ask for.
    return native && window.handle() ? native->nativeResourceForWindow(name, &window) : nullptr;
}

void pressed(Connection& connection, uint32_t serial) {
    connection.pressSerial = serial;
    connection.pressed = true;
}

// libwayland aborts on an event whose listener entry is null, so even ignored events need an empty
// function. The seat is bound at version 1 and its devices inherit that, so the five events set
// here are all that can arrive.
wl_pointer_listener pointerListener() {
    wl_pointer_listener listener{};
    listener.enter = [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {};
    listener.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {};
    listener.motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {};
    listener.button = [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t,
                         uint32_t state) {
        // Releases are passed over: after a press with serial 41 and its release with 42,
        // pressSerial stays 41.
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            pressed(*static_cast<Connection*>(data), serial);
    };
    listener.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    return listener;
}

wl_keyboard_listener keyboardListener() {
    wl_keyboard_listener listener{};
    // The descriptor belongs to the receiver, so each keymap event would leak one if it were not
    // closed.
    listener.keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); };
    listener.enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {};
    listener.leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {};
    listener.key = [](void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t,
                      uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            pressed(*static_cast<Connection*>(data), serial);
    };
    listener.modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    };
    return listener;
}

// libwayland keeps the pointer to a listener rather than a copy, so the listeners have to outlive
// the proxies they serve.
const wl_pointer_listener kPointerListener = pointerListener();
const wl_keyboard_listener kKeyboardListener = keyboardListener();

wl_seat_listener seatListener() {
    wl_seat_listener listener{};
    listener.capabilities = [](void* data, wl_seat* seat, uint32_t capabilities) {
        auto& connection = *static_cast<Connection*>(data);
        // The seat can announce its capabilities more than once; the null check keeps a repeat
        // from creating a second pointer.
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !connection.pointer) {
            connection.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(connection.pointer, &kPointerListener, &connection);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !connection.keyboard) {
            connection.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(connection.keyboard, &kKeyboardListener, &connection);
        }
    };
    return listener;
}

const wl_seat_listener kSeatListener = seatListener();

// The token's one event, laid out as libwayland's generated listeners are.
struct TokenListener {
    void (*done)(void* data, wl_proxy* token, const char* name);
};
// The name is only valid during the callback, so it is copied into the string that
// requestActivation() passed as data.
const TokenListener kTokenListener = {
    [](void* data, wl_proxy*, const char* name) { *static_cast<std::string*>(data) = name; }};

template <class Listener>
void (**listenerOf(const Listener& listener))(void) {
    // libwayland takes any listener as an array of function pointers, which a struct holding
    // nothing but such pointers matches. The const cast only satisfies its signature.
    return reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener));
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& connection = *static_cast<Connection*>(data);
    const std::string_view kind(interface);
    // The first global of each kind wins, so a second seat is ignored. Binding at version 1 keeps
    // the compositor to the events the tables describe.
    if (kind == activationInterface.name && !connection.activation) {
        connection.activation =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &activationInterface, 1));
    } else if (kind == gtkShellInterface.name && !connection.gtkShell) {
        connection.gtkShell =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &gtkShellInterface, 1));
    } else if (kind == wl_seat_interface.name && !connection.seat) {
        connection.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        // Attached before the next dispatch, because events for a proxy without a listener are
        // dropped and the capabilities would be lost.
        wl_seat_add_listener(connection.seat, &kSeatListener, &connection);
    }
}

const wl_registry_listener kRegistryListener = {global, [](void*, wl_registry*, uint32_t) {}};

// The connection, made when first needed (the first window shown, before any input), on
// Wayland only.
Connection* connection() {
    // Runs once, and its result is kept even when null, so a failed first attempt is not repeated.
    static Connection* made = []() -> Connection* {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return nullptr;
        auto* display = static_cast<wl_display*>(integrationResource("wl_display"));
        if (!display)
            return nullptr;
        auto* connection = new Connection;
        connection->display = display;
        connection->queue = wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        // Only the wrapper changes queue; moving the display itself would affect Qt's objects. The
        // registry is born on the private queue, and so is whatever is bound or created through
        // it, leaving no moment when an event could land on Qt's queue.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), connection->queue);
        connection->registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(connection->registry, &kRegistryListener, connection);
        // Two round trips are needed: the seat is bound while the first is dispatched, so its
        // capabilities, and the pointer and keyboard requested in answer, come only with the
        // second.
        wl_display_roundtrip_queue(display, connection->queue);  // the globals
        wl_display_roundtrip_queue(display, connection->queue);  // the seat's devices
        // What Qt's thread read for the program's objects is handled whenever the program
        // waits, so that nothing piles up.
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, qApp, [connection] {
                             // Handles only events already queued; it neither reads the socket nor
                             // blocks.
                             wl_display_dispatch_queue_pending(connection->display,
                                                               connection->queue);
                         });
        return connection;
    }();
    return made;
}

// Waits for the server's reply, which the caller must free. The 0 asks the server to create a
// missing atom, so XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atom(xcb_connection_t* x11, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x11, xcb_intern_atom(x11, 0, static_cast<uint16_t>(std::string_view(name).size()), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return value;
}

}  // namespace

void clearTitle(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection()) {
        xcb_connection_t* connection = x11->connection();
        const auto id = static_cast<xcb_window_t>(window.winId());
        static const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
        static const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
        // A length of 0 leaves the property present but empty. Both names are replaced, since a
        // window manager that finds no _NET_WM_NAME may fall back to WM_NAME.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, "");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, "");
        xcb_flush(connection);
        return;
    }
    // Inside this branch the name means the function again, and calling it also starts the
    // recording of presses.
    if (connection()) {
        if (auto* toplevel = static_cast<wl_proxy*>(windowResource("xdg_toplevel", window))) {
            wl_proxy_marshal_flags(toplevel, kSetTitle, nullptr, wl_proxy_get_version(toplevel), 0,
                                   "");
        }
    }
}

void markModal(QWindow& dialog) {
    Connection* wayland = connection();
    auto* surface = static_cast<wl_surface*>(windowResource("surface", dialog));
    if (!wayland || !wayland->gtkShell || !surface) {
        return;
    }
    // The null argument holds the place of the new object's id, which libwayland fills in.
    wl_proxy* gtkSurface = wl_proxy_marshal_flags(wayland->gtkShell, kGetGtkSurface,
                                                  &gtkSurfaceInterface, 1, 0, nullptr, surface);
    wl_proxy_marshal_flags(gtkSurface, kSetModal, nullptr, 1, 0);
    // Version 1 has no destructor: the compositor's object goes with the surface.
    wl_proxy_destroy(gtkSurface);
    wl_display_flush(wayland->display);
}

// Asks for a token, waits for its name, then activates the window with it. True means the request
// was sent, not that the compositor granted it.
bool requestActivation(QWindow& window, QWindow* origin) {
    Connection* wayland = connection();
    auto* target = static_cast<wl_surface*>(windowResource("surface", window));
    if (!wayland || !wayland->activation || !target) {
        return false;
    }
    // The presses read so far, the one that asked for this among them.
    wl_display_dispatch_queue_pending(wayland->display, wayland->queue);
    // Null when there is no origin or it has no surface; the token then names the target window
    // instead.
    auto* from = origin ? static_cast<wl_surface*>(windowResource("surface", *origin)) : nullptr;

    wl_proxy* token = wl_proxy_marshal_flags(wayland->activation, kGetActivationToken,
                                             &activationTokenInterface, 1, 0, nullptr);
    // The listener writes here through a bare pointer, so the string must outlive the token, which
    // is destroyed before the function returns.
    std::string name;
    wl_proxy_add_listener(token, listenerOf(kTokenListener), &name);
    // Without a recorded press there is no serial to offer, so the request is left out and the
    // compositor decides.
    if (wayland->pressed && wayland->seat) {
        wl_proxy_marshal_flags(token, kSetSerial, nullptr, 1, 0, wayland->pressSerial,
                               wayland->seat);
    }
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty()) {
        wl_proxy_marshal_flags(token, kSetAppId, nullptr, 1, 0, appId.constData());
    }
    wl_proxy_marshal_flags(token, kSetSurface, nullptr, 1, 0, from ? from : target);
    wl_proxy_marshal_flags(token, kCommit, nullptr, 1, 0);
    // The compositor answers the commit at once; the window is brought forward as soon as it
    // can be, as for the press itself.
    wl_display_roundtrip_queue(wayland->display, wayland->queue);
    // The flag frees the client's proxy together with the request, so token must not be used from
    // here on.
    wl_proxy_marshal_flags(token, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    // Still empty if the round trip failed or brought no done event; nothing is activated then.
    if (name.empty()) {
        return false;
    }
    wl_proxy_marshal_flags(wayland->activation, kActivate, nullptr, 1, 0, name.c_str(), target);
    wl_display_flush(wayland->display);
    return true;
}

}  // namespace nestry::toolkit::desktop
