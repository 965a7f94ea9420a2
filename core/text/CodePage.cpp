#include "core/text/CodePage.h"

#include "core/text/Utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace CodePage {

namespace {

// UTF-16 in the machine's own byte order: text in memory converts as it lies.
constexpr const char* MemoryUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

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

    // Converts as much as it can straight into the end of out (bytes or
    // UTF-16 units), growing it as needed; input advances past what was
    // converted. Returns errno of the stop (0 when all was converted).
    template <typename String> int Convert(std::string_view& input, String& out) {
        constexpr std::size_t Unit = sizeof(typename String::value_type);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        int error = 0;
        while (inLeft > 0 && error == 0) {
            // About one unit out per byte in; a longer result takes another turn.
            const std::size_t used = out.size();
            out.resize(used + inLeft + 16);
            char* outPtr = reinterpret_cast<char*>(out.data() + used);
            std::size_t outLeft = (out.size() - used) * Unit;
            const std::size_t result = ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                error = errno;
            out.resize(out.size() - outLeft / Unit);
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

std::string_view AsBytes(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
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

// The code point at the start of the text, and how many units it takes.
std::pair<char32_t, std::size_t> FirstCodePoint(std::u16string_view text) {
    if (text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 &&
        text[1] <= 0xDFFF)
        return {0x10000 + ((text[0] - 0xD800) << 10) + (text[1] - 0xDC00), 2};
    return {text.empty() ? 0 : text[0], 1};
}

struct State {
    std::mutex mutex;
    std::optional<std::string> configured; // the setting's value, once handed over
    std::string name;
};

State& TheState() {
    static State state;
    return state;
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
    if (!state.configured) {
        state.configured = "";
        state.name = LocaleCharset();
    }
    return state.name;
}

void Configure(const std::string& setting) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.configured = setting;
    state.name = setting.empty() ? LocaleCharset() : setting;
}

bool IsUtf8(const std::string& name) {
    std::string upper;
    for (char c : name)
        if (c != '-' && c != '_')
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper == "UTF8";
}

std::u16string Decode(std::string_view bytes, const std::string& name) {
    std::u16string text;
    if (IsUtf8(name)) {
        const std::size_t failed = Utf::AppendFromUtf8(bytes, text);
        if (failed != std::string_view::npos)
            throw Undecodable(bytes, failed, name);
        return text;
    }
    Converter converter(MemoryUtf16, name, name);
    std::string_view rest = bytes;
    if (converter.Convert(rest, text) != 0)
        throw Undecodable(bytes, bytes.size() - rest.size(), name);
    return text;
}

Error Undecodable(std::string_view bytes, std::size_t offset, const std::string& name) {
    const std::string_view before = bytes.substr(0, offset);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    return Error("line " + std::to_string(line) + " (byte " + std::to_string(offset) +
                 ") is not valid " + name);
}

namespace {

// What takes the place of the character at the start of rest, which the code
// page cannot hold.
std::u16string Substitute(std::u16string_view rest, const std::string& name, Unencodable policy) {
    const char32_t c = FirstCodePoint(rest).first;
    if (policy == Unencodable::Error)
        throw Error("the character " + CharacterName(c) + " cannot be written in " + name);
    return Utf::FromUtf8("&#" + std::to_string(c) + ";");
}

// UTF-8 holds every character but a lone surrogate.
void AppendUtf8(std::u16string_view text, std::optional<std::string_view> lineBreak,
                const std::string& name, Unencodable policy, std::string& out) {
    for (std::size_t lone;
         (lone = Utf::AppendUtf8(text, out, lineBreak)) != std::u16string_view::npos;) {
        Utf::AppendUtf8(Substitute(text.substr(lone), name, policy), out);
        text.remove_prefix(lone + 1);
    }
}

void ConvertWithIconv(std::u16string_view text, const std::string& name, Unencodable policy,
                      std::string& out) {
    Converter converter(name, MemoryUtf16, name);
    std::string_view input = AsBytes(text);
    while (converter.Convert(input, out) != 0) {
        const std::u16string_view rest = text.substr(text.size() - input.size() / 2);
        out += Encode(Substitute(rest, name, policy), name, Unencodable::Error);
        input.remove_prefix(std::min(FirstCodePoint(rest).second * 2, input.size()));
    }
    converter.Finish(out);
}

bool ReadsBackAs(std::string_view bytes, std::u16string_view text, const std::string& name) {
    try {
        return Decode(bytes, name) == text;
    } catch (const Error&) {
        return false;
    }
}

// The system's tables write some characters as bytes that read back as
// another character (in CP932 the yen sign as the backslash byte, the wave
// dash as the bytes of the full-width tilde): a browser or the next reader
// would see that other character. Such a character counts as one the code
// page cannot hold.
std::u16string WithoutOneWayCharacters(std::u16string_view text, const std::string& name,
                                       Unencodable policy) {
    std::u16string kept;
    std::unordered_map<char32_t, bool> oneWay;
    while (!text.empty()) {
        const auto [c, units] = FirstCodePoint(text);
        const std::u16string_view character = text.substr(0, units);
        if (c >= 0x80) {
            const auto [known, added] = oneWay.try_emplace(c, false);
            if (added) {
                std::string bytes;
                try {
                    ConvertWithIconv(character, name, Unencodable::Error, bytes);
                    known->second = !ReadsBackAs(bytes, character, name);
                } catch (const Error&) {
                    // Not held at all: the conversion substitutes it.
                }
            }
            if (known->second) {
                kept += Substitute(text, name, policy);
                text.remove_prefix(units);
                continue;
            }
        }
        kept += character;
        text.remove_prefix(units);
    }
    return kept;
}

void AppendWithIconv(std::u16string_view text, const std::string& name, Unencodable policy,
                     std::string& out) {
    const std::size_t start = out.size();
    ConvertWithIconv(text, name, policy, out);
    if (ReadsBackAs(std::string_view(out).substr(start), text, name))
        return;
    out.resize(start);
    ConvertWithIconv(WithoutOneWayCharacters(text, name, policy), name, policy, out);
}

} // namespace

std::string Encode(std::u16string_view text, const std::string& name, Unencodable policy) {
    std::string out;
    if (IsUtf8(name))
        AppendUtf8(text, std::nullopt, name, policy, out);
    else
        AppendWithIconv(text, name, policy, out);
    return out;
}

void AppendWithLineBreaks(std::u16string_view text, std::u16string_view lineBreak,
                          const std::string& name, Unencodable policy, std::string& out) {
    if (IsUtf8(name))
        AppendUtf8(text, Utf::ToUtf8(lineBreak), name, policy, out);
    else
        AppendWithIconv(Utf::WithLineBreaks(text, lineBreak), name, policy, out);
}

void AppendAsLines(std::u16string_view text, std::u16string_view lineBreak, const std::string& name,
                   Unencodable policy, std::string& out) {
    if (IsUtf8(name)) {
        AppendWithLineBreaks(text, lineBreak, name, policy, out);
        out += Utf::ToUtf8(lineBreak);
    } else {
        AppendWithIconv(Utf::WithLineBreaks(text, lineBreak) + std::u16string(lineBreak), name,
                        policy, out);
    }
}

bool NeedsMoreThanOneByte(char16_t c) {
    return Width(c, Name()) == 2;
}

namespace {

class ProgramRule final : public TwoByteRule {
public:
    std::string Identity() const override { return Name(); }
    bool NeedsMoreThanOneByte(char16_t c) const override { return Width(c, Name()) == 2; }
};

} // namespace

const TwoByteRule& ProgramTwoByteRule() {
    static const ProgramRule rule;
    return rule;
}

} // namespace CodePage
