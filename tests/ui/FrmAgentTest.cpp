#include "agent/FrmAgent.h"

#include "UiTest.h"
#include "agent/FrmAgentSub.h"
#include "core/settings/Settings.h"
#include "core/text/Utf.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/HtmlDecode.h"
#include "ui/common/WindowLook.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class FrmAgentTest : public testing::Test {
protected:
    void SetUp() override { SetIsJapanese(true); }
    FrmAgent& Load() {
        agent = std::make_unique<FrmAgent>(desktop, [](const std::u16string& text, bool ocr) {
            return (ocr ? u"OCR(" : u"ENC(") + text + u")";
        });
        return *agent;
    }
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    coretest::TemporarySettings settings;
    FakeDesktop desktop;
    std::unique_ptr<FrmAgent> agent;
};

TEST_F(FrmAgentTest, TheNoticeSlidesUpAtTheCornerWithoutTakingTheFocus) {
    FrmAgent& f = Load();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ventle.FrmAgent"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(f.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(f.Lbl->text(), WindowLook::Lines(401));
    EXPECT_EQ(f.Cmd[0]->text(), WindowLook::Text(402));

    f.ShowNotice();
    EXPECT_TRUE(f.isVisible());
    // The bar along the top edge, across the window.
    EXPECT_TRUE(f.Pic->isVisible());
    EXPECT_LE(f.Pic->y(), 1);
    EXPECT_GE(f.Pic->width(), f.width() - 2);
    EXPECT_EQ(f.grab().toImage().pixelColor(f.width() / 2, f.Pic->y() + 2),
              f.palette().color(QPalette::Highlight));
    EXPECT_EQ(f.frameGeometry().right(), WorkArea().right());
    EXPECT_EQ(f.frameGeometry().bottom(), WorkArea().bottom());
    f.HideNotice();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.y(), WorkArea().bottom() + 1);

    // Placed afresh from the work area at each showing, wherever it was left.
    f.move(-5000, -5000);
    f.ShowNotice();
    EXPECT_EQ(f.frameGeometry().bottomRight(), WorkArea().bottomRight());
}

TEST_F(FrmAgentTest, ACopiedAddressIsAskedAboutAndYesConvertsIt) {
    FrmAgent& f = Load();
    EXPECT_TRUE(f.Timer.isActive());
    EXPECT_EQ(f.Timer.interval(), 1000);
    desktop.clipboard = u"mail a@b.jp";
    f.Tick();
    ASSERT_TRUE(f.isVisible());
    Click(f.Cmd[0]);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(desktop.clipboard, u"ENC(mail a@b.jp)");

    desktop.clipboard = u"c@d.jp";
    f.Tick();
    Click(f.Cmd[1]);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(desktop.clipboard, u"c@d.jp");
}

TEST_F(FrmAgentTest, TheMenuShowsAndSetsTheSwitchesOnce) {
    SetIsJapanese(false);
    WriteSetting(Keys::AgentAutoConvert, u"True");
    FrmAgent& f = Load();
    FrmAgentSub& sub = *f.Sub();
    EXPECT_EQ(sub.SysTray.TrayTip(), QStringLiteral("Ventlecraft Pro"));
    EXPECT_TRUE(sub.SysTray.InTray());
    const int texts[] = {404, 405, 408};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sub.MPopupSub[i]->text(), WindowLook::Text(texts[i])) << i;
        EXPECT_TRUE(sub.MPopupSub[i]->isVisible()) << i;
    }
    EXPECT_EQ(sub.MPopupSub[4]->text(), WindowLook::Text(406));
    EXPECT_EQ(sub.MPopupSub[6]->text(), WindowLook::Text(407));
    EXPECT_TRUE(sub.MPopupSub[3]->isSeparator());
    EXPECT_TRUE(sub.MPopupSub[0]->isChecked());
    EXPECT_TRUE(sub.MPopupSub[1]->isChecked());
    EXPECT_FALSE(sub.MPopupSub[2]->isChecked());

    sub.MPopupSub[1]->trigger();
    EXPECT_FALSE(sub.MPopupSub[1]->isChecked());
    EXPECT_FALSE(f.AutoConvert());
    sub.MPopupSub[2]->trigger();
    EXPECT_TRUE(f.EnableOCRMode());
    sub.MPopupSub[0]->trigger();
    EXPECT_FALSE(f.Enabled());
    EXPECT_FALSE(f.Timer.isActive());
    sub.MPopupSub[0]->trigger();
    EXPECT_TRUE(f.Timer.isActive());
    sub.MPopupSub[6]->trigger(); // Cancel does nothing
    EXPECT_TRUE(f.Enabled());
}

TEST_F(FrmAgentTest, QuitRemovesTheIconAndSavesTheSwitchesSetHere) {
    FrmAgent& f = Load();
    FrmAgentSub& sub = *f.Sub();
    sub.MPopupSub[1]->trigger();
    // Another process saved the OCR switch meanwhile.
    WriteSetting(Keys::AgentOCRMode, u"True");
    sub.MPopupSub[4]->trigger();
    EXPECT_FALSE(sub.SysTray.InTray());
    EXPECT_FALSE(f.Timer.isActive());
    EXPECT_EQ(ReadSetting(Keys::AgentAutoConvert), u"True");
    EXPECT_EQ(ReadSetting(Keys::AgentOCRMode), u"True");
}

TEST_F(FrmAgentTest, WithoutANotificationAreaItTriesAgainForAMinute) {
    desktop.trayAvailable = false;
    FrmAgent& f = Load();
    FrmAgentSub& sub = *f.Sub();
    EXPECT_FALSE(sub.SysTray.InTray());
    EXPECT_TRUE(sub.TrayRetry.isActive());
    EXPECT_EQ(sub.TrayRetry.interval(), 5000);
    sub.ShowIcon();
    EXPECT_TRUE(sub.TrayRetry.isActive());
    desktop.trayAvailable = true;
    sub.ShowIcon();
    EXPECT_TRUE(sub.SysTray.InTray());
    EXPECT_FALSE(sub.TrayRetry.isActive());

    // After a minute it gives up, runs without an icon and says so once in
    // its notice, with the ways to quit; OK hides the notice.
    desktop.trayAvailable = false;
    FrmAgent other(desktop, [](const std::u16string& text, bool) { return u"ENC(" + text + u")"; });
    for (int i = 0; i < 11; ++i)
        other.Sub()->ShowIcon();
    EXPECT_FALSE(other.isVisible());
    other.Sub()->ShowIcon();
    EXPECT_FALSE(other.Sub()->TrayRetry.isActive());
    EXPECT_FALSE(other.Sub()->SysTray.InTray());
    ASSERT_TRUE(other.isVisible());
    EXPECT_EQ(other.Lbl->text(), WindowLook::Lines(409));
    EXPECT_TRUE(other.Lbl->text().contains(QStringLiteral("Ventle /B --quit")));
    EXPECT_EQ(other.Cmd[0]->text(), WindowLook::Text(80));
    EXPECT_FALSE(other.Cmd[1]->isVisible());
    EXPECT_EQ(other.frameGeometry().bottomRight(), WorkArea().bottomRight());
    // A clipboard change without an address leaves it up; OK answers nothing.
    desktop.clipboard = u"no address";
    other.Tick();
    EXPECT_TRUE(other.isVisible());
    Click(other.Cmd[0]);
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(desktop.clipboard, u"no address");
    // The next notice is the question again.
    desktop.clipboard = u"a@b.jp";
    other.Tick();
    ASSERT_TRUE(other.isVisible());
    EXPECT_EQ(other.Lbl->text(), WindowLook::Lines(401));
    EXPECT_TRUE(other.Cmd[1]->isVisible());
    Click(other.Cmd[0]);
    EXPECT_EQ(desktop.clipboard, u"ENC(a@b.jp)");
}

// Where not every copy reaches the agent (a Wayland compositor without
// data-control) it says so once at its start, and again in the word about a
// missing tray; where every copy reaches it, it starts silent.
TEST_F(FrmAgentTest, ACompositorWithoutDataControlIsToldOfOnce) {
    for (const bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        desktop.everyCopySeen = false;
        FrmAgent f(desktop, [](const std::u16string& text, bool) { return u"ENC(" + text + u")"; });
        EXPECT_FALSE(f.isVisible());
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.isVisible());
        EXPECT_EQ(f.Lbl->text(), WindowLook::Lines(410));
        EXPECT_TRUE(f.Lbl->text().contains(QStringLiteral("XWayland")));
        EXPECT_TRUE(f.Lbl->text().contains(QStringLiteral("data-control")));
        EXPECT_FALSE(f.Cmd[1]->isVisible());
        EXPECT_EQ(f.frameGeometry().bottomRight(), WorkArea().bottomRight());
        Click(f.Cmd[0]);
        EXPECT_FALSE(f.isVisible());

        f.ShowNoTrayNotice();
        EXPECT_EQ(f.Lbl->text(), WindowLook::Lines(409) + u'\n' + WindowLook::Lines(410));
        Click(f.Cmd[0]);

        desktop.everyCopySeen = true;
        FrmAgent silent(desktop, [](const std::u16string& text, bool) { return text; });
        QCoreApplication::processEvents();
        EXPECT_FALSE(silent.isVisible());
        silent.ShowNoTrayNotice();
        EXPECT_EQ(silent.Lbl->text(), WindowLook::Lines(409));
    }
}

} // namespace

namespace {

// The agent's own conversion in the forms with hidden decoys: a copied text
// or mail link takes its decoys (with the look-alike step too), never the
// script that the engine writes for a form above 2; the other forms are the
// watcher's.
TEST(FrmAgentConvert, TheDecoyFormsAreWrittenAsTheMainWindowWritesThem) {
    const std::u16string copied =
        u"Mail ann@example.com or <a href=\"mailto:bob@example.org\">bob@example.org</a>";
    for (const char* form : {"6", "7"}) {
        coretest::TemporarySettings settings(std::string("[Setting.Main]\nEncodeType=") + form +
                                             "\n");
        for (const bool ocr : {false, true}) {
            SCOPED_TRACE(std::string(form) + (ocr ? " with look-alikes" : ""));
            const std::u16string converted = FrmAgent::Convert(copied, ocr);
            EXPECT_NE(converted.find(u"<span class=\"vc-h\">"), converted.npos);
            EXPECT_EQ(converted.find(u"document.write"), converted.npos);
            const std::u16string decoded = HtmlDecode::DecodeReferences(converted, false);
            for (const std::u16string address : {u"ann@example.com", u"bob@example.org"})
                EXPECT_EQ(decoded.find(address), decoded.npos) << Utf::ToUtf8(converted);
        }
    }
    coretest::TemporarySettings mixed("[Setting.Main]\nEncodeType=2\n");
    EXPECT_EQ(FrmAgent::Convert(copied, false).find(u"vc-h"), std::u16string::npos);
}

} // namespace
