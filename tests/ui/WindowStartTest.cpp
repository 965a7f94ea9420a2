#include "ui/main/WindowStart.h"

#include "core/texts/Texts.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/ui/UiTest.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/Presets.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ModuleMain::Window;

TEST(WindowStart, InteractiveStartsOpenTheMainWindowOrTheLauncherAndTheAgentHasNone) {
    const coretest::TemporarySettings settings;
    std::unique_ptr<QWidget> main(WindowStart::CreateStartWindow(Window::Main, u""));
    EXPECT_NE(qobject_cast<FrmMain*>(main.get()), nullptr);
    EXPECT_TRUE(main->testAttribute(Qt::WA_DeleteOnClose));
    std::unique_ptr<QWidget> launcher(WindowStart::CreateStartWindow(Window::Menu, u""));
    EXPECT_NE(qobject_cast<FrmMenu*>(launcher.get()), nullptr);
    EXPECT_TRUE(launcher->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(WindowStart::CreateStartWindow(Window::Agent, u""), nullptr);
}

// A page named on the command line opens the risk checker on it, ownerless.
TEST(WindowStart, APageToCheckOpensTheCheckerOnIt) {
    std::unique_ptr<QWidget> first(
        WindowStart::CreateStartWindow(Window::RiskCheck, u"/tmp/page.html"));
    auto* checker = qobject_cast<FrmRiskCheck*>(first.get());
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->parentWidget(), nullptr);
    EXPECT_TRUE(checker->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(checker->TxtFileName->text(), QStringLiteral("/tmp/page.html"));
    EXPECT_EQ(checker->CurrentPage(), 0);
}

// "/RM" without a display writes its file and ends normally, saying why no
// window followed.
TEST(WindowStart, RemoveMailtoWithoutADisplayEndsAfterItsFile) {
    clitest::Program program;
    clitest::WriteBytes(program.File("in.htm"), "<a href=\"mailto:a@b.c\">a@b.c</a>\n");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"/RM", "in.htm", "out.htm"},
          std::vector<std::string>{"/ORM", "in.htm", "out.htm"},
          std::vector<std::string>{"-j", "1", "/RM", "in.htm", "out.htm"}}) {
        const std::string& processor = command[command.size() - 3];
        std::filesystem::remove(program.File("out.htm"));
        const clitest::Run run = program(command);
        EXPECT_EQ(run.exitCode, 0) << processor << ": " << run.err;
        EXPECT_NE(run.err.find("no window could be opened"), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::exists(program.File("out.htm"))) << processor;
    }
    const clitest::Run plain = program({});
    EXPECT_EQ(plain.exitCode, 1) << plain.err;
    EXPECT_NE(plain.err.find("no window could be opened"), std::string::npos) << plain.err;
}

// The program started on the offscreen platform, in its own folder.
void StartOffscreen(QProcess& ventle, const clitest::Program& program,
                    const QStringList& arguments = {}) {
    const QString folder = QString::fromStdString(program.Folder().Path().string());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.insert(QStringLiteral("TMPDIR"), folder);
    ventle.setProcessEnvironment(env);
    ventle.setWorkingDirectory(folder);
    ventle.start(QString::fromStdString(program.Exe()), arguments);
}

// "/RM" whose source is not there removes nothing and says so over the
// window of the interactive start, which stays open; without a display it
// ends with the file's error and status 1.
TEST(WindowStart, RemovalWithoutItsSourceOpensTheWindowWithAWarning) {
    const coretest::TemporarySettings settings;
    AskedSince dialogs;
    const std::u16string warning = u"No mailto links were removed:\r\n/x/gone.htm: gone";
    std::unique_ptr<QWidget> main(WindowStart::OpenStartWindow(Window::Main, u"", warning));
    ASSERT_NE(qobject_cast<FrmMain*>(main.get()), nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(dialogs.Next().empty()); // told once the window is up
    std::vector<Presets::Asked> asked;
    for (int i = 0; i < 50 && asked.empty(); ++i) {
        QCoreApplication::processEvents();
        asked = dialogs.Next();
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(asked[0].text, QStringLiteral("No mailto links were removed:\n/x/gone.htm: gone"));

    clitest::Program program;
    QProcess ventle;
    StartOffscreen(ventle, program,
                   {QStringLiteral("/RM"), QStringLiteral("gone.htm"), QStringLiteral("out.htm")});
    ASSERT_TRUE(ventle.waitForStarted());
    EXPECT_FALSE(ventle.waitForFinished(1500)) << ventle.readAllStandardError().toStdString();
    ::kill(pid_t(ventle.processId()), SIGTERM);
    ASSERT_TRUE(ventle.waitForFinished(10000));
    const std::string told =
        "Ventle: " + program.File("gone.htm") + ": No such file or directory\n";
    EXPECT_EQ(ventle.readAllStandardError().toStdString().rfind(told, 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
    const clitest::Run headless = program({"/RM", "gone.htm", "out.htm"});
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_EQ(headless.err, told);
}

// The program keeps running with its window until it is told to end; a
// signal then closes the window as a person would, so the settings are saved.
TEST(WindowStart, ASignalClosesTheWindowAndSavesTheSettings) {
    for (int signal : {SIGTERM, SIGINT}) {
        clitest::Program program;
        QProcess ventle;
        StartOffscreen(ventle, program);
        ASSERT_TRUE(ventle.waitForStarted());
        EXPECT_FALSE(ventle.waitForFinished(1500)) << ventle.readAllStandardError().toStdString();
        ::kill(pid_t(ventle.processId()), signal);
        ASSERT_TRUE(ventle.waitForFinished(10000));
        EXPECT_EQ(ventle.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(ventle.exitCode(), 128 + signal);
        const std::string ini = clitest::ReadBytes(program.File("Ventle.ini"));
        EXPECT_NE(ini.find("RealTimeEncoding=0"), std::string::npos) << signal << ": " << ini;
    }
}

// The risk checker asks before it stops a scan, but a signal ends the program
// all the same, and its store of the user's replacements goes with it.
TEST(WindowStart, ASignalEndsTheRiskCheckerAndDeletesItsStore) {
    clitest::Program program;
    const std::filesystem::path folder = program.Folder().Path();
    clitest::WriteBytes(program.File("page.html"), "<p>a@example.com</p>\n");
    const auto stores = [&folder] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().extension() == ".tmp";
        return count;
    };
    QProcess ventle;
    StartOffscreen(ventle, program, {QStringLiteral("page.html")});
    ASSERT_TRUE(ventle.waitForStarted());
    // The store is made once the window is up, however long a loaded machine
    // takes to start the program.
    for (int i = 0; i < 600 && stores() == 0 && ventle.state() == QProcess::Running; ++i)
        ventle.waitForFinished(100);
    EXPECT_FALSE(ventle.waitForFinished(1500)) << ventle.readAllStandardError().toStdString();
    EXPECT_EQ(stores(), 1);
    ::kill(pid_t(ventle.processId()), SIGTERM);
    ASSERT_TRUE(ventle.waitForFinished(10000));
    EXPECT_EQ(ventle.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(stores(), 0);
}

} // namespace
