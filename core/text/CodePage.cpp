#include "core/text/CodePage.h"

#include "core/text/Utf.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace CodePage {

namespace {

// UTF-16 in the machine's own byte order: text in memory converts as it lies.
constexpr const char* MemoryUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

} // namespace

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

namespace {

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

// Whether every ASCII character is written as its own byte, as in most code
// pages; such text needs no conversion.
bool WritesAsciiAsItself(const std::string& name) {
    std::u16string ascii(0x80, u'\0');
    std::string same(0x80, '\0');
    for (char16_t c = 0; c < 0x80; ++c) {
        ascii[c] = c;
        same[c] = static_cast<char>(c);
    }
    Converter converter(name, MemoryUtf16, name);
    std::string_view input = AsBytes(ascii);
    std::string bytes;
    const bool converted = converter.Convert(input, bytes) == 0;
    converter.Finish(bytes);
    return converted && bytes == same;
}

} // namespace

// What an encoder needs to know of its code page, found out once.
struct Encoder::Facts {
    explicit Facts(const std::string& name) : asciiAsItself(WritesAsciiAsItself(name)) {}
    const bool asciiAsItself;
    // Whether each unit reads back as itself: 0 not asked yet.
    std::array<std::atomic<unsigned char>, 0x10000> roundTrips{};
};

namespace {

Encoder::Facts& FactsOf(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Encoder::Facts>> known;
    std::lock_guard lock(mutex);
    std::unique_ptr<Encoder::Facts>& facts = known[name];
    if (!facts)
        facts = std::make_unique<Encoder::Facts>(name);
    return *facts;
}

} // namespace

Encoder::Encoder(const std::string& name, Unencodable policy)
    : name_(name), policy_(policy),
      converter_(IsUtf8(name) ? nullptr : std::make_unique<Converter>(name, MemoryUtf16, name)),
      facts_(converter_ ? &FactsOf(name) : nullptr) {}

Encoder::~Encoder() = default;

void Encoder::Append(std::u16string_view text, std::optional<std::u16string_view> lineBreak,
                     std::string& out) {
    if (!converter_) {
        AppendUtf8(text,
                   lineBreak ? std::optional<std::string>(Utf::ToUtf8(*lineBreak)) : std::nullopt,
                   name_, policy_, out);
        return;
    }
    const std::u16string withBreaks =
        lineBreak ? Utf::WithLineBreaks(text, *lineBreak) : std::u16string();
    if (lineBreak)
        text = withBreaks;
    // A character that would read back as another is one the code page
    // cannot hold.
    const auto held = [&](char16_t c) { return c < 0x80 || ReadsBackAsItself(c); };
    const auto plain = [&](char16_t c) { return c < 0x80 && facts_->asciiAsItself; };
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        if (plain(text[at])) {
            while (end < text.size() && plain(text[end]))
                ++end;
            // ASCII stands for itself in the initial state.
            converter_->Finish(out);
            const size_t used = out.size();
            out.resize(used + end - at);
            for (size_t i = at; i < end; ++i)
                out[used + i - at] = static_cast<char>(text[i]);
        } else if (!held(text[at])) {
            AppendSubstitute(text.substr(at), out);
            ++end;
        } else {
            while (end < text.size() && !plain(text[end]) && held(text[end]))
                ++end;
            AppendConverted(text.substr(at, end - at), out);
        }
        at = end;
    }
}

void Encoder::AppendConverted(std::u16string_view text, std::string& out) {
    std::string_view input = AsBytes(text);
    while (converter_->Convert(input, out) != 0) {
        const std::u16string_view rest = text.substr(text.size() - input.size() / 2);
        AppendSubstitute(rest, out);
        input.remove_prefix(std::min(FirstCodePoint(rest).second * 2, input.size()));
    }
}

void Encoder::AppendSubstitute(std::u16string_view rest, std::string& out) {
    // What stands for the character is written in the initial state, in
    // which a stateful code page reads ASCII as ASCII.
    converter_->Finish(out);
    out += Encode(Substitute(rest, name_, policy_), name_, Unencodable::Error);
}

// Some code pages write several characters as the same bytes (CP932 writes
// "\u00A5" as the byte of "\\"); only the one those bytes decode to is held.
// The answer for each unit is asked once per code page and kept. Surrogates
// are left to the conversion, which takes pairs whole.
bool Encoder::ReadsBackAsItself(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF)
        return true;
    std::atomic<unsigned char>& known = facts_->roundTrips[c];
    if (const unsigned char answer = known.load(std::memory_order_relaxed))
        return answer == Yes;
    bool same = true;
    try {
        Converter encoder(name_, MemoryUtf16, name_);
        std::string_view input = AsBytes(std::u16string_view(&c, 1));
        std::string bytes;
        // One the code page cannot hold at all is the conversion's to report.
        if (encoder.Convert(input, bytes) == 0) {
            encoder.Finish(bytes);
            same = Decode(bytes, name_) == std::u16string(1, c);
        }
    } catch (const Error&) {
        same = false;
    }
    known.store(same ? Yes : No, std::memory_order_relaxed);
    return same;
}

void Encoder::Finish(std::string& out) {
    if (converter_)
        converter_->Finish(out);
}

Decoder::Decoder(const std::string& name)
    : converter_(std::make_unique<Converter>(MemoryUtf16, name, name)) {}

Decoder::~Decoder() = default;

Decoder::Result Decoder::Append(std::string_view bytes, bool atEnd, std::u16string& out) {
    std::string_view rest = bytes;
    const int error = converter_->Convert(rest, out);
    // An incomplete character at the end of a chunk has its rest in the next.
    return {bytes.size() - rest.size(), error == EILSEQ || (error != 0 && atEnd)};
}

std::string Encode(std::u16string_view text, const std::string& name, Unencodable policy) {
    std::string out;
    Encoder encoder(name, policy);
    encoder.Append(text, std::nullopt, out);
    encoder.Finish(out);
    return out;
}

void AppendAsLines(std::u16string_view text, std::u16string_view lineBreak, const std::string& name,
                   Unencodable policy, std::string& out) {
    Encoder encoder(name, policy);
    encoder.Append(text, lineBreak, out);
    encoder.Append(lineBreak, std::nullopt, out);
    encoder.Finish(out);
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
