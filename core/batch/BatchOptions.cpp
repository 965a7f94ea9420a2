#include "core/batch/BatchOptions.h"

#include "core/ocr/cOCREngine.h"
#include "core/settings/Settings.h"

BatchOptions BatchOptionsOf(const cIniControl& settings, bool ocrDefence) {
    BatchOptions options;
    options.ocrDefence = ocrDefence;
    options.encodeType = static_cast<int>(ReadSettingNumber(Keys::EncodeTypeMainWindow, settings));
    options.hexCode = static_cast<int>(ReadSettingNumber(Keys::UseHexCodeMainWindow, settings));
    options.configuredDictionary =
        cOCREngine::ConfiguredPath(Keys::CustomCharDicFileEngine, settings);
    options.configuredCustomStrings =
        cOCREngine::ConfiguredPath(Keys::CustomStrDataFileEngine, settings);
    return options;
}
