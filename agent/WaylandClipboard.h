#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// The clipboard of the Wayland compositor, watched and written through its
// data-control protocol (ext-data-control-v1, or zwlr_data_control_manager_v1
// where only that is offered): unlike an ordinary Wayland program, a
// data-control client is told of every new copy without having the focus.
// The connection's events are handled in the Qt event loop; the text of a
// new copy is read in the background and Changed() is signalled once it is
// in.
class WaylandClipboard : public QObject {
    Q_OBJECT

public:
    // Connects to the compositor of WAYLAND_DISPLAY; nullptr when there is
    // none, it offers no data-control protocol or this build has no Wayland
    // support.
    static std::unique_ptr<WaylandClipboard> Connect();
    ~WaylandClipboard() override;
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    // The text of the last copy read, with the copying program's line
    // breaks; nothing when it offered no text (a picture) or the clipboard
    // is empty.
    std::optional<QString> Text() const;
    // Makes this process the owner of the compositor's clipboard, offering
    // the text, and returns once the compositor has handled it; false when
    // the connection is lost.
    bool SetText(const QString& text);
    // False once the compositor has ended the connection or the watch.
    bool Connected() const;
    // The protocol watched through, as the compositor names it.
    QString Protocol() const;

signals:
    // A new copy has been read (Text() tells what it holds), or the
    // connection is lost.
    void Changed();

private:
    struct Connection;
    explicit WaylandClipboard(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};
