#include "core/settings/Settings.h"

#include "core/text/mPath.h"
#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, EachReaderGetsItsOwnDefault) {
    coretest::TemporarySettings settings;
    EXPECT_EQ(ReadSettingNumber(Keys::EncodeTypeMainWindow), 2);
    EXPECT_EQ(ReadSettingNumber(Keys::EncodeTypeAgent), 3);
    EXPECT_EQ(ReadSettingNumber(Keys::UseHexCodeMainWindow), 0);
    EXPECT_EQ(ReadSettingNumber(Keys::UseHexCodeAgent), 1);
    EXPECT_EQ(ReadSettingNumber(Keys::NoShowMenuStartUp), 1);
    EXPECT_EQ(ReadSettingNumber(Keys::NoShowMenuTaskDialog), 0);
    EXPECT_TRUE(ReadSettingBool(Keys::MakeTagAutoEncoding));
    EXPECT_FALSE(ReadSettingBool(Keys::AgentAutoConvert));
    EXPECT_EQ(ReadSetting(Keys::CustomCharDicFileEngine),
              mPath::AppFolder() + u"default_ocrdic.dat");
    EXPECT_EQ(ReadSetting(Keys::CustomCharDicFileDialog), u"default_ocrdic.dat");
    EXPECT_EQ(ReadSetting(Keys::CustomStrDataFileEngine),
              mPath::AppFolder() + u"custom_ocrstr.dat");
}

TEST(SettingsTest, WrittenValuesAreSeenByEveryReaderOfTheKey) {
    coretest::TemporarySettings settings;
    ASSERT_TRUE(WriteSetting(Keys::EncodeTypeMainWindow, u"4"));
    EXPECT_EQ(ReadSettingNumber(Keys::EncodeTypeAgent), 4);
    // A value edited by hand into something that is no number gives the default.
    ASSERT_TRUE(WriteSetting(Keys::EncodeTypeAgent, u"four"));
    EXPECT_EQ(ReadSettingNumber(Keys::EncodeTypeAgent), 3);
    EXPECT_EQ(ReadSettingNumber(Keys::EncodeTypeMainWindow), 2);
    // Another file in the same format.
    cIniControl other(settings.Folder().U16("other.ini"));
    ASSERT_TRUE(WriteSetting(Keys::AgentOCRMode, u"True", other));
    EXPECT_TRUE(ReadSettingBool(Keys::AgentOCRMode, other));
    EXPECT_FALSE(ReadSettingBool(Keys::AgentOCRMode));
}

TEST(SettingsTest, TheSettingsFileLivesBesideAWritableProgramFolder) {
    EXPECT_EQ(SettingsFilePath(), mPath::AppFolder() + u"test_core.ini");
}

TEST(SettingsTest, OtherwiseInTheUsersConfigFolder) {
    coretest::TempFolder config;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", config.File("config").c_str(), 1);
    EXPECT_EQ(SettingsFilePath(config.U16("no such folder/"), u"Ventle"),
              config.U16("config/ventlecraft/Ventle.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(config.File("config/ventlecraft")));
    // A settings file already beside the program is used wherever it is.
    coretest::WriteBytes(config.File("Ventle.ini"), "");
    EXPECT_EQ(SettingsFilePath(config.U16(""), u"Ventle"), config.U16("Ventle.ini"));
    if (previous)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
