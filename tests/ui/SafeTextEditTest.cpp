#include "ui/common/SafeTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Clipboard contents that hold no text.
std::vector<std::pair<const char*, std::function<QMimeData*()>>> TextlessData() {
    return {
        {"empty", [] { return new QMimeData; }},
        {"empty text",
         [] {
             auto* data = new QMimeData;
             data->setText(QString());
             return data;
         }},
        {"image only",
         [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
             return data;
         }},
    };
}

// The ways a person pastes with the keyboard and the mouse.
void PasteEveryWay(SafeTextEdit& box) {
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(box.viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
    box.paste();
}

// Drops data on the box where a person would release the mouse; true when taken.
bool Drop(SafeTextEdit& box, QMimeData* data) {
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(box.viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(box.viewport(), &drop);
    return drop.isAccepted();
}

class SafeTextEditTest : public testing::Test {
protected:
    void SetUp() override {
        box.setPlainText(QStringLiteral("kept"));
        box.show();
        box.setFocus();
        QApplication::processEvents();
    }
    SafeTextEdit box;
};

TEST_F(SafeTextEditTest, PastesAndDropsWithoutTextLeaveTheBoxAsItWas) {
    for (const auto& [name, make] : TextlessData()) {
        QApplication::clipboard()->setMimeData(make());
        PasteEveryWay(box);
        EXPECT_EQ(box.toPlainText(), QStringLiteral("kept")) << name;
        EXPECT_FALSE(box.canPaste()) << name;
        std::unique_ptr<QMimeData> dropped(make());
        Drop(box, dropped.get());
        EXPECT_EQ(box.toPlainText(), QStringLiteral("kept")) << name;
    }
    QApplication::clipboard()->clear();
    PasteEveryWay(box);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("kept"));
}

TEST_F(SafeTextEditTest, TextIsPastedAndDroppedAsPlainText) {
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>bold</b>"));
    rich->setText(QStringLiteral("plain\r\nline"));
    QApplication::clipboard()->setMimeData(rich);
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("keptplain\nline"));

    box.setPlainText(QString());
    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    EXPECT_TRUE(Drop(box, &text));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("dropped"));
}

TEST_F(SafeTextEditTest, ADroppedFileIsAnnouncedOnlyWhereFilesAreTaken) {
    QSignalSpy dropped(&box, &SafeTextEdit::FileDropped);
    QMimeData file;
    file.setUrls({QUrl(QStringLiteral("https://example.org/")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/some folder/a.txt"))});
    file.setText(QStringLiteral("file:///tmp/some%20folder/a.txt"));

    // A box that does not load files inserts the address as text.
    box.setPlainText(QString());
    EXPECT_TRUE(Drop(box, &file));
    EXPECT_EQ(box.toPlainText(), file.text());
    EXPECT_EQ(dropped.count(), 0);

    box.setPlainText(QStringLiteral("kept"));
    box.AcceptFileDrops(true);
    EXPECT_TRUE(Drop(box, &file));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toString(), QStringLiteral("/tmp/some folder/a.txt"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("kept"));

    // Text and remote addresses still arrive as text.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    remote.setText(QStringLiteral("more "));
    EXPECT_TRUE(Drop(box, &remote));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("more kept"));
}

TEST_F(SafeTextEditTest, ReplaceAllIsOneUndoStep) {
    QTest::keyClicks(&box, QStringLiteral("typed"));
    const QString before = box.toPlainText();
    box.ReplaceAll(QStringLiteral("new\ntext"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("new\ntext"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), before);
}

TEST(SafeTextEditKeys, TabMovesTheFocusWhereAskedAndCtrlTabTypesATab) {
    QWidget window;
    auto* box = new SafeTextEdit;
    auto* next = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("\t")) << "Tab types a tab unless asked";

    box->setTabChangesFocus(true);
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("\t\t"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("\t\t"));
    EXPECT_TRUE(next->hasFocus());
}

// Under a real X server no program owns the clipboard at first: Qt then hands
// out data without formats, which its own paste does not survive.
TEST(SafeTextEditX11, PasteWithoutAClipboardOwner) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server (the x11 clipboard test runs this under Xvfb)";
    SafeTextEdit box;
    box.setPlainText(QStringLiteral("kept"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    PasteEveryWay(box);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("kept"));
}

} // namespace
