#include "UiTest.h"
#include "tests/support/CoreTestFiles.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/dialogs/FrmOCRCfg.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Lets the window manager frame and place a window just shown: until its
// place and, when asked, its frame have stayed the same for a while.
void Settle(QWidget& window, bool framed) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QElapsedTimer clock;
    clock.start();
    QRect last;
    int still = 0;
    while (still < 5 && clock.elapsed() < 15000) {
        QTest::qWait(20);
        const QRect now = framed ? window.frameGeometry() : window.geometry();
        const bool ready = !framed || (now != window.geometry() && now.contains(window.geometry()));
        still = now == last && ready ? still + 1 : 0;
        last = now;
    }
}

// The frame of a window that has settled with its frame.
QMargins FrameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

std::string Described(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Where a window framed like `frame` belongs: centred over `over`, then moved
// in to be whole on the area.
QPoint CentredWithin(const QRect& frame, const QRect& over, const QRect& area) {
    const QPoint centred = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
    return {std::clamp(centred.x(), area.left(), area.right() + 1 - frame.width()),
            std::clamp(centred.y(), area.top(), area.bottom() + 1 - frame.height())};
}

using Make = std::function<std::unique_ptr<QWidget>(QWidget* owner)>;

template <typename Window> Make Of() {
    return [](QWidget* owner) { return std::make_unique<Window>(owner); };
}

// Under a real window manager (with-wm on Xvfb): frames and placement are its.
class PlacementUnderWindowManager : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs X11 and a window manager (tests/e2e/with-wm)";
        WindowLook::KeepWindowsOnScreen();
    }

    // A window's frame as Qt reports it may lag behind the window manager;
    // the frame of the settled window `framed` is the one every window gets.
    void ExpectPlaced(const char* name, const Make& make, QWidget* owner, const QWidget& framed) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window = make(owner);
        window->show();
        Settle(*window, false);
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->geometry().marginsAdded(FrameOf(framed));
        const QRect over = owner ? owner->frameGeometry() : area;
        const QPoint expected = CentredWithin(frame, over, area);
        EXPECT_LE((frame.topLeft() - expected).manhattanLength(), 4)
            << Described(frame) << " over " << Described(over) << " inside "
            << Described(window->geometry()) << " visible " << window->isVisible();
        EXPECT_TRUE(area.contains(frame)) << Described(frame);
        window->close();
    }

    coretest::TemporarySettings settings;
};

// Over an owner in the corner of the screen a dialog moves in, its title
// bar on the screen.
TEST_F(PlacementUnderWindowManager, DialogsOpenCentredOverTheirOwnerAndWhole) {
    const std::pair<const char*, Make> dialogs[] = {
        {"FrmSetting", Of<FrmSetting>()},
        {"FrmOCRCfg", Of<FrmOCRCfg>()},
        {"FrmCreMA", Of<FrmCreMA>()},
        {"FrmRiskCheck", Of<FrmRiskCheck>()},
        {"FrmFileEncrypt", Of<FrmFileEncrypt>()},
        {"QMessageBox", [](QWidget* o) {
             return std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("t"),
                                                  QStringLiteral("text"), QMessageBox::Ok, o);
         }}};
    for (const QPoint place : {QPoint(460, 330), QPoint(0, 0)}) {
        QWidget owner;
        owner.resize(420, 300);
        owner.move(place);
        owner.show();
        Settle(owner, true);
        for (const auto& [name, make] : dialogs)
            ExpectPlaced(name, make, &owner, owner);
    }
}

TEST_F(PlacementUnderWindowManager, DialogsWithoutOwnerOpenCentredOnTheScreen) {
    // Some other window of the program, in a corner.
    QWidget other;
    other.resize(100, 80);
    other.move(0, 0);
    other.show();
    Settle(other, true);
    ExpectPlaced("FrmMenu", Of<FrmMenu>(), nullptr, other);
    ExpectPlaced("FrmFileEncrypt", Of<FrmFileEncrypt>(), nullptr, other);
}

} // namespace
