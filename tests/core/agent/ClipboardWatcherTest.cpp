#include "core/agent/ClipboardWatcher.h"

#include "core/settings/Settings.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <stdexcept>

namespace {

using Notice = ClipboardWatcher::Notice;

// A conversion that shows what was done to the text, and that can be made to fail.
struct FakeConversion {
    bool fails = false;
    int runs = 0;
    std::u16string operator()(const std::u16string& text, bool ocr) {
        ++runs;
        if (fails)
            throw std::runtime_error("the dictionary cannot be read");
        return (ocr ? u"OCR(" : u"ENC(") + text + u")";
    }
};

class ClipboardWatcherTest : public testing::Test {
protected:
    ClipboardWatcherTest() { watcher.Load(); }
    void Copy(const std::u16string& text) { desktop.clipboard = text; }
    void CopyPicture() { desktop.clipboard.reset(); }
    std::u16string Clipboard() const { return desktop.clipboard.value_or(u"<picture>"); }

    coretest::TemporarySettings settings;
    FakeDesktop desktop;
    FakeConversion conversion;
    ClipboardWatcher watcher{
        desktop, [this](const std::u16string& text, bool ocr) { return conversion(text, ocr); }};
};

TEST_F(ClipboardWatcherTest, WithoutSettingsItWatchesAndAsks) {
    EXPECT_TRUE(watcher.Enabled());
    EXPECT_FALSE(watcher.AutoConvert());
    EXPECT_FALSE(watcher.EnableOCRMode());
}

TEST_F(ClipboardWatcherTest, PromptModeAsksOnceForEachNewText) {
    Copy(u"write to a@b.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Show);
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    ASSERT_TRUE(watcher.Answer(false));
    EXPECT_EQ(Clipboard(), u"write to a@b.jp");
    // The declined text does not bring the notice back.
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);

    Copy(u"c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Show);
    ASSERT_TRUE(watcher.Answer(true));
    EXPECT_EQ(Clipboard(), u"ENC(c@d.jp)");
    // Its own output is not taken in as new.
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);

    // Nothing for texts without an address, nor for an at sign without one.
    for (const std::u16string text : {u"no address", u"user@", u"@host.jp"}) {
        Copy(text);
        EXPECT_EQ(watcher.Tick(), Notice::Unchanged) << std::string(text.begin(), text.end());
    }
    EXPECT_EQ(conversion.runs, 1);
}

TEST_F(ClipboardWatcherTest, AChangeWhileTheNoticeIsUpHidesItFirst) {
    Copy(u"a@b.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    Copy(u"other c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Hide);
    EXPECT_EQ(watcher.Tick(), Notice::Show);

    // A picture hides it too, and forgets the text, so copying it again asks again.
    Copy(u"a@b.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Hide);
    EXPECT_EQ(watcher.Tick(), Notice::Show);
    CopyPicture();
    EXPECT_EQ(watcher.Tick(), Notice::Hide);
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    Copy(u"a@b.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Show);
}

TEST_F(ClipboardWatcherTest, YesKeepsWhatTheUserCopiedSinceTheNotice) {
    Copy(u"a@b.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    Copy(u"newer text");
    EXPECT_TRUE(watcher.Answer(true));
    EXPECT_FALSE(watcher.NoticeShown());
    EXPECT_EQ(Clipboard(), u"newer text");
    EXPECT_EQ(conversion.runs, 0);

    // Always-convert mode, switched on while the notice is up, converts the
    // text; Yes then leaves the conversion as it is.
    Copy(u"c@d.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    watcher.AutoConvert(true);
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    EXPECT_TRUE(watcher.NoticeShown());
    watcher.Answer(true);
    EXPECT_EQ(Clipboard(), u"ENC(c@d.jp)");
}

TEST_F(ClipboardWatcherTest, TheOcrDefenceRunsOnYesOnly) {
    watcher.EnableOCRMode(true);
    Copy(u"a@b.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    watcher.Answer(true);
    EXPECT_EQ(Clipboard(), u"OCR(a@b.jp)");

    watcher.AutoConvert(true);
    Copy(u"c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    EXPECT_EQ(Clipboard(), u"ENC(c@d.jp)");
}

TEST_F(ClipboardWatcherTest, AlwaysConvertConvertsOnceAndLeavesOtherTexts) {
    watcher.AutoConvert(true);
    Copy(u"a@b.jp");
    watcher.Tick();
    watcher.Tick();
    EXPECT_EQ(Clipboard(), u"ENC(a@b.jp)");
    Copy(u"plain");
    watcher.Tick();
    EXPECT_EQ(Clipboard(), u"plain");
    CopyPicture();
    watcher.Tick();
    // A clipboard that refuses the conversion is not tried again every second.
    desktop.clipboardTakes = false;
    Copy(u"e@f.jp");
    watcher.Tick();
    watcher.Tick();
    EXPECT_EQ(Clipboard(), u"e@f.jp");
    EXPECT_EQ(conversion.runs, 2);
}

TEST_F(ClipboardWatcherTest, SwitchedOffItLooksAtNothingButTheNoticeCanBeAnswered) {
    Copy(u"a@b.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    watcher.Enabled(false);
    Copy(u"c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    EXPECT_TRUE(watcher.NoticeShown());
    Copy(u"a@b.jp");
    watcher.Answer(true);
    EXPECT_EQ(Clipboard(), u"ENC(a@b.jp)");
    watcher.Enabled(true);
    Copy(u"c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Show);
}

TEST_F(ClipboardWatcherTest, AFailedConversionLeavesTheClipboardAndTheAgentRunning) {
    conversion.fails = true;
    Copy(u"a@b.jp");
    ASSERT_EQ(watcher.Tick(), Notice::Show);
    EXPECT_FALSE(watcher.Answer(true));
    EXPECT_FALSE(watcher.NoticeShown());
    EXPECT_EQ(Clipboard(), u"a@b.jp");

    watcher.AutoConvert(true);
    Copy(u"c@d.jp");
    EXPECT_EQ(watcher.Tick(), Notice::Unchanged);
    EXPECT_EQ(Clipboard(), u"c@d.jp");
    conversion.fails = false;
    Copy(u"e@f.jp");
    watcher.Tick();
    EXPECT_EQ(Clipboard(), u"ENC(e@f.jp)");
}

TEST_F(ClipboardWatcherTest, SavingWritesOnlyTheSwitchesChangedHere) {
    // The settings dialog changes the OCR switch while the agent runs.
    WriteSetting(Keys::AgentOCRMode, u"True");
    watcher.AutoConvert(true);
    watcher.Enabled(false);
    watcher.Enabled(true);
    watcher.Save();
    EXPECT_EQ(ReadSetting(Keys::AgentOCRMode), u"True");
    EXPECT_EQ(ReadSetting(Keys::AgentAutoConvert), u"True");
    EXPECT_EQ(ReadSetting(Keys::AgentEnabled), u"True");
    const std::string file = coretest::ReadBytes(settings.Folder().File("Ventle.ini"));
    EXPECT_NE(file.find("Enabled=True"), std::string::npos) << file;

    ClipboardWatcher next(desktop, conversion);
    next.Load();
    EXPECT_TRUE(next.AutoConvert());
    EXPECT_TRUE(next.EnableOCRMode());
    next.Save(); // nothing changed: nothing written
    WriteSetting(Keys::AgentAutoConvert, u"False");
    next.Save();
    EXPECT_EQ(ReadSetting(Keys::AgentAutoConvert), u"False");
}

TEST_F(ClipboardWatcherTest, TheRealConversionFollowsTheMainWindowsSettings) {
    const struct {
        std::string settings;
        std::u16string expected; // empty: the script form
    } cases[] = {
        {"", u""},
        {"[Setting.Main]\nEncodeType=0\nUseHexCode=0\n", u"&#97;&#64;&#98;&#46;&#106;&#112;"},
        {"[Setting.Main]\nEncodeType=0\nUseHexCode=2\n", u"&#x61;&#x40;&#x62;&#x2E;&#x6A;&#x70;"},
    };
    for (const auto& c : cases) {
        coretest::TemporarySettings these(c.settings);
        const std::u16string out = ClipboardWatcher::ConvertWithSettings(u"a@b.jp", false);
        if (c.expected.empty())
            EXPECT_NE(out.find(u"document.write"), std::u16string::npos) << c.settings;
        else
            EXPECT_EQ(out, c.expected) << c.settings;
    }
}

// A custom strings file that cannot be read does not end the agent: the text
// is encoded without look-alikes.
TEST_F(ClipboardWatcherTest, AnUnreadableCustomStringsFileLeavesTheLookAlikesOut) {
    coretest::TempFolder files;
    coretest::WriteBytes(files.File("strings.txt"), "a\xff\n");
    coretest::TemporarySettings these("[Setting.Main]\nCodePage=UTF-8\nEncodeType=0\nUseHexCode=0\n"
                                      "[Setting.OCR]\nConvertDataType=2\nCustomStrDataFile=" +
                                      files.File("strings.txt") + "\n");
    EXPECT_EQ(ClipboardWatcher::ConvertWithSettings(u"a@b", true), u"&#97;&#64;&#98;");
}

// Ten thousand clipboard changes at random moments, in both modes, with
// random answers: each text the agent converts is converted once, from what
// the user copied; nothing the user copied with an address is passed over;
// the notice's state always agrees with what the ticks said; and the
// watcher's memory does not grow.
TEST_F(ClipboardWatcherTest, SoakOfTenThousandChanges) {
    std::mt19937 random(20261225);
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    bool shown = false;
    std::u16string noticedFor;
    const auto run = [&](int changes) {
        for (int change = 0; change < changes; ++change) {
            if (chance(5))
                watcher.AutoConvert(!watcher.AutoConvert());
            if (chance(10)) {
                CopyPicture();
            } else {
                std::u16string text = u"copy " + std::u16string(1, char16_t(u'a' + change % 26));
                text += std::u16string(change % 7, u'x');
                text += chance(60) ? u" user" + std::u16string(1, char16_t(u'0' + change % 10)) +
                                         u"@example.jp"
                                   : u" nothing";
                Copy(text);
            }
            const bool auto_ = watcher.AutoConvert();
            const std::u16string copied = Clipboard();
            const bool hasAddress = copied.find(u'@') != std::u16string::npos;
            for (int ticks = std::uniform_int_distribution<int>(0, 3)(random); ticks > 0; --ticks) {
                switch (watcher.Tick()) {
                case Notice::Show:
                    ASSERT_FALSE(shown);
                    shown = true;
                    noticedFor = Clipboard();
                    break;
                case Notice::Hide:
                    ASSERT_TRUE(shown);
                    shown = false;
                    break;
                case Notice::Unchanged:
                    break;
                }
                ASSERT_EQ(shown, watcher.NoticeShown());
                ASSERT_EQ(Clipboard().find(u"ENC(ENC("), std::u16string::npos);
                if (auto_ && hasAddress && !shown) {
                    ASSERT_EQ(Clipboard(), u"ENC(" + copied + u")") << change;
                }
            }
            if (shown && chance(50)) {
                const bool yes = chance(50);
                const std::u16string before = Clipboard();
                ASSERT_TRUE(watcher.Answer(yes));
                shown = false;
                const bool convert = yes && before == noticedFor;
                ASSERT_EQ(Clipboard(), convert ? u"ENC(" + before + u")" : before);
            }
        }
    };
    run(1000);
    const std::size_t before = mallinfo2().uordblks;
    const int conversionsBefore = conversion.runs;
    run(10000);
    EXPECT_GT(conversion.runs, conversionsBefore + 1000);
    EXPECT_LT(mallinfo2().uordblks, before + 64 * std::size_t{1024});
}

} // namespace
