#include "core/settings/IniEntryCheck.h"

#include "core/settings/cIniControl.h"
#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>

namespace {

// Every name the check accepts comes back from the store as it went in, both
// as a section of its own and as a value listed under the index section; every
// name it refuses gives its reason.
TEST(IniEntryCheckTest, AcceptedNamesSurviveTheStoreAndRefusedOnesGiveTheirReason) {
    coretest::TemporarySettings settings(coretest::Cp932Settings);
    coretest::TempFolder folder;
    cIniControl store(folder.U16("store.ini"));
    const std::vector<std::u16string> others = {u"Sales@Example.com"};
    const struct {
        std::u16string name;
        IniEntryFault fault;
    } cases[] = {
        {u"a@example.com", IniEntryFault::None},
        {u"two words", IniEntryFault::None},
        {u"\"quoted\"", IniEntryFault::None},
        {u"'single", IniEntryFault::None},
        {u"a=b;c", IniEntryFault::None},
        {u"[open", IniEntryFault::None},
        {u"全角\u3000空白", IniEntryFault::None},
        {std::u16string(127, u'あ'), IniEntryFault::None}, // 254 bytes in CP932
        {u"", IniEntryFault::Empty},
        {u" \t\u3000", IniEntryFault::BlankOnly},
        {u" lead", IniEntryFault::OuterBlanks},
        {u"trail\t", IniEntryFault::OuterBlanks},
        {u"line\r\nbreak", IniEntryFault::LineBreak},
        {u"a]b", IniEntryFault::Bracket},
        {std::u16string(128, u'あ'), IniEntryFault::TooLong},
        {u"\U0001F600", IniEntryFault::NotInCodePage},
        {u"customconverttexts", IniEntryFault::IndexSection},
        {u"CustomConvertTexts", IniEntryFault::IndexSection},
        {u"sales@EXAMPLE.com", IniEntryFault::Duplicate},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf::ToUtf8(c.name));
        ASSERT_EQ(CheckIniEntryName(c.name, u"CustomConvertTexts", others), c.fault);
        if (c.fault != IniEntryFault::None)
            continue;
        const std::u16string key = Utf::FromUtf8(std::to_string(++n));
        ASSERT_TRUE(store.WriteINI(u"CustomConvertTexts", key, IniQuoted(c.name)));
        ASSERT_TRUE(store.WriteINI(c.name, u"ConvertStr", IniQuoted(u" x ")));
        const std::u16string listed = store.ReadINI(u"CustomConvertTexts", key, u"");
        EXPECT_EQ(listed, c.name);
        EXPECT_EQ(store.ReadINI(listed, u"ConvertStr", u""), u" x ");
    }
}

TEST(IniEntryCheckTest, ValuesAreRefusedOnlyForWhatQuotingCannotKeep) {
    coretest::TemporarySettings settings(coretest::Cp932Settings);
    EXPECT_EQ(CheckIniValue(u""), IniEntryFault::None);
    EXPECT_EQ(CheckIniValue(u"  ]\"padded\"  "), IniEntryFault::None);
    EXPECT_EQ(CheckIniValue(u"a\nb"), IniEntryFault::LineBreak);
    EXPECT_EQ(CheckIniValue(std::u16string(255, u'x')), IniEntryFault::TooLong);
    EXPECT_EQ(CheckIniValue(u"\U0001F600"), IniEntryFault::NotInCodePage);
}

} // namespace
