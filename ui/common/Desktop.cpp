#include "ui/common/Desktop.h"

#include "ui/common/QtText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Desktop {

namespace {

std::function<bool(const std::u16string&)> testOpener;

// A path stays a path even when it holds a ":"; anything else with a
// scheme ("https:", "mailto:") is an address.
QUrl UrlOf(const QString& target) {
    const QUrl url(target);
    if (!target.startsWith(QChar(u'/')) && !QFileInfo::exists(target) && !url.scheme().isEmpty())
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

} // namespace

bool Open(const std::u16string& target) {
    if (testOpener)
        return testOpener(target);
    return QDesktopServices::openUrl(UrlOf(QtText::ToQ(target)));
}

void SetOpenerForTests(std::function<bool(const std::u16string&)> opener) {
    testOpener = std::move(opener);
}

} // namespace Desktop
