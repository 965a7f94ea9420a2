#include "core/desktop/Desktop.h"

#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopTest, WithoutADisplayNothingOpensAndTheClipboardIsEmpty) {
    Desktop& none = Desktop::Current();
    EXPECT_EQ(none.SystemMessageFont(), u"");
    none.PumpEvents();
    EXPECT_FALSE(none.OpenDocument(u"https://example.org/"));
    EXPECT_FALSE(none.SetClipboardText(u"x"));
    EXPECT_EQ(none.ClipboardText(), std::nullopt);
}

TEST(DesktopTest, AnInstalledDesktopIsAskedUntilThePreviousOneComesBack) {
    Desktop& none = Desktop::Current();
    {
        FakeDesktop outer;
        EXPECT_EQ(&Desktop::Current(), &outer);
        {
            FakeDesktop inner;
            EXPECT_TRUE(Desktop::Current().OpenDocument(u"page.htm"));
            EXPECT_EQ(inner.opened, std::vector<std::u16string>{u"page.htm"});
            EXPECT_TRUE(outer.opened.empty());
        }
        EXPECT_EQ(&Desktop::Current(), &outer);
    }
    EXPECT_EQ(&Desktop::Current(), &none);
    const auto before = Desktop::Generation();
    Desktop::Install(nullptr);
    EXPECT_EQ(&Desktop::Current(), &none);
    EXPECT_NE(Desktop::Generation(), before);
}

} // namespace
