#pragma once

#include "core/settings/cIniControl.h"

#include <string>

// One key of the settings file with the default its reader passes.
struct SettingKey {
    const char16_t* section;
    const char16_t* key;
    const char16_t* def;
    // The default is a file name in the program's folder: AppFolder is put in front.
    bool defaultInAppFolder = false;
};

// Every key of the settings file. Where readers of one key pass different
// defaults, each reader has its own entry.
namespace Keys {
// 0 Japanese, any other value English; empty: the locale's language.
inline constexpr SettingKey Language{u"Setting.Main", u"Language", u""};
inline constexpr SettingKey NoConvertHTMLTag{u"Setting.Main", u"NoConvertHTMLTag", u"0"};
inline constexpr SettingKey ConvertINQuotes{u"Setting.Main", u"ConvertINQuotes", u"0"};
inline constexpr SettingKey InsertBRTag{u"Setting.Main", u"InsertBRTag", u"0"};
inline constexpr SettingKey ConvertTwoByteWord{u"Setting.Main", u"ConvertTwoByteWord", u"1"};
// Main window, mail tag wizard, settings dialog, address encoding of a file.
inline constexpr SettingKey EncodeTypeMainWindow{u"Setting.Main", u"EncodeType", u"2"};
inline constexpr SettingKey EncodeTypeAgent{u"Setting.Main", u"EncodeType", u"3"};
// Main window, settings dialog, address encoding of a file.
inline constexpr SettingKey UseHexCodeMainWindow{u"Setting.Main", u"UseHexCode", u"0"};
// Agent and risk repair.
inline constexpr SettingKey UseHexCodeAgent{u"Setting.Main", u"UseHexCode", u"1"};
inline constexpr SettingKey RealTimeEncoding{u"Setting.Main", u"RealTimeEncoding", u"0"};
inline constexpr SettingKey MakeTagAutoEncoding{u"Setting.Main", u"MakeTag.AutoEncoding", u"True"};
inline constexpr SettingKey EnableOCRDefense{u"Setting.Main", u"EnableOCRDefense", u"1"};
inline constexpr SettingKey ForcedUseSystemFont{u"Setting.Main", u"ForcedUseSystemFont", u"False"};
inline constexpr SettingKey UseFontName{u"Setting.Main", u"UseFontName", u""};
// The iconv name of the program's code page; empty: the locale's.
inline constexpr SettingKey CodePage{u"Setting.Main", u"CodePage", u""};
inline constexpr SettingKey NoShowMenuStartUp{u"Setting.Menu", u"NoShowMenu", u"1"};
inline constexpr SettingKey NoShowMenuTaskDialog{u"Setting.Menu", u"NoShowMenu", u"0"};
inline constexpr SettingKey AgentEnabled{u"Setting.Agent", u"Enabled", u"True"};
inline constexpr SettingKey AgentAutoConvert{u"Setting.Agent", u"AutoConvert", u"False"};
inline constexpr SettingKey AgentOCRMode{u"Setting.Agent", u"OCRMode", u"False"};
// The main window's place on the desktop: "left,top,width,height", empty until it first closes.
inline constexpr SettingKey MainWindowPlace{u"Setting.Main", u"WindowPlace", u""};
// Unset, the defence works on the mail addresses with the shipped dictionary,
// as the OCR settings dialog shows it; a stored 0 works on nothing.
inline constexpr SettingKey OCRConvertDataType{u"Setting.OCR", u"ConvertDataType", u"1"};
inline constexpr SettingKey CustomCharDicFileEngine{u"Setting.OCR", u"CustomCharDicFile",
                                                    u"default_ocrdic.dat", true};
inline constexpr SettingKey CustomCharDicFileDialog{u"Setting.OCR", u"CustomCharDicFile",
                                                    u"default_ocrdic.dat"};
inline constexpr SettingKey CustomStrDataFileEngine{u"Setting.OCR", u"CustomStrDataFile",
                                                    u"custom_ocrstr.dat", true};
inline constexpr SettingKey CustomStrDataFileDialog{u"Setting.OCR", u"CustomStrDataFile",
                                                    u"custom_ocrstr.dat"};
} // namespace Keys

// The application's settings object; start-up points it at SettingsFilePath().
cIniControl& AppSettings();
// Points the application's settings object at a settings file and hands its
// code page setting to the code page layer.
void UseSettingsFile(const std::u16string& path);

// Where the settings file lives: AppFolder + the executable's name + ".ini"
// when that file exists or the program's folder is writable, otherwise
// $XDG_CONFIG_HOME/ventlecraft/Ventle.ini (the folder is created).
std::u16string SettingsFilePath();
// The same rule for a given program folder (with its trailing "/") and executable name.
std::u16string SettingsFilePath(const std::u16string& programFolder,
                                const std::u16string& executableName);

// The user's own folder of the program, $XDG_CONFIG_HOME/ventlecraft/ (or
// ~/.config/ventlecraft/), with a trailing "/"; created when missing.
std::u16string UserConfigFolder();

// The key's default as its reader passes it (AppFolder in front where the key says so).
std::u16string DefaultOf(const SettingKey& key);

// Readers and writer of one key with its own default, on the application's
// settings object unless another file in the same format is given.
std::u16string ReadSetting(const SettingKey& key, const cIniControl& ini = AppSettings());
bool ReadSettingBool(const SettingKey& key, const cIniControl& ini = AppSettings());
long ReadSettingNumber(const SettingKey& key, const cIniControl& ini = AppSettings());
// A write that cannot reach its file says why on stderr, once for each reason.
bool WriteSetting(const SettingKey& key, const std::u16string& value,
                  cIniControl& ini = AppSettings());
