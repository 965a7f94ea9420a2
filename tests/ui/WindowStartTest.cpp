#include "ui/main/WindowStart.h"

#include "ui/main/FrmMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ModuleMain::Window;

TEST(WindowStart, InteractiveStartsOpenTheMainWindowAndTheAgentHasNone) {
    for (Window window : {Window::Main, Window::Menu, Window::RiskCheck}) {
        std::unique_ptr<QWidget> first(WindowStart::CreateStartWindow(window, u"/tmp/x.htm"));
        EXPECT_NE(qobject_cast<FrmMain*>(first.get()), nullptr) << int(window);
        EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    }
    EXPECT_EQ(WindowStart::CreateStartWindow(Window::Agent, u""), nullptr);
}

// The program without arguments runs its event loop with the main window until
// it is told to end.
TEST(WindowStart, TheProgramWithoutArgumentsKeepsRunning) {
    QTemporaryDir home;
    QProcess ventle;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    ventle.setProcessEnvironment(env);
    ventle.start(QStringLiteral(VENTLE_BIN_DIR "/Ventle"), {});
    ASSERT_TRUE(ventle.waitForStarted());
    EXPECT_FALSE(ventle.waitForFinished(1500)) << ventle.readAllStandardError().toStdString();
    ventle.terminate();
    ventle.waitForFinished();
}

} // namespace
