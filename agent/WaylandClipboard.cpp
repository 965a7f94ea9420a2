#include "agent/WaylandClipboard.h"

#if VENTLE_WAYLAND

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

// Both protocols have the same requests and events in the same order, so one
// client speaks either through the untyped proxy calls.
struct DataControl {
    const char* name;
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
};
// The standard one first: it is preferred where both are offered.
const DataControl Protocols[] = {
    {"ext_data_control_manager_v1", &ext_data_control_manager_v1_interface,
     &ext_data_control_device_v1_interface, &ext_data_control_source_v1_interface},
    {"zwlr_data_control_manager_v1", &zwlr_data_control_manager_v1_interface,
     &zwlr_data_control_device_v1_interface, &zwlr_data_control_source_v1_interface},
};

enum Request : std::uint32_t {
    ManagerCreateSource = EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
    ManagerGetDevice = EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
    ManagerDestroy = EXT_DATA_CONTROL_MANAGER_V1_DESTROY,
    DeviceSetSelection = EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION,
    DeviceDestroy = EXT_DATA_CONTROL_DEVICE_V1_DESTROY,
    SourceOffer = EXT_DATA_CONTROL_SOURCE_V1_OFFER,
    SourceDestroy = EXT_DATA_CONTROL_SOURCE_V1_DESTROY,
    OfferReceive = EXT_DATA_CONTROL_OFFER_V1_RECEIVE,
    OfferDestroy = EXT_DATA_CONTROL_OFFER_V1_DESTROY,
};
static_assert(ManagerCreateSource == ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE &&
              ManagerGetDevice == ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE &&
              ManagerDestroy == ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY &&
              DeviceSetSelection == ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION &&
              DeviceDestroy == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY &&
              SourceOffer == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER &&
              SourceDestroy == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY &&
              OfferReceive == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE &&
              OfferDestroy == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);

// The text types, the one read first first; all of them are offered.
const char* const TextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING",
                                 "TEXT"};
// A copy larger than this is taken as holding no text.
constexpr qsizetype MaxTextBytes = qsizetype{64} << 20;

// A request that makes no new object.
template <typename... Args> void Request(wl_proxy* proxy, std::uint32_t opcode, Args... args) {
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), 0, args...);
}

// libwayland calls a listener's functions in the order of the interface's
// events, whatever the struct is named.
template <typename Listener> void Listen(wl_proxy* proxy, const Listener& listener, void* data) {
    wl_proxy_add_listener(proxy, reinterpret_cast<void (**)()>(const_cast<Listener*>(&listener)),
                          data);
}

void Destroy(wl_proxy* proxy, std::uint32_t destructor) {
    if (proxy)
        wl_proxy_marshal_flags(proxy, destructor, nullptr, wl_proxy_get_version(proxy),
                               WL_MARSHAL_FLAG_DESTROY);
}

QString Decoded(const QByteArray& bytes, const std::string& type) {
    return type == "STRING" ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

QByteArray Encoded(const QString& text, const std::string& type) {
    return type == "STRING" ? text.toLatin1() : text.toUtf8();
}

// One end of a pipe that data flows through without blocking the agent; the
// descriptor is closed with it. Its notifier belongs to the clipboard, which
// deletes it at the end if the event loop no longer does.
struct PipeEnd {
    int fd;
    QSocketNotifier* notifier;
    QByteArray data;
    qsizetype done = 0;

    PipeEnd(int descriptor, QSocketNotifier::Type type, QObject* owner) : fd(descriptor) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        notifier = new QSocketNotifier(fd, type, owner);
    }
    ~PipeEnd() {
        // Its own signal may be running: it is deleted once that has returned.
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
};

// A copy the compositor announced, with the types it is offered in.
struct Offer {
    wl_proxy* proxy;
    std::vector<std::string> types;
};

} // namespace

struct WaylandClipboard::Connection {
    WaylandClipboard& owner;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    const DataControl* protocol = nullptr;
    std::uint32_t managerName[std::size(Protocols)] = {};
    wl_proxy* manager = nullptr;
    wl_proxy* device = nullptr;
    std::unique_ptr<QSocketNotifier> events;
    bool lost = false;

    std::list<Offer> offers;
    Offer* selection = nullptr;
    // The reading of the selection's text, and the type it is read in.
    std::unique_ptr<PipeEnd> reading;
    std::string readType;
    std::optional<QString> text;

    // This process's own copy while it owns the clipboard, and the programs
    // it is being written to.
    wl_proxy* source = nullptr;
    QString sourceText;
    std::list<std::unique_ptr<PipeEnd>> writing;

    explicit Connection(WaylandClipboard& clipboard) : owner(clipboard) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open();
    void Dispatch();
    void Flush();
    void Lose(const char* why);

    void Announce(wl_proxy* offer);
    void Select(wl_proxy* offer);
    void DropOffer(wl_proxy* offer);
    void StartReading(const std::string& type);
    void ReadSome();
    void Send(const std::string& type, int fd);
    void WriteSome(PipeEnd* end);
    bool Own(const QString& text);

    static const wl_registry_listener RegistryListener;
    static const struct DeviceListener {
        void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
        void (*selection)(void*, wl_proxy*, wl_proxy*);
        void (*finished)(void*, wl_proxy*);
        void (*primarySelection)(void*, wl_proxy*, wl_proxy*);
    } DeviceEvents;
    static const struct OfferListener { void (*offer)(void*, wl_proxy*, const char*); } OfferEvents;
    static const struct SourceListener {
        void (*send)(void*, wl_proxy*, const char*, std::int32_t);
        void (*cancelled)(void*, wl_proxy*);
    } SourceEvents;
};

const wl_registry_listener WaylandClipboard::Connection::RegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
       std::uint32_t) {
        auto* c = static_cast<Connection*>(data);
        if (std::string(interface) == wl_seat_interface.name && !c->seat)
            c->seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        for (std::size_t i = 0; i < std::size(Protocols); ++i)
            if (std::string(interface) == Protocols[i].name)
                c->managerName[i] = name;
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

const WaylandClipboard::Connection::DeviceListener WaylandClipboard::Connection::DeviceEvents = {
    [](void* data, wl_proxy*, wl_proxy* offer) { static_cast<Connection*>(data)->Announce(offer); },
    [](void* data, wl_proxy*, wl_proxy* offer) { static_cast<Connection*>(data)->Select(offer); },
    [](void* data, wl_proxy*) {
        static_cast<Connection*>(data)->Lose("the compositor stopped the clipboard's watch");
    },
    // The primary selection (the text marked with the mouse) is not watched.
    [](void* data, wl_proxy*, wl_proxy* offer) {
        if (offer)
            static_cast<Connection*>(data)->DropOffer(offer);
    },
};

const WaylandClipboard::Connection::OfferListener WaylandClipboard::Connection::OfferEvents = {
    [](void* data, wl_proxy*, const char* type) {
        static_cast<Offer*>(data)->types.emplace_back(type);
    },
};

const WaylandClipboard::Connection::SourceListener WaylandClipboard::Connection::SourceEvents = {
    [](void* data, wl_proxy*, const char* type, std::int32_t fd) {
        static_cast<Connection*>(data)->Send(type, fd);
    },
    // Another program copied: this one's copy is gone.
    [](void* data, wl_proxy* source) {
        auto* c = static_cast<Connection*>(data);
        if (c->source == source)
            c->source = nullptr;
        Destroy(source, SourceDestroy);
    },
};

bool WaylandClipboard::Connection::Open() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name || !(display = wl_display_connect(nullptr)))
        return false;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, this);
    if (wl_display_roundtrip(display) < 0 || !seat)
        return false;
    for (std::size_t i = 0; i < std::size(Protocols) && !protocol; ++i)
        if (managerName[i]) {
            protocol = &Protocols[i];
            manager = static_cast<wl_proxy*>(
                wl_registry_bind(registry, managerName[i], protocol->manager, 1));
        }
    if (!protocol)
        return false;
    device =
        wl_proxy_marshal_flags(manager, ManagerGetDevice, protocol->device, 1, 0, nullptr, seat);
    Listen(device, DeviceEvents, this);
    // A program that has stopped reading its copy must not end the agent
    // while it writes to it.
    std::signal(SIGPIPE, SIG_IGN);
    events = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(events.get(), &QSocketNotifier::activated, &owner, [this] { Dispatch(); });
    // Requests made while handling anything else go out before the loop waits.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &owner, [this] { Flush(); });
    // The clipboard as it is now arrives as the first selection.
    return wl_display_roundtrip(display) >= 0 && !lost;
}

WaylandClipboard::Connection::~Connection() {
    writing.clear();
    reading.reset();
    events.reset();
    for (Offer& offer : offers)
        Destroy(offer.proxy, OfferDestroy);
    Destroy(source, SourceDestroy);
    Destroy(device, DeviceDestroy);
    Destroy(manager, ManagerDestroy);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    if (display) {
        wl_display_flush(display);
        wl_display_disconnect(display);
    }
}

// The events that have come in are read without waiting for more: the
// notifier may report data that a round trip has read meanwhile.
void WaylandClipboard::Connection::Dispatch() {
    if (lost)
        return;
    if (wl_display_prepare_read(display) == 0) {
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        if (::poll(&ready, 1, 0) > 0) {
            if (wl_display_read_events(display) < 0)
                return Lose("the connection to the compositor broke");
        } else {
            wl_display_cancel_read(display);
        }
    }
    if (wl_display_dispatch_pending(display) < 0)
        return Lose("the connection to the compositor broke");
    Flush();
}

void WaylandClipboard::Connection::Flush() {
    if (!lost && wl_display_flush(display) < 0 && errno != EAGAIN)
        Lose("the connection to the compositor broke");
}

void WaylandClipboard::Connection::Lose(const char* why) {
    if (lost)
        return;
    lost = true;
    std::fprintf(stderr,
                 "Ventle: the clipboard agent no longer watches the Wayland clipboard (%s): "
                 "copies from Wayland programs are seen only as XWayland passes them.\n",
                 why);
    if (events)
        events->setEnabled(false);
    reading.reset();
    text.reset();
    emit owner.Changed();
}

void WaylandClipboard::Connection::Announce(wl_proxy* offer) {
    offers.push_back({offer, {}});
    Listen(offer, OfferEvents, &offers.back());
}

void WaylandClipboard::Connection::DropOffer(wl_proxy* offer) {
    offers.remove_if([offer](const Offer& o) {
        if (o.proxy == offer)
            Destroy(o.proxy, OfferDestroy);
        return o.proxy == offer;
    });
}

// A new copy (or none): the last one's reading is given up, and the new
// one's text is read in the first text type it is offered in. Until it is
// in, the last text stands.
void WaylandClipboard::Connection::Select(wl_proxy* offer) {
    reading.reset();
    if (selection)
        DropOffer(selection->proxy);
    selection = nullptr;
    for (Offer& o : offers)
        if (o.proxy == offer)
            selection = &o;
    for (const char* type : TextTypes)
        if (selection && std::find(selection->types.begin(), selection->types.end(), type) !=
                             selection->types.end())
            return StartReading(type);
    text.reset();
    emit owner.Changed();
}

void WaylandClipboard::Connection::StartReading(const std::string& type) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        text.reset();
        emit owner.Changed();
        return;
    }
    // The pipe's other end goes to the copying program, which may be this one.
    Request(selection->proxy, OfferReceive, type.c_str(), fds[1]);
    Flush();
    ::close(fds[1]);
    readType = type;
    reading = std::make_unique<PipeEnd>(fds[0], QSocketNotifier::Read, &owner);
    QObject::connect(reading->notifier, &QSocketNotifier::activated, &owner,
                     [this] { ReadSome(); });
}

void WaylandClipboard::Connection::ReadSome() {
    char chunk[65536];
    const ssize_t got = ::read(reading->fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0 && reading->data.size() + got <= MaxTextBytes) {
        reading->data.append(chunk, got);
        return;
    }
    // The end of the copy, a failure or a copy too large for text.
    if (got == 0)
        text = Decoded(reading->data, readType);
    else
        text.reset();
    reading.reset();
    emit owner.Changed();
}

bool WaylandClipboard::Connection::Own(const QString& copy) {
    if (lost)
        return false;
    Destroy(source, SourceDestroy);
    source = wl_proxy_marshal_flags(manager, ManagerCreateSource, protocol->source,
                                    wl_proxy_get_version(manager), 0, nullptr);
    Listen(source, SourceEvents, this);
    for (const char* type : TextTypes)
        Request(source, SourceOffer, type);
    sourceText = copy;
    Request(device, DeviceSetSelection, source);
    // The compositor has made this the clipboard, and told XWayland, once
    // the round trip is back.
    if (wl_display_roundtrip(display) < 0)
        Lose("the connection to the compositor broke");
    return !lost;
}

void WaylandClipboard::Connection::Send(const std::string& type, int fd) {
    auto end = std::make_unique<PipeEnd>(fd, QSocketNotifier::Write, &owner);
    end->data = Encoded(sourceText, type);
    PipeEnd* raw = end.get();
    QObject::connect(end->notifier, &QSocketNotifier::activated, &owner,
                     [this, raw] { WriteSome(raw); });
    writing.push_back(std::move(end));
}

void WaylandClipboard::Connection::WriteSome(PipeEnd* end) {
    const ssize_t put =
        ::write(end->fd, end->data.constData() + end->done, end->data.size() - end->done);
    if (put < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (put > 0 && (end->done += put) < end->data.size())
        return;
    // All written, or the reader has gone.
    writing.remove_if([end](const std::unique_ptr<PipeEnd>& e) { return e.get() == end; });
}

WaylandClipboard::WaylandClipboard(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

std::unique_ptr<WaylandClipboard> WaylandClipboard::Connect() {
    std::unique_ptr<WaylandClipboard> clipboard(new WaylandClipboard(nullptr));
    clipboard->connection_ = std::make_unique<Connection>(*clipboard);
    if (!clipboard->connection_->Open())
        return nullptr;
    return clipboard;
}

WaylandClipboard::~WaylandClipboard() = default;

std::optional<QString> WaylandClipboard::Text() const {
    return connection_->text;
}

bool WaylandClipboard::SetText(const QString& text) {
    return connection_->Own(text);
}

QString WaylandClipboard::Protocol() const {
    return QString::fromLatin1(connection_->protocol->name);
}

bool WaylandClipboard::Connected() const {
    return !connection_->lost;
}

#else

// Built without libwayland-client: there is nothing to connect with.
struct WaylandClipboard::Connection {};

WaylandClipboard::WaylandClipboard(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
WaylandClipboard::~WaylandClipboard() = default;

std::unique_ptr<WaylandClipboard> WaylandClipboard::Connect() {
    return nullptr;
}
std::optional<QString> WaylandClipboard::Text() const {
    return std::nullopt;
}
bool WaylandClipboard::SetText(const QString&) {
    return false;
}
QString WaylandClipboard::Protocol() const {
    return {};
}
bool WaylandClipboard::Connected() const {
    return false;
}

#endif
