#include "tests/support/CliTestSupport.h"

#include <gtest/gtest.h>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;

// "/RM" removes the links, then the interactive start opens its window.
TEST(CliMailto, RemovesLinksThenOpensTheWindow) {
    Program program;
    WriteBytes(program.File("in.htm"),
               "<p><a class=\"m\" href=\"mailto:a@b.c\">a@b.c</a> <a href=\"/x\">x</a></p>\r\n");
    const auto run = program({"/RM", "in.htm", "out.htm"}, "", program.File("out.htm"));
    EXPECT_EQ(run.exitCode, -1) << "the window should have stayed open: " << run.err;
    EXPECT_EQ(ReadBytes(program.File("out.htm")),
              "<p><span class=\"m\">a@b.c</span> <a href=\"/x\">x</a></p>\r\n");
}

TEST(CliMailto, OcrDefenceProtectsTheLinkTexts) {
    Program program("[Setting.OCR]\nConvertDataType=1\n");
    WriteBytes(program.File("in.htm"), "<a href=\"mailto:a@b.c\">a@b.c</a>\n");
    WriteBytes(program.File("dic.dat"), "[Strings]\nData1=@\n[@]\n1=\"(at)\"\n");
    program({"/ORM", "in.htm", "out.htm", "-C", "dic.dat"}, "", program.File("out.htm"));
    EXPECT_EQ(ReadBytes(program.File("out.htm")), "a(at)b.c\n");
}

TEST(CliMailto, PageWithoutMailtoIsCopiedByteForByte) {
    for (const std::string& page : {clitest::Fixture("noaddress.htm"), std::string()}) {
        Program program;
        WriteBytes(program.File("in.htm"), page);
        program({"/RM", "in.htm", "out.htm"}, "", program.File("out.htm"));
        EXPECT_EQ(ReadBytes(program.File("out.htm")), page);
        EXPECT_TRUE(std::filesystem::exists(program.File("out.htm")));
    }
}

// The custom strings file of the look-alike step must be readable: a file
// whose bytes do not decode ends the run with an error naming it.
TEST(CliMailto, AnUndecodableCustomStringsFileIsAnError) {
    Program program("[Setting.Main]\nCodePage=UTF-8\n[Setting.OCR]\nConvertDataType=2\n");
    WriteBytes(program.File("in.htm"), "<a href=\"mailto:a@b.c\">a@b.c</a>\n");
    WriteBytes(program.File("strings.txt"), "a\xff\xfe\n");
    const auto run = program({"/ORM", "in.htm", "out.htm", "-T", "strings.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Ventle: strings.txt: ", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(program.File("out.htm")));
}
