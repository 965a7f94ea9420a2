#pragma once

// Temporary folders and settings files for the core's tests: nothing here
// touches the real settings file.

#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/Utf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace coretest {

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ventle-test-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::u16string U16(const std::string& name) const { return Utf::FromUtf8(File(name)); }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a run wrote to the file written, or the error it failed with, so
// that two ways of making a file can be compared whole.
template <typename Run> std::string WrittenOrError(const std::u16string& written, Run run) {
    try {
        run();
    } catch (const FileError& error) {
        return std::string("error: ") + error.what();
    }
    return ReadBytes(Utf::ToUtf8(written));
}

// Points the application's settings object at a settings file in a temporary
// folder, holding the given text, for the life of the object.
class TemporarySettings {
public:
    explicit TemporarySettings(const std::string& content = "")
        : previous_(AppSettings().INIFilename()) {
        if (!content.empty())
            WriteBytes(folder_.File("Ventle.ini"), content);
        UseSettingsFile(folder_.U16("Ventle.ini"));
    }
    ~TemporarySettings() { UseSettingsFile(previous_); }
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
    std::u16string previous_;
};

// Settings whose code page is Japanese CP932.
inline const char* Cp932Settings = "[Setting.Main]\nCodePage=CP932\n";

} // namespace coretest
