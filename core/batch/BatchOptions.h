#pragma once

#include <cstdint>
#include <string>

class cIniControl;

// What a batch run is told, decided once at start-up from the settings file
// and the command line and passed down to the processors and the folder runs;
// nothing below the start-up reads these from the process's settings.
struct BatchOptions {
    // "/OE", "/OFE", "/ORM": the look-alike defence first.
    bool ocrDefence = false;
    // "-S": the custom replacements applied after "/E" and "/OE"; empty: none.
    std::u16string settingsFile;
    // "-C": the look-alike dictionary; empty: the one the settings name.
    std::u16string dictionaryFile;
    // "-T": strings to protect besides the addresses; empty: none, and the
    // look-alike defence uses the custom strings file the settings name.
    std::u16string customStringsFile;
    // The output form of "/E" and "/OE": "EncodeType" and "UseHexCode" of the
    // settings, unless "--encode-type" or "--hex-code" gives it.
    int encodeType = 2;
    int hexCode = 0;
    // "--seed": the base of the seed each page's draws take from the page,
    // which makes the output repeatable (BatchFiles::RepeatableDraws).
    std::uint64_t seed = 0;
    // The look-alike data files the settings name, absolute.
    std::u16string configuredDictionary;
    std::u16string configuredCustomStrings;
};

// The options as the settings hold them, with the look-alike defence on or
// off; a command line's go on top.
BatchOptions BatchOptionsOf(const cIniControl& settings, bool ocrDefence = false);
// The same in the output form given, as a window or the agent asks for one.
BatchOptions BatchOptionsOf(const cIniControl& settings, bool ocrDefence, int encodeType,
                            int hexCode);
