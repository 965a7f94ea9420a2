#include "tests/agent/FakeCompositor.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

namespace {

struct Interfaces {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};
const Interfaces Ext = {
    &ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
    &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface};
const Interfaces Wlr = {
    &zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
    &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

// The events' numbers, the same in both protocols.
enum : std::uint32_t {
    DeviceDataOffer = 0,
    DeviceSelection = 1,
    DeviceFinished = 2,
    SourceSend = 0,
    SourceCancelled = 1,
    OfferOffer = 0,
};

void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

} // namespace

struct FakeCompositor::Global {
    FakeCompositor* compositor;
    const Interfaces* interfaces;
};

struct FakeCompositor::Device {
    FakeCompositor* compositor;
    const Interfaces* interfaces;
    wl_resource* resource;
};

// A copy as one data-control client sees it: another program's data, or
// the copy of the client that owns the clipboard.
struct FakeCompositor::Offer {
    FakeCompositor* compositor;
    std::vector<std::string> types;
    std::string data;
    bool fromSource;
};

// The requests of the data-control clients, in the order of each interface's
// requests.
struct Requests {
    static inline std::map<wl_resource*, std::vector<std::string>> sourceTypes;

    struct Manager {
        void (*createSource)(wl_client*, wl_resource*, std::uint32_t);
        void (*getDevice)(wl_client*, wl_resource*, std::uint32_t, wl_resource*);
        void (*destroy)(wl_client*, wl_resource*);
    };
    struct Device {
        void (*setSelection)(wl_client*, wl_resource*, wl_resource*);
        void (*destroy)(wl_client*, wl_resource*);
        void (*setPrimarySelection)(wl_client*, wl_resource*, wl_resource*);
    };
    struct Source {
        void (*offer)(wl_client*, wl_resource*, const char*);
        void (*destroy)(wl_client*, wl_resource*);
    };
    struct Offer {
        void (*receive)(wl_client*, wl_resource*, const char*, std::int32_t);
        void (*destroy)(wl_client*, wl_resource*);
    };

    static const Manager ManagerRequests;
    static const Device DeviceRequests;
    static const Source SourceRequests;
    static const Offer OfferRequests;
};

const Requests::Manager Requests::ManagerRequests = {
    [](wl_client* client, wl_resource* manager, std::uint32_t id) {
        auto* global = static_cast<FakeCompositor::Global*>(wl_resource_get_user_data(manager));
        wl_resource* source = wl_resource_create(client, global->interfaces->source,
                                                 wl_resource_get_version(manager), id);
        wl_resource_set_implementation(
            source, &SourceRequests, global->compositor, [](wl_resource* gone) {
                auto* c = static_cast<FakeCompositor*>(wl_resource_get_user_data(gone));
                if (c->source_ == gone)
                    c->source_ = nullptr;
                sourceTypes.erase(gone);
            });
    },
    [](wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource*) {
        auto* global = static_cast<FakeCompositor::Global*>(wl_resource_get_user_data(manager));
        auto* device = new FakeCompositor::Device{global->compositor, global->interfaces, nullptr};
        device->resource = wl_resource_create(client, global->interfaces->device,
                                              wl_resource_get_version(manager), id);
        global->compositor->devices_.push_back(device);
        wl_resource_set_implementation(
            device->resource, &DeviceRequests, device, [](wl_resource* gone) {
                auto* d = static_cast<FakeCompositor::Device*>(wl_resource_get_user_data(gone));
                std::erase(d->compositor->devices_, d);
                delete d;
            });
    },
    DestroyResource,
};

const Requests::Device Requests::DeviceRequests = {
    [](wl_client*, wl_resource* device, wl_resource* source) {
        FakeCompositor* c =
            static_cast<FakeCompositor::Device*>(wl_resource_get_user_data(device))->compositor;
        if (c->source_ && c->source_ != source)
            wl_resource_post_event(c->source_, SourceCancelled);
        c->source_ = source;
        c->sourceTypes_ = source ? sourceTypes[source] : std::vector<std::string>{};
        c->Select(nullptr);
    },
    DestroyResource,
    [](wl_client*, wl_resource*, wl_resource*) {},
};

const Requests::Source Requests::SourceRequests = {
    [](wl_client*, wl_resource* source, const char* type) {
        sourceTypes[source].emplace_back(type);
    },
    DestroyResource,
};

// Another program's data is written at once; the owner's copy is asked of
// the owner, as a compositor passes a paste on.
const Requests::Offer Requests::OfferRequests = {
    [](wl_client*, wl_resource* resource, const char* type, std::int32_t fd) {
        auto* offer = static_cast<FakeCompositor::Offer*>(wl_resource_get_user_data(resource));
        FakeCompositor* c = offer->compositor;
        if (offer->fromSource) {
            if (c->source_)
                wl_resource_post_event(c->source_, SourceSend, type, fd);
        } else {
            c->typeRead_ = type;
            const ssize_t written [[maybe_unused]] =
                ::write(fd, offer->data.data(), offer->data.size());
        }
        ::close(fd);
    },
    DestroyResource,
};

FakeCompositor::FakeCompositor(const std::vector<Protocol>& offered)
    : display_(wl_display_create()), wake_(::eventfd(0, EFD_CLOEXEC)) {
    const std::string name = "ventle-test-" + std::to_string(::getpid());
    ::setenv("WAYLAND_DISPLAY", name.c_str(), 1);
    wl_display_add_socket(display_, name.c_str());
    wl_global_create(display_, &wl_seat_interface, 1, this,
                     [](wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
                         wl_resource_create(client, &wl_seat_interface, int(version), id);
                     });
    for (Protocol protocol : offered) {
        globals_.push_back(
            std::make_unique<Global>(Global{this, protocol == Protocol::Ext ? &Ext : &Wlr}));
        wl_global_create(
            display_, globals_.back()->interfaces->manager, 1, globals_.back().get(),
            [](wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
                auto* global = static_cast<Global*>(data);
                wl_resource* manager =
                    wl_resource_create(client, global->interfaces->manager, int(version), id);
                wl_resource_set_implementation(manager, &Requests::ManagerRequests, global,
                                               nullptr);
            });
    }
    waking_ = wl_event_loop_add_fd(
        wl_display_get_event_loop(display_), wake_, WL_EVENT_READABLE,
        [](int fd, std::uint32_t, void* data) {
            std::uint64_t count;
            const ssize_t got [[maybe_unused]] = ::read(fd, &count, sizeof count);
            auto* c = static_cast<FakeCompositor*>(data);
            std::vector<std::function<void()>> steps;
            {
                std::lock_guard lock(c->mutex_);
                steps.swap(c->steps_);
            }
            for (auto& step : steps)
                step();
            wl_display_flush_clients(c->display_);
            return 0;
        },
        this);
    thread_ = std::thread([this] { wl_display_run(display_); });
}

FakeCompositor::~FakeCompositor() {
    wl_display_terminate(display_);
    thread_.join();
    wl_event_source_remove(waking_);
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
    ::close(wake_);
}

void FakeCompositor::Run(std::function<void()> step) {
    bool ran = false;
    std::unique_lock lock(mutex_);
    steps_.push_back([&] {
        step();
        std::lock_guard done(mutex_);
        ran = true;
        done_.notify_all();
    });
    const std::uint64_t one = 1;
    const ssize_t put [[maybe_unused]] = ::write(wake_, &one, sizeof one);
    done_.wait(lock, [&] { return ran; });
}

// The new clipboard, announced to every data-control client.
void FakeCompositor::Select(Offer* origin) {
    for (Device* device : devices_) {
        auto* offer = new Offer(origin ? *origin : Offer{this, sourceTypes_, {}, true});
        wl_resource* resource =
            wl_resource_create(wl_resource_get_client(device->resource), device->interfaces->offer,
                               wl_resource_get_version(device->resource), 0);
        wl_resource_set_implementation(
            resource, &Requests::OfferRequests, offer,
            [](wl_resource* gone) { delete static_cast<Offer*>(wl_resource_get_user_data(gone)); });
        wl_resource_post_event(device->resource, DeviceDataOffer, resource);
        for (const std::string& type : offer->types)
            wl_resource_post_event(resource, OfferOffer, type.c_str());
        wl_resource_post_event(device->resource, DeviceSelection, resource);
    }
}

void FakeCompositor::Copy(const std::vector<std::string>& types, const std::string& data) {
    Run([&] {
        if (source_)
            wl_resource_post_event(source_, SourceCancelled);
        source_ = nullptr;
        Offer copy{this, types, data, false};
        Select(&copy);
    });
}

int FakeCompositor::Paste(const std::string& type) {
    int fds[2] = {-1, -1};
    Run([&] {
        if (!source_ || ::pipe(fds) != 0)
            return;
        wl_resource_post_event(source_, SourceSend, type.c_str(), fds[1]);
        ::close(fds[1]);
    });
    return fds[0];
}

std::vector<std::string> FakeCompositor::OfferedTypes() {
    std::vector<std::string> types;
    Run([&] { types = sourceTypes_; });
    return types;
}

std::string FakeCompositor::TypeRead() {
    std::string type;
    Run([&] { type = typeRead_; });
    return type;
}

void FakeCompositor::Finish() {
    Run([&] {
        for (Device* device : devices_)
            wl_resource_post_event(device->resource, DeviceFinished);
    });
}
