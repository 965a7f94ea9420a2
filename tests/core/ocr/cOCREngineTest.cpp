#include "core/ocr/cOCREngine.h"

#include "core/ocr/ReferencesRead.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "engine/Random.h"
#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using coretest::TemporarySettings;
using coretest::WriteBytes;

namespace {

std::string Settings(int convertDataType) {
    return "[Setting.OCR]\nConvertDataType=" + std::to_string(convertDataType) + "\n";
}

// An engine on a dictionary and a custom strings file of the test's own.
class OcrEngineTest : public ::testing::Test {
protected:
    void Use(const std::string& dictionary, const std::string& customStrings = "") {
        WriteBytes(files_.File("dic.dat"), dictionary);
        WriteBytes(files_.File("strings.txt"), customStrings);
        engine_.CustomCharDic(files_.U16("dic.dat"));
        engine_.CustomStrFileName(files_.U16("strings.txt"));
    }
    // The old settings put back what they replaced, so they go first.
    void Reset(const std::string& settings) {
        settings_.reset();
        settings_ = std::make_unique<TemporarySettings>(settings);
    }

    std::u16string Run(const std::u16string& text, int* result = nullptr) {
        std::u16string out;
        const int r = engine_.Execute_OCR_step(text, out);
        if (result)
            *result = r;
        return out;
    }

    coretest::TempFolder files_;
    std::unique_ptr<TemporarySettings> settings_ = std::make_unique<TemporarySettings>(Settings(1));
    cOCREngine engine_;
};

const char* AtDictionary = "[Strings]\nData1=@\n[@]\n1=\"(at)\"\n2=\" at \"\n3=\"＠\"\n";

} // namespace

TEST_F(OcrEngineTest, ConvertDataTypeIsClampedBothWays) {
    const std::map<std::string, int> stored = {{"", 1},
                                               {"ConvertDataType=0\n", 0},
                                               {"ConvertDataType=7\n", 3},
                                               {"ConvertDataType=-2\n", 1},
                                               {"ConvertDataType=4\n", 4},
                                               {"ConvertDataType=abc\n", 1}};
    for (const auto& [line, expected] : stored) {
        Reset("[Setting.OCR]\n" + line);
        EXPECT_EQ(engine_.ConvertDataType(), expected) << line;
    }
    const std::map<int, std::u16string> written = {{-5, u"1"}, {9, u"3"}, {2, u"2"}};
    for (const auto& [value, text] : written) {
        engine_.ConvertDataType(value);
        EXPECT_EQ(AppSettings().ReadINI(u"Setting.OCR", u"ConvertDataType", u""), text);
    }
}

TEST_F(OcrEngineTest, NothingToWorkOnReturnsOneAndTheTextUnchanged) {
    Use(AtDictionary, "example\r\n");
    int result = 0;
    Reset("[Setting.OCR]\nConvertDataType=0\n");
    EXPECT_EQ(Run(u"mail a@b or example", &result), u"mail a@b or example");
    EXPECT_EQ(result, 1);
    // Unset, the defence works on the addresses, as the settings dialog shows it.
    Reset("");
    EXPECT_EQ(Run(u"mail a@b or example", &result).find(u"a@b"), std::u16string::npos);
    EXPECT_EQ(result, 0);
    Reset(Settings(1));
    EXPECT_EQ(Run(u"no address here", &result), u"no address here");
    EXPECT_EQ(result, 1);
}

TEST_F(OcrEngineTest, EveryLookAlikeIsDrawnAndOneAddressGetsOneDraw) {
    Use(AtDictionary);
    std::set<std::u16string> seen;
    for (int run = 0; run < 100; ++run) {
        const std::u16string out = Run(u"x@y and x@y");
        const std::u16string first = out.substr(0, out.find(u" and "));
        EXPECT_EQ(out, first + u" and " + first); // the same address, the same draw
        seen.insert(first);
    }
    EXPECT_EQ(seen, (std::set<std::u16string>{u"x(at)y", u"x at y", u"x&#65312;y"}));
}

TEST_F(OcrEngineTest, DictionaryEdgeCases) {
    struct Case {
        const char* dictionary;
        std::u16string expected;
    };
    const Case cases[] = {
        // An entry without a section stays.
        {"[Strings]\nData1=@\n", u"ab@cd"},
        // The list of entries ends at the first missing number.
        {"[Strings]\nData1=a\nData2=b\nData4=c\n[a]\n1=\"1\"\n[b]\n1=\"2\"\n[c]\n1=\"3\"\n",
         u"12@cd"},
        // Later entries leave what earlier ones put in alone.
        {"[Strings]\nData1=a\nData2=x\n[a]\n1=\"x\"\n[x]\n1=\"Y\"\n", u"xb@cd"},
        // Section names ignore letter case: "d" uses the list of "D".
        {"[Strings]\nData1=d\n[D]\n1=\"δ\"\n", u"ab@c&#948;"},
        // A missing dictionary changes nothing.
        {"", u"ab@cd"},
    };
    for (const auto& c : cases) {
        Use(c.dictionary);
        EXPECT_EQ(Run(u"ab@cd"), c.expected) << c.dictionary;
    }
}

// A look-alike goes into the page as text, whatever the page's encoding: no
// markup, no raw character outside ASCII.
TEST_F(OcrEngineTest, LookAlikesAreWrittenAsText) {
    Use("[Strings]\nData1=@\nData2=a\nData3=b\n"
        "[@]\n1=\"<img src=x onerror=alert(1)>\"\n[a]\n1=\"ｆ𝐚\"\n[b]\n1=\"\"'&\"\n");
    EXPECT_EQ(Run(u"ab@c"), u"&#65350;&#119834;&#34;&#39;&#38;&#60;img src=x "
                            u"onerror=alert(1)&#62;c");
}

// A look-alike a dictionary holds as references goes in as the character a
// browser showed for them, written as every look-alike is.
TEST_F(OcrEngineTest, ReferencesInALookAlikeAreReadAsTheirCharacters) {
    Use("[Strings]\nData1=@\nData2=a\nData3=b\n"
        "[@]\n1=\"&#65312;\"\n[a]\n1=\"&#x430;&amp;lt;\"\n[b]\n1=\"&#150;&eacute; &x\"\n");
    EXPECT_EQ(Run(u"ab@c"), u"&#1072;&#38;lt;&#8211;&#233; &#38;x&#65312;c");
}

TEST(ReferencesRead, ReadsWhatABrowserReads) {
    const struct {
        const char16_t* text;
        std::u16string read;
    } cases[] = {
        {u"&#1072;&#x430;&#X430;&#1072", u"аааа"},
        {u"&lt;&amp;&nbsp;&yuml;", u"<&\u00A0ÿ"},
        {u"&#128512;", u"😀"},
        {u"&#150;&#x81;&#0;&#xD800;&#99999999999;", u"–\u0081\uFFFD\uFFFD\uFFFD"},
        {u"& &#; &#x; &bogus; &lt", u"& &#; &#x; &bogus; &lt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferencesRead(c.text), c.read) << Utf::ToUtf8(c.text);
}

// What one replacement put in is never searched again: a look-alike holding
// its own target, and an address met again, leave the text as one pass made it.
TEST_F(OcrEngineTest, ReplacementsNeverWorkOnWhatTheyPutIn) {
    Use("[Strings]\nData1=a\nData2=a\n[a]\n1=\"aa\"\n");
    EXPECT_EQ(Run(u"a@b a@b a@b"), u"aa@b aa@b aa@b");
}

// A missing custom strings file is an empty one; one that cannot be read is
// an error that names it.
TEST_F(OcrEngineTest, AnUndecodableCustomStringsFileIsAnError) {
    Reset(Settings(2) + "[Setting.Main]\nCodePage=UTF-8\n");
    Use("[Strings]\nData1=e\n[e]\n1=\"3\"\n", "ex\xff\xfe"
                                              "ample\n");
    try {
        Run(u"example");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), files_.U16("strings.txt"));
    }
    engine_.CustomStrFileName(files_.U16("missing.txt"));
    int result = 0;
    EXPECT_EQ(Run(u"example", &result), u"example");
    EXPECT_EQ(result, 1);
}

TEST_F(OcrEngineTest, CustomStringsComeAfterAddressesAndEmptyLinesDoNothing) {
    Reset(Settings(3));
    Use("[Strings]\nData1=e\nData2=@\n[e]\n1=\"3\"\n[@]\n1=\"#\"\n", "example\r\n\r\n");
    // The address is protected first ("e" and "@"), then the custom string.
    EXPECT_EQ(Run(u"me@here, example"), u"m3#h3r3, 3xampl3");
    Reset(Settings(2));
    EXPECT_EQ(Run(u"me@here, example"), u"me@here, 3xampl3");
    Reset(Settings(4)); // acts as 2
    EXPECT_EQ(Run(u"me@here, example"), u"me@here, 3xampl3");
    Reset(Settings(2));
    Use("[Strings]\nData1=e\n[e]\n1=\"3\"\n", "");
    int result = 0;
    EXPECT_EQ(Run(u"example", &result), u"example");
    EXPECT_EQ(result, 1);
}

TEST_F(OcrEngineTest, SourceAndDestinationMayBeTheSameString) {
    Use(AtDictionary);
    std::u16string text = u"a@b";
    engine_.Execute_OCR_step(text, text);
    EXPECT_NE(text.find(u'a'), std::u16string::npos);
    EXPECT_EQ(text.find(u'@'), std::u16string::npos);
}

TEST_F(OcrEngineTest, ConfiguredPathsResolveAgainstTheProgramFolder) {
    Reset("[Setting.OCR]\nCustomCharDicFile=dics\\my.dat\nCustomStrDataFile=/abs/strings.txt\n");
    cOCREngine configured;
    EXPECT_EQ(configured.CustomCharDic(), mPath::AppFolder() + u"dics/my.dat");
    EXPECT_EQ(configured.CustomStrFileName(), u"/abs/strings.txt");
    Reset("");
    cOCREngine defaults;
    EXPECT_EQ(defaults.CustomCharDic(), mPath::AppFolder() + u"default_ocrdic.dat");
    EXPECT_EQ(defaults.CustomStrFileName(), mPath::AppFolder() + u"custom_ocrstr.dat");
    defaults.CustomStrFileName(u"/elsewhere/s.txt");
    defaults.SaveCustomStrFileName();
    EXPECT_EQ(AppSettings().ReadINI(u"Setting.OCR", u"CustomStrDataFile", u""),
              u"/elsewhere/s.txt");
}

// The dictionary shipped with the program: every entry has at least two
// look-alikes, every look-alike differs from its entry, and every value is
// written in double quotes.
TEST_F(OcrEngineTest, ShippedDictionaryGivesEveryEntrySeveralLookAlikes) {
    const std::u16string shipped = Utf::FromUtf8(VENTLE_BIN_DIR "/default_ocrdic.dat");
    Reset(Settings(2));
    Random::FixedSeed seed(4); // the same draws on every run of the test
    cIniControl dictionary(shipped);
    int entries = 0;
    for (int n = 1;; ++n) {
        const std::u16string entry =
            dictionary.ReadINI(u"Strings", u"Data" + Utf::FromUtf8(std::to_string(n)), u"");
        if (entry.empty())
            break;
        ++entries;
        WriteBytes(files_.File("strings.txt"), Utf::ToUtf8(entry) + "\n");
        engine_.CustomCharDic(shipped);
        engine_.CustomStrFileName(files_.U16("strings.txt"));
        std::set<std::u16string> lookAlikes;
        for (int run = 0; run < 20; ++run)
            lookAlikes.insert(Run(entry));
        EXPECT_GE(lookAlikes.size(), 2u) << Utf::ToUtf8(entry);
        EXPECT_EQ(lookAlikes.count(entry), 0u) << Utf::ToUtf8(entry);
    }
    // Letters, digits and the address signs.
    EXPECT_EQ(entries, 26 + 10 + 4);

    std::istringstream lines(coretest::ReadBytes(VENTLE_BIN_DIR "/default_ocrdic.dat"));
    bool inEntrySection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[")) {
            inEntrySection = line != "[Strings]";
        } else if (inEntrySection && line.find('=') != std::string::npos) {
            EXPECT_TRUE(line.ends_with("\"") && line.find("=\"") != std::string::npos) << line;
        }
    }
}
