// The path helpers on any path, in both path styles: no crash, no sanitizer
// report, and the invariants their callers rely on.
#include "core/text/mPath.h"

#include "FuzzInput.h"
#include "core/text/Utf.h"

namespace {

using mPath::PathStyle;

bool Same(std::u16string_view a, std::u16string_view b, PathStyle style) {
    return style == PathStyle::Windows ? Utf::EqualsIgnoringAsciiCase(a, b) : a == b;
}

// An absolute path of plain names: a root, then names that are neither
// empty, "." nor "..", each after one separator.
bool IsPlainAbsolute(std::u16string_view path, PathStyle style) {
    const char16_t separator = style == PathStyle::Windows ? u'\\' : u'/';
    const std::size_t root = style == PathStyle::Windows ? 3 : 1;
    if (path.size() < root || path[root - 1] != separator ||
        (style == PathStyle::Windows && path[1] != u':'))
        return false;
    if (style == PathStyle::Windows && (path[0] == separator || path[0] == u':'))
        return false;
    std::u16string_view names = path.substr(root);
    while (!names.empty()) {
        const std::size_t end = names.find(separator);
        const std::u16string_view name = names.substr(0, end);
        // A Windows name holds no ":".
        if (name.empty() || name == u"." || name == u".." ||
            (style == PathStyle::Windows && name.find(u':') != std::u16string_view::npos))
            return false;
        names.remove_prefix(end == std::u16string_view::npos ? names.size() : end + 1);
    }
    return true;
}

void CheckStyle(const std::u16string& path, const std::u16string& base, PathStyle style) {
    const char16_t separator = style == PathStyle::Windows ? u'\\' : u'/';
    const std::u16string with = mPath::WithTrailingBackslash(path, style);
    Require(!with.empty() && with.back() == separator && with.starts_with(path),
            "a trailing separator is added");
    const std::u16string without = mPath::WithoutTrailingBackslash(with, style);
    Require(with.starts_with(without), "a trailing separator is dropped");
    Require(path.starts_with(mPath::FolderOf(path, style)), "the folder is the path's beginning");

    const bool absolute = style == PathStyle::Windows
                              ? path.size() > 2 && path.compare(1, 2, u":\\") == 0
                              : path.starts_with(u'/');
    if (absolute)
        Require(mPath::ResolvePath(path, base, style) == path, "an absolute path stays");
    // The relative form of a file's path leads back to it.
    if (IsPlainAbsolute(path, style) && path.back() != separator && IsPlainAbsolute(base, style)) {
        const std::u16string relative = mPath::MakeRelativePath(path, base, style);
        Require(Same(mPath::ResolvePath(relative, base, style), path, style),
                "the relative path resolves to the path");
    }
}

bool IsValidUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            return false;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF &&
            (++i == text.size() || text[i] < 0xDC00 || text[i] > 0xDFFF))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::u16string path = input.Text();
    const std::u16string base = input.Text();
    CheckStyle(path, base, PathStyle::Posix);
    CheckStyle(path, base, PathStyle::Windows);

    std::u16string rest;
    const std::u16string first = mPath::SplitFirstLine(path, rest);
    const bool split = path.find(u"\r\n") != std::u16string::npos;
    Require(split ? first + u"\r\n" + rest == path : first == path && rest.empty(),
            "the first line and the rest make the text");
    std::u16string same = path;
    Require(mPath::SplitFirstLine(same, same) == first && same == rest,
            "the text may be its own rest");

    if (IsValidUtf16(path))
        Require(mPath::FromNative(mPath::ToNative(path)) == path, "a path survives the system");
    return 0;
}
