// A connection of the tests' own to a Wayland compositor, which hands each global the compositor
// offers to its owner as it binds them: what the sessions' input devices are made on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

struct wl_display;
struct wl_registry;

namespace klikolov::testkit {

class WaylandClient {
public:
    // Called once for each global: the registry to bind it from, its name, interface and version.
    using Bind = std::function<void(wl_registry* registry, std::uint32_t name, const char* interface,
                                    std::uint32_t version)>;

    // Connects to the compositor's socket and hands every global it offers to `bind` before it
    // returns. Throws std::runtime_error if there is no compositor there.
    WaylandClient(const std::filesystem::path& socket, Bind bind);
    // Ends the connection; whatever was bound from it is destroyed first, by its owner.
    ~WaylandClient();
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    // Returns once the compositor has dealt with every request sent so far; false if the connection
    // is lost.
    bool Sync();

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);

    Bind bind_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
};

}  // namespace klikolov::testkit
