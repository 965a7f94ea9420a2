#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_client;
struct wl_display;
struct wl_event_source;
struct wl_interface;
struct wl_resource;

// A Wayland compositor for the clipboard tests, in a thread of its own: a
// seat and the data-control managers it is told to offer, on a socket in
// the runtime folder of the test, with a clipboard that other programs copy
// to and paste from as the test says.
class FakeCompositor {
public:
    // The data-control protocols a compositor may offer.
    enum class Protocol { Ext, Wlr };

    // Listens as WAYLAND_DISPLAY (set beside it) in XDG_RUNTIME_DIR.
    explicit FakeCompositor(const std::vector<Protocol>& offered);
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    // Another program copies data offered in these types.
    void Copy(const std::vector<std::string>& types, const std::string& data);
    // Another program pastes the clipboard in this type: the descriptor the
    // clipboard's owner writes it to, for the test to read.
    int Paste(const std::string& type);
    // The types the clipboard's owner offers, and the one the last copy of
    // another program was read in.
    std::vector<std::string> OfferedTypes();
    std::string TypeRead();
    // Ends the watch of every data-control client ("finished").
    void Finish();

    struct Global;
    struct Offer;
    struct Device;

private:
    // Runs in the compositor's thread and returns once it has.
    void Run(std::function<void()> step);
    void Select(Offer* origin);

    wl_display* display_;
    int wake_;
    wl_event_source* waking_ = nullptr;
    std::vector<std::unique_ptr<Global>> globals_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::function<void()>> steps_;
    std::vector<Device*> devices_;
    wl_resource* source_ = nullptr; // the data-control client's copy
    std::vector<std::string> sourceTypes_;
    std::string typeRead_;
    std::thread thread_;

    friend struct Requests;
};
