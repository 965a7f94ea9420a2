#include "ui/common/FileDropEdit.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drags the data over the box and drops it, as the file manager does; whether
// the box took the drag.
bool Drop(FileDropEdit& box, const QMimeData& data) {
    const QPointF at(box.width() / 2.0, box.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&box, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&box, &drop);
    return drop.isAccepted();
}

QMimeData* Urls(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

TEST(FileDropEdit, TheFirstLocalFileOfADropReplacesTheTextAndOtherDropsAreRefused) {
    const QString longest = "/" + QString(FileDropEdit::MaxPath - 1, 'a');
    const struct {
        const char* what;
        std::unique_ptr<QMimeData> data;
        QString expected; // empty: refused, the text stays
    } cases[] = {
        {"three files",
         std::unique_ptr<QMimeData>(
             Urls({QUrl::fromLocalFile("/tmp/one two.html"), QUrl::fromLocalFile("/tmp/b.html"),
                   QUrl::fromLocalFile("/tmp/c.html")})),
         "/tmp/one two.html"},
        {"a remote link before a file",
         std::unique_ptr<QMimeData>(
             Urls({QUrl("https://example.com/a.html"), QUrl::fromLocalFile("/tmp/local.htm")})),
         "/tmp/local.htm"},
        {"only remote links",
         std::unique_ptr<QMimeData>(Urls({QUrl("https://example.com/a.html")})), ""},
        {"the longest path", std::unique_ptr<QMimeData>(Urls({QUrl::fromLocalFile(longest)})),
         longest},
        {"a path too long to hold",
         std::unique_ptr<QMimeData>(Urls({QUrl::fromLocalFile(longest + "b")})), ""},
        {"plain text", std::unique_ptr<QMimeData>(new QMimeData), ""},
    };
    cases[5].data->setText("/tmp/typed.html");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileDropEdit box;
        box.resize(200, 24);
        box.setText("before");
        QString dropped;
        QObject::connect(&box, &FileDropEdit::FileDropped, [&](const QString& p) { dropped = p; });
        EXPECT_EQ(Drop(box, *c.data), !c.expected.isEmpty());
        EXPECT_EQ(box.text(), c.expected.isEmpty() ? QString("before") : c.expected);
        EXPECT_EQ(dropped, c.expected);
    }
}

TEST(FileDropEdit, ATypedPathIsNeverCut) {
    FileDropEdit box;
    const QString longer = "/" + QString(FileDropEdit::MaxPath, 'x');
    box.setText(longer);
    EXPECT_EQ(box.text(), longer);
}

} // namespace
