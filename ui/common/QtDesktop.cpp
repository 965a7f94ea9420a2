#include "ui/common/QtDesktop.h"

#include "ui/common/QtText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>
#include <cstdlib>

namespace {

// A path stays a path even when it holds a ":"; anything else with a
// scheme ("https:", "mailto:") is an address.
QUrl UrlOf(const QString& target) {
    QUrl url(target);
    if (!target.startsWith(QChar(u'/')) && !QFileInfo::exists(target) && !url.scheme().isEmpty())
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

} // namespace

std::u16string QtDesktop::SystemMessageFont() {
    return QtText::FromQ(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

void QtDesktop::PumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

bool QtDesktop::OpenDocument(const std::u16string& pathOrUrl) {
    return QDesktopServices::openUrl(UrlOf(QtText::ToQ(pathOrUrl)));
}

std::optional<std::u16string> QtDesktop::ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return FromClipboard(data->text());
}

// Other programs leave their own line breaks there: CR LF, LF or a lone CR.
std::u16string QtDesktop::FromClipboard(const QString& text) {
    return QtText::FromEdit(QtText::ToEdit(QtText::FromQ(text)));
}

// The clipboard carries this platform's line breaks; the program's text in
// memory has CR LF.
// Under XWayland the first write after another program took the clipboard
// can be refused: the X server ignores an owner change stamped before that
// program's, and the program's clock is only as new as the last event it
// handled. Once those events are handled, a second write takes.
bool QtDesktop::SetClipboardText(const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString shown = QtText::ToEdit(text);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            PumpEvents();
        clipboard->setText(shown, QClipboard::Clipboard);
        if (clipboard->text(QClipboard::Clipboard) == shown)
            return true;
    }
    return false;
}

bool QtDesktop::EveryCopySeen() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !wayland || !*wayland;
}

bool QtDesktop::TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
