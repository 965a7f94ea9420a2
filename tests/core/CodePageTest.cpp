#include "core/CodePage.h"

#include "CoreTestFiles.h"

#include <gtest/gtest.h>

namespace {

using CodePage::Unencodable;

TEST(CodePageTest, NameComesFromTheSettingElseTheLocale) {
    {
        coretest::TemporarySettings settings;
        EXPECT_EQ(CodePage::Name(), "UTF-8"); // the tests run in C.UTF-8
    }
    {
        coretest::TemporarySettings settings(coretest::Cp932Settings);
        EXPECT_EQ(CodePage::Name(), "CP932");
    }
}

TEST(CodePageTest, TheCLocalesAsciiCountsAsUtf8) {
    const std::string previous = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    ::setenv("LC_ALL", "C", 1);
    {
        coretest::TemporarySettings settings;
        EXPECT_EQ(CodePage::Name(), "UTF-8");
    }
    ::setenv("LC_ALL", previous.c_str(), 1);
}

TEST(CodePageTest, Cp932RoundTrip) {
    const std::string bytes = "\x82\xA0\x93\xFA\xB1"
                              "a"; // あ日ｱa
    EXPECT_EQ(CodePage::Decode(bytes, "CP932"), u"あ日ｱa");
    EXPECT_EQ(CodePage::Encode(u"あ日ｱa", "CP932", Unencodable::Error), bytes);
}

TEST(CodePageTest, StatefulCodePagesEndInTheirInitialState) {
    EXPECT_EQ(CodePage::Encode(u"あ", "ISO-2022-JP", Unencodable::Error), "\x1B$B$\"\x1B(B");
}

TEST(CodePageTest, UndecodableBytesAreAnErrorNamingTheCodePage) {
    const struct {
        std::string bytes;
        std::string codePage;
        std::string where;
    } cases[] = {{"ok\n\nok\x80", "UTF-8", "line 3 (byte 6)"},
                 {"\xED\xA0\x80", "UTF-8", "line 1 (byte 0)"},
                 {"a\x82", "CP932", "line 1 (byte 1)"}};
    for (const auto& c : cases) {
        try {
            CodePage::Decode(c.bytes, c.codePage);
            ADD_FAILURE() << c.codePage << " decoded bad bytes";
        } catch (const CodePage::Error& error) {
            EXPECT_EQ(error.what(), c.where + " is not valid " + c.codePage);
        }
    }
}

TEST(CodePageTest, UnencodableCharactersBecomeReferencesOrAnError) {
    EXPECT_EQ(CodePage::Encode(u"a\u00E9b\U0001F600", "CP932", Unencodable::CharacterReference),
              "a&#233;b&#128512;");
    EXPECT_THROW(CodePage::Encode(u"a\u00E9", "CP932", Unencodable::Error), CodePage::Error);
    EXPECT_THROW(CodePage::Encode(u"a", "NO-SUCH-CODE-PAGE", Unencodable::Error), CodePage::Error);
}

TEST(CodePageTest, NeedsMoreThanOneByteFollowsTheCodePage) {
    const struct {
        char16_t c;
        bool utf8;
        bool cp932;
    } cases[] = {
        {u'a', false, false},    {u'\u00E9', true, false}, // CP932 cannot hold é: one byte
        {u'あ', true, true},     {u'ｱ', true, false},      // half-width katakana: one byte
        {u'\uFF21', true, true}, {u'\x7F', false, false},
    };
    for (const auto& c : cases) {
        {
            coretest::TemporarySettings settings;
            EXPECT_EQ(CodePage::NeedsMoreThanOneByte(c.c), c.utf8) << int(c.c);
        }
        {
            coretest::TemporarySettings settings(coretest::Cp932Settings);
            EXPECT_EQ(CodePage::NeedsMoreThanOneByte(c.c), c.cp932) << int(c.c);
        }
    }
}

} // namespace
