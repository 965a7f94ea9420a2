#include "core/batch/BatchOptions.h"

#include "core/ocr/OcrDataFiles.h"
#include "core/settings/Settings.h"

BatchOptions BatchOptionsOf(const cIniControl& settings, bool ocrDefence) {
    BatchOptions options;
    options.ocrDefence = ocrDefence;
    options.encodeType = static_cast<int>(ReadSettingNumber(Keys::EncodeTypeMainWindow, settings));
    options.hexCode = static_cast<int>(ReadSettingNumber(Keys::UseHexCodeMainWindow, settings));
    options.configuredDictionary = ConfiguredDataPath(Keys::CustomCharDicFileEngine, settings);
    options.configuredCustomStrings = ConfiguredDataPath(Keys::CustomStrDataFileEngine, settings);
    return options;
}

BatchOptions BatchOptionsOf(const cIniControl& settings, bool ocrDefence, int encodeType,
                            int hexCode) {
    BatchOptions options = BatchOptionsOf(settings, ocrDefence);
    options.encodeType = encodeType;
    options.hexCode = hexCode;
    return options;
}
