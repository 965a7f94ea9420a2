#include "core/batch/PageWindows.h"

#include "core/text/Utf.h"
#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>

using coretest::WriteBytes;

namespace {

struct Reading {
    std::vector<std::u16string> windows;
    bool uncut = false;
};

// The windows of a first reading cut at the last cut the places read, and
// of a second reading.
Reading ReadTwice(PageWindows& windows) {
    Reading first;
    PageWindows::Read read;
    while ((read = windows.Next([&](std::u16string_view text, const HtmlPlaces::ReadingState& state,
                                    std::size_t before) {
               std::optional<HtmlPlaces::Cut> cut = before < text.size()
                                                        ? HtmlPlaces::LastCut(text, state, before)
                                                        : HtmlPlaces::Cut{text.size(), {}};
               if (cut)
                   first.windows.emplace_back(text.substr(0, cut->at));
               return cut;
           })) == PageWindows::Read::Window) {
    }
    first.uncut = read == PageWindows::Read::Uncut;
    if (first.uncut)
        return first;
    windows.Again();
    std::vector<std::u16string> again;
    std::u16string window;
    HtmlPlaces::ReadingState state;
    while (windows.Next(window, state) == PageWindows::Read::Window)
        again.push_back(window);
    EXPECT_EQ(again, first.windows);
    return first;
}

} // namespace

// The windows of a page, joined, are its text; each but the last ends right
// after a ">" before text; a second reading gives the same ones; a page that
// cuts nowhere in the most units of a window is told.
TEST(PageWindows, CutAfterMarkupBeforeTextAndReadAgainAlike) {
    const coretest::TempFolder folder;
    std::string page;
    for (int i = 0; i < 40; ++i)
        page += "<p class=\"x\">Text a@b.cc</p><script>if (a<b) x();</script>\r\n";
    WriteBytes(folder.File("page.htm"), page);
    const PageReading reading{"UTF-8"};
    PageWindows windows(folder.U16("page.htm"), reading, WindowSizes{100, 1000, 64});
    const Reading read = ReadTwice(windows);
    ASSERT_GT(read.windows.size(), 10u);
    std::u16string joined;
    for (std::size_t w = 0; w < read.windows.size(); ++w) {
        joined += read.windows[w];
        if (w + 1 < read.windows.size()) {
            EXPECT_EQ(read.windows[w].back(), u'>');
            EXPECT_LE(read.windows[w].size(), 200u);
        }
    }
    EXPECT_EQ(joined, ReadTextFile(folder.U16("page.htm")));

    WriteBytes(folder.File("script.htm"), "<script>" + std::string(3000, 'x') + "</script>");
    PageWindows uncut(folder.U16("script.htm"), reading, WindowSizes{100, 1000, 64});
    EXPECT_TRUE(ReadTwice(uncut).uncut);
}

// The scan finds each address once, in page order, also across the pieces
// the file is read in, and hashes the page as the whole-page seed does.
TEST(PageWindows, TheScanTellsTheAddressesAndTheSeedOfTheWholePage) {
    const coretest::TempFolder folder;
    std::string page = "<p>b@c.dd a@b.cc</p>";
    page += std::string((1 << 20) - page.size() - 3, ' ') + "xyz" + "@long.example.com a@b.cc\n";
    WriteBytes(folder.File("page.htm"), page);
    const PageReading reading{"UTF-8"};
    const std::optional<ScannedPage> scan =
        ScanPage(folder.U16("page.htm"), reading, "/E", 5, WindowSizes{});
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->addresses,
              (std::vector<std::u16string>{u"b@c.dd", u"a@b.cc", u"xyz@long.example.com"}));
    const std::u16string text = ReadTextFile(folder.U16("page.htm"));
    EXPECT_EQ(scan->hash.Seed(), Random::ContentSeed(text, "/E", 5));
    EXPECT_EQ(scan->size, text.size());
    EXPECT_FALSE(scan->marked);
}
