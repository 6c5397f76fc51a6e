// A connection of the tests' own to a Wayland compositor.
#include "WaylandClient.h"

#include <wayland-client.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace klikolov::testkit {

// Connects to a compositor and passes each global it announces to the owner's callback. The
// announcements arrive as events during the constructor's round trip, where Global runs for each,
// so binding is over once the constructor returns.
WaylandClient::WaylandClient(const std::filesystem::path& socket, Bind bind) : bind_(std::move(bind)) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + socket.string());
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener{&WaylandClient::Global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display_);
}

WaylandClient::~WaylandClient() {
    // The registry belongs to the connection, so it is freed before that closes.
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool WaylandClient::Sync() { return wl_display_roundtrip(display_) >= 0; }

void WaylandClient::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version) {
    // data is the object given to wl_registry_add_listener.
    static_cast<WaylandClient*>(data)->bind_(registry, name, interface, version);
}

}  // namespace klikolov::testkit
