#include "agent/AgentDesktop.h"

#include "ui/common/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>

AgentDesktop::AgentDesktop() : wayland_(WaylandClipboard::Connect()) {
    if (!wayland_) {
        if (!QtDesktop::EveryCopySeen())
            std::fputs(
                "Ventle: the compositor offers no data-control protocol: the clipboard agent "
                "sees the copies of Wayland programs only as XWayland passes them.\n",
                stderr);
        return;
    }
    std::fprintf(stderr, "Ventle: the clipboard agent watches the Wayland clipboard through %s.\n",
                 qPrintable(wayland_->Protocol()));
    QObject::connect(wayland_.get(), &WaylandClipboard::Changed, wayland_.get(),
                     [this] { waylandNewer_ = true; });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, wayland_.get(),
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard)
                             waylandNewer_ = false;
                     });
}

AgentDesktop::~AgentDesktop() = default;

// wlroots gives the X11 clipboard to XWayland at every Wayland copy, but lets
// X11 programs read it only while one of them has the focus: an X11 clipboard
// that offers nothing then stands for the Wayland copy, whichever side told
// of its change last.
std::optional<std::u16string> AgentDesktop::ClipboardText() {
    if (!Watching())
        return QtDesktop::ClipboardText();
    if (!waylandNewer_) {
        const QMimeData* x11 = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (x11 && !x11->formats().isEmpty())
            return QtDesktop::ClipboardText();
    }
    const std::optional<QString> text = wayland_->Text();
    if (!text)
        return std::nullopt;
    return FromClipboard(*text);
}

// The Wayland side first: the compositor hands the X11 clipboard to XWayland
// once the Wayland one changes, and the agent's X11 copy must come after that.
bool AgentDesktop::SetClipboardText(const std::u16string& text) {
    const bool wayland = Watching() && wayland_->SetText(QtText::ToEdit(text));
    const bool x11 = QtDesktop::SetClipboardText(text);
    return x11 || wayland;
}

bool AgentDesktop::EveryCopySeen() {
    return QtDesktop::EveryCopySeen() || Watching();
}
