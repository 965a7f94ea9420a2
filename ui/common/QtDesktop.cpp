#include "ui/common/QtDesktop.h"

#include "ui/common/QtText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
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

// How long an opener that has not ended is watched: one that fails (a
// browser that cannot run, a type nothing opens) ends at once, and one that
// hands the document to a running program soon after.
constexpr int OpenerWatchMs = 3000;

// Runs the desktop's opener on the target, handling the window events
// meanwhile; false when it ended within the watch without success. One that
// runs on stays with what it opened and is left to end by itself (or with
// the program).
bool Opened(const QString& opener, const QUrl& target) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(opener, {target.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QEventLoop watch;
    QTimer::singleShot(OpenerWatchMs, &watch, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &watch, &QEventLoop::quit);
    watch.exec();
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    process->deleteLater();
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace

std::u16string QtDesktop::SystemMessageFont() {
    return QtText::FromQ(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

void QtDesktop::PumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

bool QtDesktop::OpenDocument(const std::u16string& pathOrUrl) {
    const QUrl url = UrlOf(QtText::ToQ(pathOrUrl));
    // Qt's own way starts the opener detached, so a browser that dies at
    // once would pass for one that opened the page.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return opener.isEmpty() ? QDesktopServices::openUrl(url) : Opened(opener, url);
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
