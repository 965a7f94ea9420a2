#include "core/Settings.h"

#include "CoreTestFiles.h"
#include "core/mPath.h"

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

} // namespace
