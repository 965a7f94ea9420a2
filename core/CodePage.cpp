#include "core/CodePage.h"

#include "core/IniDocument.h"
#include "core/Settings.h"
#include "core/Utf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>

namespace CodePage {

namespace {

// One iconv conversion, closed when it goes out of scope.
class Converter {
public:
    Converter(const std::string& to, const std::string& from, const std::string& codePage)
        : cd_(::iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error("the code page " + codePage + " is not known to this system");
    }
    ~Converter() { ::iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can, appending to out; input advances past what
    // was converted. Returns errno of the stop (0 when all was converted).
    int Convert(std::string_view& input, std::string& out) {
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        std::array<char, 4096> buffer;
        int error = 0;
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            const size_t result = ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                error = errno;
                break;
            }
        }
        input = std::string_view(in, inLeft);
        return error;
    }

    // Ends the output in the initial shift state (stateful code pages such as
    // ISO-2022-JP need the closing escape sequence).
    void Finish(std::string& out) {
        std::array<char, 16> buffer;
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        ::iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
    }

private:
    iconv_t cd_;
};

std::string AsUtf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::u16string FromUtf16LeBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

std::string LocaleCharset() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string name = locale ? ::nl_langinfo_l(CODESET, locale) : "";
    if (locale)
        ::freelocale(locale);
    // The C locale's ASCII would make every Japanese text unwritable.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII")
        return "UTF-8";
    return name;
}

std::string CharacterName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The code point at the start of UTF-16LE bytes, and how many bytes it takes.
std::pair<char32_t, size_t> FirstCodePoint(std::string_view utf16le) {
    const std::u16string units = FromUtf16LeBytes(utf16le.substr(0, 4));
    if (units.size() >= 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 &&
        units[1] <= 0xDFFF)
        return {0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00), 4};
    return {units.empty() ? 0 : units[0], 2};
}

struct State {
    std::mutex mutex;
    std::optional<std::u16string> settingsFile; // the file the name was read from
    std::string name;
    // Per character of the current code page: 0 not looked up, 1 one byte, 2 more.
    std::array<unsigned char, 0x10000> width{};
};

State& TheState() {
    static State state;
    return state;
}

// Caller holds the mutex.
const std::string& CurrentName(State& state) {
    const std::u16string& file = AppSettings().INIFilename();
    if (state.settingsFile != file) {
        // The setting's own value is ASCII; reading it must not need the code page.
        const std::u16string setting = IniDocument::FromFile(file, "ISO-8859-1")
                                           .Find(Keys::CodePage.section, Keys::CodePage.key)
                                           .value_or(u"");
        state.name = setting.empty() ? LocaleCharset() : Utf::ToUtf8(setting);
        state.settingsFile = file;
        state.width.fill(0);
    }
    return state.name;
}

bool IsUtf8(const std::string& name) {
    std::string upper;
    for (char c : name)
        if (c != '-' && c != '_')
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper == "UTF8";
}

unsigned char Width(char16_t c, const std::string& name) {
    if (IsUtf8(name))
        return c < 0x80 ? 1 : 2;
    try {
        return Encode(std::u16string_view(&c, 1), name, Unencodable::Error).size() > 1 ? 2 : 1;
    } catch (const Error&) {
        // Characters the code page cannot hold count as one byte.
        return 1;
    }
}

} // namespace

std::string Name() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return CurrentName(state);
}

void Reload() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.settingsFile.reset();
}

std::u16string Decode(std::string_view bytes, const std::string& name) {
    Converter converter("UTF-16LE", name, name);
    std::string out;
    std::string_view rest = bytes;
    if (converter.Convert(rest, out) != 0) {
        const std::string_view before = bytes.substr(0, bytes.size() - rest.size());
        const auto line = std::count(before.begin(), before.end(), '\n') + 1;
        throw Error("line " + std::to_string(line) + " (byte " + std::to_string(before.size()) +
                    ") is not valid " + name);
    }
    return FromUtf16LeBytes(out);
}

std::string Encode(std::u16string_view text, const std::string& name, Unencodable policy) {
    Converter converter(name, "UTF-16LE", name);
    const std::string utf16 = AsUtf16LeBytes(text);
    std::string_view input = utf16;
    std::string out;
    while (converter.Convert(input, out) != 0) {
        const auto [c, length] = FirstCodePoint(input);
        if (policy == Unencodable::Error)
            throw Error("the character " + CharacterName(c) + " cannot be written in " + name);
        out += Encode(Utf::FromUtf8("&#" + std::to_string(c) + ";"), name, Unencodable::Error);
        input.remove_prefix(std::min(length, input.size()));
    }
    converter.Finish(out);
    return out;
}

bool NeedsMoreThanOneByte(char16_t c) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const std::string& name = CurrentName(state);
    unsigned char& width = state.width[c];
    if (width == 0)
        width = Width(c, name);
    return width == 2;
}

} // namespace CodePage
