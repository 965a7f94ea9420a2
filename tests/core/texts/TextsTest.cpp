#include "core/texts/Texts.h"

#include "core/settings/IniEntryCheck.h"
#include "core/text/Utf.h"
#include "core/texts/TextTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

struct Range {
    int first;
    int last;
};

std::vector<int> Ids(std::initializer_list<Range> ranges) {
    std::vector<int> ids;
    for (const Range& range : ranges)
        for (int id = range.first; id <= range.last; ++id)
            ids.push_back(id);
    return ids;
}

// Every text the windows ask for.
const std::vector<int> JapaneseIds =
    Ids({{70, 70},   {80, 81},   {90, 90},   {100, 105}, {107, 109}, {120, 128}, {130, 134},
         {140, 142}, {151, 155}, {161, 166}, {171, 174}, {181, 187}, {191, 195}, {200, 202},
         {229, 232}, {240, 248}, {251, 251}, {260, 268}, {270, 276}, {300, 306}, {311, 318},
         {320, 320}, {331, 334}, {337, 338}, {340, 340}, {350, 355}, {401, 408}, {600, 613},
         {630, 630}, {632, 650}, {800, 810}, {812, 812}});

bool HoldsJapanese(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= 0x3000 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) ||
               (c >= 0xff00 && c <= 0xffef);
    });
}

class TextsTest : public ::testing::Test {
protected:
    ~TextsTest() override { SetIsJapanese(false); }
};

// English mode is English: every text that holds Japanese has an English
// text, and no English text holds Japanese.
TEST_F(TextsTest, EveryIdHasItsTexts) {
    const auto table = TextTable::Parse(TextTable::Data());
    for (int id : JapaneseIds)
        EXPECT_FALSE(GetJapaneseText(id).empty()) << id;
    for (const auto& [id, text] : table) {
        if (id >= 2000)
            EXPECT_FALSE(HoldsJapanese(text)) << "English text " << id - 2000;
        else if (HoldsJapanese(text))
            EXPECT_TRUE(table.contains(id + 2000)) << "no English text for " << id;
    }
}

TEST_F(TextsTest, GetTextPicksTheLanguage) {
    const struct {
        bool japanese;
        int id;
        std::u16string expected;
    } cases[] = {
        {false, 163, u"Insert <&BR> Tag"},
        {false, 354, u"&Default output settings"},
        {true, 80, u"OK(&O)"},
        {false, 80, u"&OK"},
        {true, 163, u"改行部分に<br>タグを挿入(&B)"},
        {false, 2080, u"&OK"}, // the table's own entry, as for any id
        {false, 631, u""},
        {true, 99999, u""},
        {false, -5, u""},
        {false, 610, u"\r\nThis File was Encrypted."},
        {true, 154, u" "},
        {false, 642, u"Dictionary file : "}, // blanks at the end belong to the text
        {false, 154, u" "},                  // no English text
        {true, 162, u"\"\"で囲まれている文字は変換(&Q)"},
        {false, 70, u"HTML File(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*"},
    };
    for (const auto& c : cases) {
        SetIsJapanese(c.japanese);
        EXPECT_EQ(GetText(c.id), c.expected) << c.id << (c.japanese ? " Japanese" : " English");
    }
}

TEST_F(TextsTest, StartsInEnglishAndTheEnglishIdIsTheJapaneseOnePlus2000) {
    EXPECT_FALSE(IsJapanese());
    SetIsJapanese(true);
    EXPECT_TRUE(IsJapanese());
    const auto table = TextTable::Parse(TextTable::Data());
    EXPECT_EQ(table.at(2163), u"Insert <&BR> Tag");
    EXPECT_EQ(table.at(2401), u"E-mail address was detected by texts in a clipboard.\r\n"
                              u"Do you convert a text into an HTML entity code?");
}

TEST(TextTableTest, ReadsTheDataFormat) {
    const auto table = TextTable::Parse("# comment\n\n1\tja\ten\n2\tonly\n3\tx\\ny\\\\z\\tw\t\r\n");
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at(1), u"ja");
    EXPECT_EQ(table.at(2001), u"en");
    EXPECT_EQ(table.at(2), u"only");
    EXPECT_EQ(table.at(3), u"x\r\ny\\z\tw");
}

TEST(TextTableTest, MalformedLinesAreErrorsNamingTheLine) {
    const struct {
        const char* data;
        const char* message;
    } cases[] = {
        {"1\tok\nx\tbad\n", "line 2"},
        {"5\n", "line 1"},
        {"2000\ttoo big\n", "between 1 and 1999"},
        {"0\tzero\n", "between 1 and 1999"},
        {"7\ta\n7\tb\n", "given twice"},
        {"8\ta\\q\n", "escape"},
        {"9\ta\tb\tc\n", "line 1"},
    };
    for (const auto& c : cases) {
        try {
            TextTable::Parse(c.data);
            ADD_FAILURE() << "accepted " << c.data;
        } catch (const TextTable::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace

// Each reason a settings file refuses a name or a value has a text of its
// own in the table, in both languages.
TEST_F(TextsTest, EveryRefusedEntryHasItsOwnReason) {
    std::set<std::u16string> reasons;
    for (int fault = static_cast<int>(IniEntryFault::Empty);
         fault <= static_cast<int>(IniEntryFault::Duplicate); ++fault) {
        const int id = IniEntryFaultTextId(static_cast<IniEntryFault>(fault));
        SetIsJapanese(false);
        const std::u16string english = GetText(id);
        EXPECT_FALSE(english.empty() || HoldsJapanese(english)) << fault;
        EXPECT_TRUE(HoldsJapanese(GetJapaneseText(id))) << fault;
        reasons.insert(english);
    }
    EXPECT_EQ(reasons.size(), 9u);
    EXPECT_EQ(IniEntryFaultTextId(IniEntryFault::None), 0);
    EXPECT_EQ(GetText(IniEntryFaultTextId(IniEntryFault::Bracket)), u"A name cannot hold \"]\".");
}
