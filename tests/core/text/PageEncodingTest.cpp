#include "core/text/PageEncoding.h"

#include <gtest/gtest.h>

namespace {

using PageEncoding::Source;

// Each page's start decides as a browser reading it from disk would.
TEST(PageEncoding, DecidesAsABrowser) {
    const std::string padding(1100, ' ');
    const struct {
        const char* name;
        std::string start;
        bool xml;
        std::string encoding;
        Source source;
    } cases[] = {
        {"signature over the meta", "\xEF\xBB\xBF<meta charset=shift_jis>", false, "UTF-8-BOM",
         Source::Signature},
        {"meta charset", "<!DOCTYPE html><html><head><meta charset=\"Shift_JIS\">", false, "CP932",
         Source::Meta},
        {"http-equiv", "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=euc-jp'>",
         false, "EUC-JP", Source::Meta},
        {"content without http-equiv", "<meta content=\"text/html; charset=euc-jp\">", false,
         "UTF-8", Source::Fallback},
        {"charset beats a later content",
         "<meta charset=iso-2022-jp content='text/html; charset=euc-jp'>", false, "ISO-2022-JP",
         Source::Meta},
        {"latin1 is windows-1252", "<meta charset=latin1>", false, "CP1252", Source::Meta},
        {"numbered family", "<meta charset=' ISO-8859-2 '>", false, "ISO-8859-2", Source::Meta},
        {"UTF-16 named in ASCII", "<meta charset=utf-16>", false, "UTF-8", Source::Meta},
        {"unknown label", "<meta charset=klingon><meta charset=euc-jp>", false, "EUC-JP",
         Source::Meta},
        {"in a comment", "<!-- <meta charset=euc-jp> --><p>", false, "UTF-8", Source::Fallback},
        {"in an attribute value", "<div title='<meta charset=euc-jp>'>", false, "UTF-8",
         Source::Fallback},
        {"after 1,024 bytes", "<p>" + padding + "<meta charset=euc-jp>", false, "UTF-8",
         Source::Fallback},
        {"meta before the XML declaration's",
         "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><meta charset=shift_jis>", false, "CP932",
         Source::Meta},
        {"XML declaration", "<?xml version='1.0' encoding='Shift_JIS'?>\n<html>", false, "CP932",
         Source::XmlDeclaration},
        {"XML page ignores the meta", "<html><meta charset=euc-jp>", true, "UTF-8",
         Source::XmlDefault},
        {"ISO-2022-JP escapes", "<p>\x1B$B$3$s\x1B(B</p>", false, "ISO-2022-JP", Source::Escapes},
        {"ends in the two-byte mode", "<p>\x1B$B$3$s", false, "ISO-2022-JP", Source::Escapes},
        {"an escape in an 8-bit page", "<p>\xE3\x81\x82\x1B$B</p>", false, "UTF-8",
         Source::Fallback},
    };
    for (const auto& c : cases) {
        const PageEncoding::Decision decision = PageEncoding::Decide(c.start, "UTF-8", c.xml);
        EXPECT_EQ(decision.encoding, c.encoding) << c.name;
        EXPECT_EQ(decision.source, c.source) << c.name;
    }
    EXPECT_EQ(PageEncoding::Decide("<p>plain</p>", "CP932", false).encoding, "CP932");
}

TEST(PageEncoding, KnowsTheXmlFileNames) {
    EXPECT_TRUE(PageEncoding::IsXmlFileName(u"/site/a.XHTML"));
    EXPECT_TRUE(PageEncoding::IsXmlFileName(u"b.xht"));
    EXPECT_FALSE(PageEncoding::IsXmlFileName(u"/site.xhtml/index.html"));
    EXPECT_FALSE(PageEncoding::IsXmlFileName(u"c.html"));
}

} // namespace
