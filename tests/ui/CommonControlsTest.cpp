#include "ModalDialog.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/BrowseForFolders.h"
#include "ui/common/LinkLabel.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Presets.h"
#include "ui/common/QtDesktop.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/WindowLook.h"
#include "ui/common/cCommonDlg.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(QtText, EditBoxesShowLineFeedsAndGiveBackCrLf) {
    const std::u16string text = u"a, \"b\"\r\n\r\nc\u3042\r\n";
    const QString shown = QtText::ToEdit(text);
    EXPECT_EQ(shown, QString::fromUtf8("a, \"b\"\n\nc\u3042\n"));
    EXPECT_EQ(QtText::FromEdit(shown), text);
    EXPECT_EQ(QtText::ToEdit(u"x\ry"), QStringLiteral("x\ny"));
    EXPECT_EQ(QtText::FromQ(QtText::ToQ(u"\U0001F600\u00e9")), u"\U0001F600\u00e9");

    QPlainTextEdit box;
    QtText::SetText(&box, u"a\u00a0b\u2028c\r\n\r\nd");
    EXPECT_EQ(QtText::TextOf(&box), u"a\u00a0b\u2028c\r\n\r\nd");
}

// Each pattern is shown once, in the form Qt reads.
TEST(CommonDlg, FiltersBecomeQtFilters) {
    EXPECT_EQ(
        cCommonDlg::QtFilters(u"HTMLファイル(*.htm;*.html)|*.htm;*.html|すべてのファイル(*.*)|*.*"),
        QStringList({QString::fromUtf8("HTMLファイル(*.htm *.html)"),
                     QString::fromUtf8("すべてのファイル(*.*)")}));
    EXPECT_EQ(cCommonDlg::QtFilters(u"Pages|*.htm;*.html|Text (plain)|*.txt"),
              QStringList({QStringLiteral("Pages (*.htm *.html)"),
                           QStringLiteral("Text (plain) (*.txt)")}));
    EXPECT_EQ(cCommonDlg().Filter(), u"All Files (*.*)|*.*");
    EXPECT_EQ(cCommonDlg::QtFilters(cCommonDlg().Filter()),
              QStringList({QStringLiteral("All Files (*.*)")}));
    EXPECT_TRUE(cCommonDlg::QtFilters(u"").isEmpty());

    const std::pair<const char*, const char*> suffixes[] = {
        {"Text File(*.txt)", "txt"}, {"Pages (*.htm *.html)", "htm"}, {"All Files(*.*)", ""}};
    for (const auto& [filter, suffix] : suffixes)
        EXPECT_EQ(cCommonDlg::SuffixOf(QString::fromUtf8(filter)), QString::fromUtf8(suffix))
            << filter;
}

TEST(WindowLook, EveryWindowIsShownWholeOnTheScreen) {
    WindowLook::KeepWindowsOnScreen();
    QDialog dialog;
    dialog.setMinimumSize(100, 80);
    const QRect area = dialog.screen()->availableGeometry();
    dialog.resize(area.size() + QSize(300, 300));
    dialog.move(area.right() - 20, area.bottom() - 20);
    dialog.show();
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
}

TEST(WindowLook, QtsOwnTextsFollowTheLanguage) {
    SetIsJapanese(true);
    WindowLook::UseQtTexts();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QString::fromUtf8("キャンセル"))
        << "install qt6-translations-l10n (scripts/setup does)";
    SetIsJapanese(false);
    WindowLook::UseQtTexts();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The real dialog: it opens where the last file was chosen, and a name typed
// without an extension gets the filter's.
TEST(CommonDlg, TheSaveDialogOpensInTheLastFolderAndAddsTheExtension) {
    coretest::TempFolder folder;
    const QString path = QString::fromStdString(folder.Path().string());
    cCommonDlg first;
    Presets::AnswerFile(QtText::FromQ(path + QStringLiteral("/before.txt")));
    first.ShowOpen();

    Presets::SetUnattended(false);
    cCommonDlg dlg;
    dlg.Filter(u"Text File(*.txt)|*.txt|All Files(*.*)|*.*");
    QString openedIn;
    std::vector<std::string> cutColumns;
    ModalAnswer<QFileDialog> answer([&openedIn, &cutColumns](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.setViewMode(QFileDialog::Detail);
        QApplication::processEvents();
        for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
            if (!list->isVisible())
                continue;
            QHeaderView* header = list->header();
            for (int column = 0; column < header->count(); ++column)
                if (!header->isSectionHidden(column) &&
                    header->sectionSize(column) < header->sectionSizeHint(column))
                    cutColumns.push_back(header->model()
                                             ->headerData(column, Qt::Horizontal)
                                             .toString()
                                             .toStdString());
        }
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("notes"));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    dlg.ShowSave();
    Presets::SetUnattended(true);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(openedIn, QDir(path).absolutePath());
    EXPECT_EQ(cutColumns, std::vector<std::string>());
    EXPECT_EQ(dlg.Filename(), QtText::FromQ(QDir(path).absoluteFilePath("notes.txt")));
}

TEST(CommonDlg, CancelKeepsFilenameAndAChoiceGivesThePath) {
    cCommonDlg dlg;
    dlg.ShowOpen(); // unattended: cancelled
    EXPECT_EQ(dlg.Filename(), u"");
    EXPECT_FALSE(dlg.CancelButton());

    Presets::AnswerFile(u"/tmp/some folder/a.txt");
    dlg.ShowSave();
    EXPECT_EQ(dlg.Filename(), u"/tmp/some folder/a.txt");
    EXPECT_EQ(dlg.FileTitle(), u"a.txt");

    Presets::AnswerFile(u"");
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Filename(), u"/tmp/some folder/a.txt");

    dlg.CancelError(true);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Filename(), u"");
    EXPECT_TRUE(dlg.CancelButton());
}

TEST(CommonDlg, APathLongerThanTheBufferIsRefusedNotCut) {
    cCommonDlg dlg;
    const std::u16string longPath = u"/" + std::u16string(300, u'a');
    Presets::AnswerFile(longPath);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Filename(), u"");
    EXPECT_NE(dlg.ErrNumber(), 0);

    dlg.MaxFileSize(400);
    Presets::AnswerFile(longPath);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Filename(), longPath);
    EXPECT_EQ(dlg.ErrNumber(), 0);
}

TEST(BrowseForFolder, ReturnsTheChoiceOrEmptyWhenCancelled) {
    EXPECT_EQ(BrowseForFolder(nullptr, u"保存先を選択してください。", u"/tmp"), u"");
    Presets::AnswerFolder(u"/tmp");
    EXPECT_EQ(BrowseForFolder(nullptr, u"保存先を選択してください。", u"/"), u"/tmp");
}

TEST(QtDesktop, ClipboardTextComesBackAndAnImageIsNoText) {
    QtDesktop desktop;
    ASSERT_TRUE(desktop.SetClipboardText(u"a@b.jp \U0001F600"));
    EXPECT_EQ(desktop.ClipboardText(), u"a@b.jp \U0001F600");
    // The clipboard carries this platform's line breaks, the program CR LF.
    ASSERT_TRUE(desktop.SetClipboardText(u"a\r\nb"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));
    for (const char* shown : {"x\ny", "x\r\ny", "x\ry"}) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(shown));
        EXPECT_EQ(desktop.ClipboardText(), u"x\r\ny") << shown;
    }
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(desktop.ClipboardText(), std::nullopt);
    EXPECT_FALSE(desktop.SystemMessageFont().empty());
}

TEST(MsgBox, PresetAnswersAndTheRecord) {
    Presets::Clear();
    Presets::AnswerMessage(QMessageBox::Yes);
    EXPECT_EQ(MsgBox::Show(nullptr, QStringLiteral("q?"), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    // Unanswered: closes as No.
    EXPECT_EQ(MsgBox::Show(nullptr, QStringLiteral("q?"), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    Presets::AnswerInput(QStringLiteral("a@b.c"));
    EXPECT_EQ(MsgBox::InputBox(nullptr, QStringLiteral("prompt")), QStringLiteral("a@b.c"));
    EXPECT_EQ(MsgBox::InputBox(nullptr, QStringLiteral("prompt")), QString());
    const std::vector<Presets::Asked>& record = Presets::Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0].title, QStringLiteral("Ventlecraft"));
    EXPECT_EQ(record[0].icon, QMessageBox::Question);
    EXPECT_EQ(record[2].kind, Presets::Asked::Kind::Input);
    EXPECT_EQ(record[2].text, QStringLiteral("prompt"));

    // The program itself keeps no record.
    Presets::SetRecording(false);
    MsgBox::Show(nullptr, QStringLiteral("q?"), QMessageBox::Information);
    Presets::SetRecording(true);
    EXPECT_EQ(record.size(), 4u);
}

class LinkLabelTest : public testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&link, &LinkLabel::LinkClicked, [this](bool& cancel) {
            events.push_back("LinkClicked");
            cancel = cancelClick;
        });
        QObject::connect(&link, &LinkLabel::Click, [this] { events.push_back("Click"); });
        QObject::connect(&link, &LinkLabel::MouseDown, [this](int button, int, int, int) {
            events.push_back("MouseDown" + std::to_string(button));
        });
        QObject::connect(&link, &LinkLabel::MouseUp, [this](int button, int, int, int) {
            events.push_back("MouseUp" + std::to_string(button));
        });
        link.show();
    }
    void ClickLabel() {
        QTest::mouseClick(link.findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(2, 2));
    }

    FakeDesktop desktop;
    LinkLabel link;
    bool cancelClick = false;
    std::vector<std::string> events;
};

TEST_F(LinkLabelTest, DefaultsAndLook) {
    EXPECT_EQ(link.Text(), QStringLiteral("Label1"));
    EXPECT_EQ(link.Links(), u"");
    EXPECT_EQ(link.LinkColor(), link.palette().color(QPalette::Link));
    EXPECT_EQ(link.BackStyle(), 1);
    EXPECT_EQ(link.BorderStyle(), 0);
    EXPECT_TRUE(link.Font().underline());
    link.Text(QStringLiteral("https://example.org/"));
    EXPECT_EQ(link.findChild<QLabel*>()->text(), QStringLiteral("https://example.org/"));
    link.resize(200, 30);
    EXPECT_EQ(link.findChild<QLabel*>()->size(), QSize(200, 30));
}

TEST_F(LinkLabelTest, ColoursFollowThePaletteUntilSet) {
    QPalette dark = link.palette();
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    link.setPalette(dark);
    QLabel* label = link.findChild<QLabel*>();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x8a, 0xb4, 0xf8));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x3a, 0x3a, 0x3a));
    link.LinkColor(QColor(255, 0, 0));
    link.setPalette(QPalette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(link.LinkColor(), QColor(255, 0, 0));
}

TEST_F(LinkLabelTest, ClickOpensTheTargetThenRaisesTheEvents) {
    link.Links(u"mailto:someone@example.org");
    ClickLabel();
    EXPECT_EQ(desktop.opened, std::vector<std::u16string>{u"mailto:someone@example.org"});
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown1", "MouseUp1", "LinkClicked", "Click"}));
}

TEST_F(LinkLabelTest, EmptyLinksOpensNothingAndCancelStopsClick) {
    cancelClick = true;
    ClickLabel();
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown1", "MouseUp1", "LinkClicked"}));
}

TEST(RFrameTest, CaptionAndAccessKey) {
    RFrame frame(QStringLiteral("Frame1"));
    EXPECT_EQ(frame.Caption(), QStringLiteral("Frame1"));
    EXPECT_TRUE(frame.AccessKey().isNull());
    frame.Caption(QStringLiteral("Options (&A)"));
    EXPECT_EQ(frame.AccessKey(), QChar(u'A'));
    EXPECT_EQ(frame.title(), QStringLiteral("Options (&A)"));
    EXPECT_EQ(RFrame::AccessKeyOf(QStringLiteral("Tom && &jerry")), QChar(u'J'));
    EXPECT_TRUE(RFrame::AccessKeyOf(QStringLiteral("trailing&")).isNull());
    const std::pair<QString, QString> plain[] = {
        {QString::fromUtf8("表示(&J)"), QString::fromUtf8("表示")},
        {QStringLiteral("Options (&A)"), QStringLiteral("Options")},
        {QStringLiteral("&Options"), QStringLiteral("Options")},
        {QStringLiteral("Tom && &jerry"), QStringLiteral("Tom && jerry")},
        {QStringLiteral("No key && none"), QStringLiteral("No key && none")},
        {QStringLiteral("trailing&"), QStringLiteral("trailing&")},
    };
    for (const auto& [caption, without] : plain) {
        EXPECT_EQ(RFrame::WithoutAccessKey(caption), without) << caption.toStdString();
        EXPECT_TRUE(RFrame::AccessKeyOf(RFrame::WithoutAccessKey(caption)).isNull());
    }
}

TEST(RFrameTest, AccessKeyMovesFocusIntoTheFrame) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* frame = new RFrame(QStringLiteral("NoScriptFrame"), &window);
    frame->Caption(QStringLiteral("&JavaScript"));
    frame->move(0, 40);
    frame->resize(200, 80);
    auto* inside = new QLineEdit(frame);
    inside->move(10, 25);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_J, Qt::AltModifier);
    EXPECT_TRUE(inside->hasFocus());
}

} // namespace
