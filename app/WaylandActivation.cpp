#include "app/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <optional>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// The compositor's objects the program binds beside Qt, on a queue of its own on Qt's
// connection, so that Qt's own dispatching never sees their events: the activation protocol, and
// a keyboard of the program's own on the seat, whose events tell the serial of the latest key the
// program got, which the compositor wants as proof that the program acts for its user.
struct Globals
{
    wl_event_queue *queue = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_seat *seat = nullptr;
    wl_keyboard *keyboard = nullptr;
    std::optional<uint32_t> latestSerial;
};

void keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t)
{
    ::close(fd);
}
void entered(void *data, wl_keyboard *, uint32_t serial, wl_surface *, wl_array *)
{
    static_cast<Globals *>(data)->latestSerial = serial;
}
void left(void *data, wl_keyboard *, uint32_t, wl_surface *)
{
    // Without the keyboard the program has nothing to hand on.
    static_cast<Globals *>(data)->latestSerial.reset();
}
void pressed(void *data, wl_keyboard *, uint32_t serial, uint32_t, uint32_t, uint32_t)
{
    static_cast<Globals *>(data)->latestSerial = serial;
}
void modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeats(void *, wl_keyboard *, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {keymap, entered, left, pressed, modifiers, repeats};

// A keyboard is asked of the seat only while it has one: asking a seat without one ends the
// connection.
void seatCapabilities(void *data, wl_seat *seat, uint32_t capabilities)
{
    auto *globals = static_cast<Globals *>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && !globals->keyboard) {
        globals->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(globals->keyboard, &kKeyboardListener, globals);
    } else if (!hasKeyboard && globals->keyboard) {
        if (wl_keyboard_get_version(globals->keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(globals->keyboard);
        } else {
            wl_keyboard_destroy(globals->keyboard);
        }
        globals->keyboard = nullptr;
        globals->latestSerial.reset();
    }
}
void seatName(void *, wl_seat *, const char *) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface,
               uint32_t version)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !globals->activation) {
        globals->activation = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        // Version 3 has wl_keyboard.release.
        globals->seat = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(globals->seat, &kSeatListener, globals);
    }
}

void removed(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, removed};

wl_display *qtDisplay()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return nullptr;
    }
    return static_cast<wl_display *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

// Made once, on the first call.
Globals &globalsOf(wl_display *display)
{
    static Globals globals;
    static const bool made = [display] {
        globals.queue = wl_display_create_queue(display);
        wl_registry *registry = wl_display_get_registry(display);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(registry), globals.queue);
        wl_registry_add_listener(registry, &kRegistryListener, &globals);
        // The globals, then the seat's capabilities.
        wl_display_roundtrip_queue(display, globals.queue);
        wl_display_roundtrip_queue(display, globals.queue);
        wl_registry_destroy(registry);
        return true;
    }();
    (void)made;
    return globals;
}

struct Token
{
    std::optional<std::string> text;
};

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    static_cast<Token *>(data)->text = token;
}

const xdg_activation_token_v1_listener kTokenListener = {tokenDone};

} // namespace

void prepareWaylandActivation()
{
    if (wl_display *display = qtDisplay()) {
        globalsOf(display);
    }
}

void requestWaylandActivation(QWindow *window)
{
    wl_display *display = qtDisplay();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *target =
        window && display
            ? static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window))
            : nullptr;
    if (!target) {
        return;
    }
    Globals &globals = globalsOf(display);
    if (!globals.activation) {
        return;
    }
    // What the keyboard did since the last time.
    wl_display_roundtrip_queue(display, globals.queue);
    // The window that has the keyboard, as the one that hands it on.
    QWindow *focused = QGuiApplication::focusWindow();
    auto *source =
        focused ? static_cast<wl_surface *>(native->nativeResourceForWindow("surface", focused))
                : nullptr;
    Token token;
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(globals.activation);
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    if (globals.latestSerial && globals.seat) {
        xdg_activation_token_v1_set_serial(request, *globals.latestSerial, globals.seat);
    }
    if (source) {
        xdg_activation_token_v1_set_surface(request, source);
    }
    xdg_activation_token_v1_commit(request);
    wl_display_roundtrip_queue(display, globals.queue);
    xdg_activation_token_v1_destroy(request);
    if (token.text) {
        xdg_activation_v1_activate(globals.activation, token.text->c_str(), target);
        wl_display_flush(display);
    }
}
