#include "core/batch/ProjectFile.h"

#include "core/settings/cIniControl.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <filesystem>
#include <system_error>

namespace ProjectFile {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Value(const cIniControl& ini, const char16_t* section,
                                 const char16_t* key) {
    const std::u16string value = ini.ReadINI(section, key, u"");
    if (value.empty())
        return std::nullopt;
    return Utf::ToUtf8(value);
}

// "a, b c" -> {"a", "b", "c"}: patterns part at commas and blanks.
std::vector<std::string> Patterns(const std::optional<std::string>& list) {
    std::vector<std::string> patterns;
    std::string pattern;
    for (const char c : list.value_or("") + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!pattern.empty())
                patterns.push_back(pattern);
            pattern.clear();
        } else {
            pattern += c;
        }
    }
    return patterns;
}

} // namespace

std::string Find(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::absolute(path, error);
    if (error)
        return {};
    if (!fs::is_directory(folder, error))
        folder = folder.parent_path();
    for (;;) {
        const fs::path candidate = folder / FileName;
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
        if (!folder.has_relative_path())
            return {};
        folder = folder.parent_path();
    }
}

Values ForPaths(const std::vector<std::string>& paths) {
    Values values;
    for (const std::string& path : paths) {
        values.path = Find(path);
        if (!values.path.empty())
            break;
    }
    if (values.path.empty())
        return values;
    const std::u16string file = mPath::FromNative(values.path);
    // A file that cannot be read is an error, not a file without values.
    ReadFileBytes(file);
    const cIniControl ini(file);
    values.include = Patterns(Value(ini, u"check", u"include"));
    values.exclude = Patterns(Value(ini, u"check", u"exclude"));
    values.minProtection = Value(ini, u"check", u"min-protection");
    values.format = Value(ini, u"check", u"format");
    if (const auto baseline = Value(ini, u"check", u"baseline"))
        values.baseline = (fs::path(values.path).parent_path() / *baseline).string();
    values.encodeType = Value(ini, u"encode", u"encode-type");
    values.hexCode = Value(ini, u"encode", u"hex-code");
    values.seed = Value(ini, u"encode", u"seed");
    return values;
}

} // namespace ProjectFile
