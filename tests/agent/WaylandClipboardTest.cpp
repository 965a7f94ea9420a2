#include "agent/WaylandClipboard.h"

#include "agent/AgentDesktop.h"
#include "tests/agent/FakeCompositor.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Protocol = FakeCompositor::Protocol;

// Handles the agent's events until done says so; false after five seconds.
bool Until(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What another program pasting reads, while the agent writes it.
std::string Pasted(FakeCompositor& compositor, const std::string& type) {
    const int fd = compositor.Paste(type);
    if (fd < 0)
        return "(nothing to paste)";
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string data;
    bool ended = false;
    Until([&] {
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0)
            data.append(chunk, std::size_t(got));
        ended = got == 0;
        return ended;
    });
    ::close(fd);
    return ended ? data : data + "(not ended)";
}

struct Offered {
    std::vector<Protocol> protocols;
    const char* watched; // the protocol the clipboard is to use
};

class WaylandClipboardTest : public testing::TestWithParam<Offered> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_agent";
        static char* argv[] = {name, nullptr};
        // The X11 side of the agent's desktop is the offscreen platform's clipboard.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QGuiApplication app(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        compositor = std::make_unique<FakeCompositor>(GetParam().protocols);
        clipboard = WaylandClipboard::Connect();
        ASSERT_TRUE(clipboard);
        QObject::connect(clipboard.get(), &WaylandClipboard::Changed, [this] { ++changes; });
    }
    void TearDown() override {
        clipboard.reset();
        compositor.reset();
    }
    // Another program copies, and the agent has read it.
    void Copy(const std::vector<std::string>& types, const std::string& data) {
        const int before = changes;
        compositor->Copy(types, data);
        ASSERT_TRUE(Until([&] { return changes > before; }));
    }

    QTemporaryDir runtime;
    std::unique_ptr<FakeCompositor> compositor;
    std::unique_ptr<WaylandClipboard> clipboard;
    int changes = 0;
};

TEST_P(WaylandClipboardTest, ReadsEachCopyInItsBestTextType) {
    EXPECT_EQ(clipboard->Protocol().toStdString(), GetParam().watched);

    Copy({"text/plain", "text/plain;charset=utf-8"}, "日本語 a@b.jp\nline");
    EXPECT_EQ(compositor->TypeRead(), "text/plain;charset=utf-8");
    EXPECT_EQ(clipboard->Text(), QStringLiteral("日本語 a@b.jp\nline"));
    // X11's Latin-1 type, when it is the only one.
    Copy({"STRING"}, "caf\xE9 a@b.jp");
    EXPECT_EQ(clipboard->Text(), QStringLiteral("café a@b.jp"));
    // A picture holds no text.
    Copy({"image/png"}, "\x89PNG");
    EXPECT_EQ(clipboard->Text(), std::nullopt);
    Copy({"UTF8_STRING", "image/png"}, "x@y.jp");
    EXPECT_EQ(compositor->TypeRead(), "UTF8_STRING");
    EXPECT_EQ(clipboard->Text(), QStringLiteral("x@y.jp"));
}

TEST_P(WaylandClipboardTest, ItsOwnCopyIsPastedByOthersAndReadBack) {
    ASSERT_TRUE(clipboard->SetText(QStringLiteral("&#97;&#64; 日本")));
    const std::vector<std::string> offered = compositor->OfferedTypes();
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), type), offered.end()) << type;
    EXPECT_EQ(Pasted(*compositor, "text/plain;charset=utf-8"), "&#97;&#64; 日本");
    EXPECT_EQ(Pasted(*compositor, "UTF8_STRING"), "&#97;&#64; 日本");
    // The compositor announces the agent's own copy to it as well: it is read
    // through the same pipes without the agent waiting on itself.
    EXPECT_TRUE(Until([&] { return clipboard->Text() == QStringLiteral("&#97;&#64; 日本"); }));

    ASSERT_TRUE(clipboard->SetText(QStringLiteral("café")));
    EXPECT_EQ(Pasted(*compositor, "STRING"), "caf\xE9");
    // Another copy takes the clipboard from the agent.
    Copy({"text/plain;charset=utf-8"}, "new");
    EXPECT_EQ(Pasted(*compositor, "text/plain;charset=utf-8"), "(nothing to paste)");
    EXPECT_EQ(clipboard->Text(), QStringLiteral("new"));
}

TEST_P(WaylandClipboardTest, AnEndedWatchIsToldAndWritesNothing) {
    Copy({"text/plain;charset=utf-8"}, "a@b.jp");
    const int before = changes;
    compositor->Finish();
    ASSERT_TRUE(Until([&] { return changes > before; }));
    EXPECT_FALSE(clipboard->Connected());
    EXPECT_EQ(clipboard->Text(), std::nullopt);
    EXPECT_FALSE(clipboard->SetText(QStringLiteral("x")));
}

// The agent's desktop reads the side that changed last, takes an X11
// clipboard that offers nothing for the Wayland copy (as wlroots leaves it
// to X11 programs without the focus), and writes a conversion to both.
TEST_P(WaylandClipboardTest, TheAgentsDesktopReadsTheNewerSideAndWritesBoth) {
    QClipboard* x11 = QGuiApplication::clipboard();
    x11->setText(QStringLiteral("x11 a@b.jp"));
    AgentDesktop desktop;
    EXPECT_TRUE(desktop.EveryCopySeen());
    EXPECT_EQ(desktop.ClipboardText(), u"x11 a@b.jp");

    Copy({"text/plain;charset=utf-8"}, "wayland\na@b.jp");
    EXPECT_TRUE(Until([&] { return desktop.ClipboardText() == u"wayland\r\na@b.jp"; }));
    x11->setText(QStringLiteral("x11 again"));
    EXPECT_EQ(desktop.ClipboardText(), u"x11 again");
    x11->clear();
    EXPECT_EQ(desktop.ClipboardText(), u"wayland\r\na@b.jp");

    ASSERT_TRUE(desktop.SetClipboardText(u"&#97;\r\nline"));
    EXPECT_EQ(x11->text(), QStringLiteral("&#97;\nline"));
    EXPECT_EQ(Pasted(*compositor, "text/plain;charset=utf-8"), "&#97;\nline");
    EXPECT_TRUE(Until([&] { return clipboard->Text() == QStringLiteral("&#97;\nline"); }));

    // Once the watch has ended only X11 is read, and the agent says so.
    compositor->Finish();
    EXPECT_TRUE(Until([&] { return !desktop.EveryCopySeen(); }));
    x11->clear();
    EXPECT_EQ(desktop.ClipboardText(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandClipboardTest,
                         testing::Values(Offered{{Protocol::Ext}, "ext_data_control_manager_v1"},
                                         Offered{{Protocol::Wlr}, "zwlr_data_control_manager_v1"},
                                         Offered{{Protocol::Wlr, Protocol::Ext},
                                                 "ext_data_control_manager_v1"}));

// Without a compositor, or with one that offers no data-control, there is
// nothing to watch through.
TEST(WaylandClipboardWithout, ACompositorOrDataControlIsNotConnected) {
    const char* before = std::getenv("WAYLAND_DISPLAY");
    const std::string kept = before ? before : "";
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(WaylandClipboard::Connect());
    QTemporaryDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    {
        FakeCompositor plain({});
        EXPECT_FALSE(WaylandClipboard::Connect());
    }
    before ? ::setenv("WAYLAND_DISPLAY", kept.c_str(), 1) : ::unsetenv("WAYLAND_DISPLAY");
}

} // namespace
