#include "core/batch/HarvesterView.h"

#include "core/text/UnitSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace HarvesterView {
namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A decoded unit and how many units of the page it takes.
struct Escape {
    char32_t code;
    std::size_t length;
};

// "&#64;", "&#x40;" (";" optional, as browsers read them) and the names of
// the characters an address is made of.
std::optional<Escape> Reference(std::u16string_view rest) {
    if (rest.size() < 3)
        return std::nullopt;
    if (rest[1] != u'#') {
        static constexpr struct {
            std::u16string_view name;
            char16_t code;
        } names[] = {
            {u"&commat;", u'@'}, {u"&period;", u'.'}, {u"&lowbar;", u'_'}, {u"&UnderBar;", u'_'}};
        for (const auto& named : names)
            if (rest.starts_with(named.name))
                return Escape{named.code, named.name.size()};
        return std::nullopt;
    }
    const bool hex = rest[2] == u'x' || rest[2] == u'X';
    std::size_t at = hex ? 3 : 2;
    const std::size_t digits = at;
    char32_t code = 0;
    for (; at < rest.size(); ++at) {
        const int digit = HexDigit(rest[at]);
        if (digit < 0 || (!hex && digit > 9))
            break;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        if (code > 0x10FFFF)
            return std::nullopt;
    }
    if (at == digits || code == 0)
        return std::nullopt;
    if (at < rest.size() && rest[at] == u';')
        ++at;
    return Escape{code, at};
}

// "%40" and "\u0040": escapes of ASCII characters only, the ones that can
// make up an address.
std::optional<Escape> AsciiEscape(std::u16string_view rest) {
    const std::size_t digits = rest[0] == u'%' ? 1 : 2;
    if (rest[0] == u'\\' && (rest.size() < 2 || rest[1] != u'u'))
        return std::nullopt;
    const std::size_t count = rest[0] == u'%' ? 2 : 4;
    if (rest.size() < digits + count)
        return std::nullopt;
    char32_t code = 0;
    for (std::size_t i = digits; i < digits + count; ++i) {
        const int digit = HexDigit(rest[i]);
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + static_cast<char32_t>(digit);
    }
    if (code < 0x20 || code > 0x7E)
        return std::nullopt;
    return Escape{code, digits + count};
}

void Append(Mapped& mapped, char32_t code, std::size_t from) {
    if (code > 0xFFFF) {
        code -= 0x10000;
        mapped.text += static_cast<char16_t>(0xD800 + (code >> 10));
        mapped.from.push_back(from);
        code = 0xDC00 + (code & 0x3FF);
    }
    mapped.text += static_cast<char16_t>(code);
    mapped.from.push_back(from);
}

// The resource files a page names, whose extensions no top-level domain
// shares.
// Up to four ASCII units as one number, a unit a byte: no two labels of
// letters share one. Zero for what cannot be an extension.
constexpr std::uint32_t Packed(std::u16string_view label) {
    if (label.empty() || label.size() > 4)
        return 0;
    std::uint32_t packed = 0;
    for (const char16_t c : label) {
        if (c == 0 || c > 0x7F)
            return 0;
        packed = packed << 8 | (c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return packed;
}

bool IsResourceExtension(std::u16string_view label) {
    static constexpr std::u16string_view extensions[] = {
        u"png", u"jpg",  u"jpeg", u"gif", u"webp", u"svg", u"avif", u"ico",  u"bmp",
        u"tif", u"tiff", u"css",  u"js",  u"mjs",  u"cjs", u"map",  u"json", u"xml",
        u"txt", u"pdf",  u"html", u"htm", u"php",  u"ogg", u"wav",  u"webm", u"woff",
        u"ttf", u"otf",  u"eot",  u"gz",  u"tgz",  u"yml", u"yaml", u"toml", u"lock"};
    // Told as numbers: the check asks for every address it finds.
    static constexpr auto packed = [] {
        std::array<std::uint32_t, std::size(extensions)> numbers{};
        for (std::size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = Packed(extensions[i]);
        return numbers;
    }();
    const std::uint32_t number = Packed(label);
    return number != 0 && std::find(packed.begin(), packed.end(), number) != packed.end();
}

bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The hex digits from at on, up to the first unit that is none.
std::u16string_view HexRun(std::u16string_view page, std::size_t at) {
    std::size_t end = at;
    while (end < page.size() && HexDigit(page[end]) >= 0)
        ++end;
    return page.substr(at, end - at);
}

std::optional<std::u16string> Unmasked(std::u16string_view hex) {
    if (hex.size() < 4 || hex.size() % 2 != 0)
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]); };
    const int key = byte(0);
    std::u16string text;
    for (std::size_t i = 2; i < hex.size(); i += 2) {
        const int c = byte(i) ^ key;
        // The addresses it hides are ASCII; anything else is no such form.
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
        text += static_cast<char16_t>(c);
    }
    return text;
}

// The escapes of a page that decode, found in order: the long runs between
// the few units that may start one are passed over many units a step.
class Escapes {
public:
    explicit Escapes(std::u16string_view page)
        : page_(page), sign_(UnitSearch::FindEither(page, 0, u'&', u'%')),
          backslash_(UnitSearch::Find(page, 0, u'\\')) {}

    // Where the first escape at or after from starts, which it is told in
    // escape; npos when none.
    std::size_t Next(std::size_t from, Escape& escape) {
        for (std::size_t at = from;;) {
            if (sign_ != page_.npos && sign_ < at)
                sign_ = UnitSearch::FindEither(page_, at, u'&', u'%');
            if (backslash_ != page_.npos && backslash_ < at)
                backslash_ = UnitSearch::Find(page_, at, u'\\');
            const std::size_t candidate = std::min(sign_, backslash_);
            if (candidate == page_.npos)
                return candidate;
            const std::u16string_view rest = page_.substr(candidate);
            const std::optional<Escape> found =
                rest[0] == u'&' ? Reference(rest) : AsciiEscape(rest);
            if (found) {
                escape = *found;
                return candidate;
            }
            at = candidate + 1;
        }
    }

private:
    std::u16string_view page_;
    // The next "&" or "%", and the next backslash, npos when none is left.
    std::size_t sign_;
    std::size_t backslash_;
};

} // namespace

std::optional<Mapped> Decoded(std::u16string_view page) {
    Escapes escapes(page);
    Escape escape{};
    std::size_t next = escapes.Next(0, escape);
    if (next == page.npos)
        return std::nullopt;
    Mapped mapped;
    mapped.text.reserve(page.size());
    mapped.from.reserve(page.size() + 1);
    for (std::size_t at = 0;;) {
        // The units up to the next escape stand as they are.
        const std::size_t plain = std::min(next, page.size());
        mapped.text.append(page.substr(at, plain - at));
        for (; at < plain; ++at)
            mapped.from.push_back(at);
        if (next == page.npos)
            break;
        Append(mapped, escape.code, next);
        at = next + escape.length;
        next = escapes.Next(at, escape);
    }
    mapped.from.push_back(page.size());
    return mapped;
}

std::vector<HiddenText> CloudflareForms(std::u16string_view page) {
    std::vector<HiddenText> forms;
    constexpr std::u16string_view attribute = u"data-cfemail=";
    constexpr std::u16string_view link = u"/cdn-cgi/l/email-protection#";
    // Both forms are told from their "-c" at the same place, a unit rare
    // enough in pages to search for.
    constexpr std::size_t dash = 4;
    static_assert(attribute.substr(dash, 2) == u"-c" && link.substr(dash, 2) == u"-c");
    for (std::size_t at = UnitSearch::Find(page, dash, u'-'); at != page.npos;
         at = UnitSearch::Find(page, at + 1, u'-')) {
        const std::u16string_view from = page.substr(at - dash);
        std::size_t start = at - dash;
        if (from.starts_with(attribute)) {
            start += attribute.size();
            if (start < page.size() && (page[start] == u'"' || page[start] == u'\''))
                ++start;
        } else if (from.starts_with(link)) {
            start += link.size();
        } else {
            continue;
        }
        const std::u16string_view hex = HexRun(page, start);
        if (const auto text = Unmasked(hex))
            forms.push_back({start, start + hex.size(), *text});
        // The next form starts after this one's digits.
        at = std::max(at, start + hex.size() + dash - 1);
    }
    return forms;
}

namespace {

std::size_t FindAt(std::u16string_view page, std::size_t from) {
    return UnitSearch::Find(page, from, u'@');
}
std::size_t FindAt(std::string_view bytes, std::size_t from) {
    return bytes.find('@', from);
}

// Whether the "@" at `at` opens a handle ("@name@host"): no address
// character stands before it, and its run of them ends at another "@".
template <typename Char> bool OpensHandle(std::basic_string_view<Char> page, std::size_t at) {
    const auto isAddressChar = [](Char c) {
        return IsLetter(static_cast<char16_t>(c)) || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    };
    if (at > 0 && isAddressChar(page[at - 1]))
        return false;
    std::size_t end = at + 1;
    while (end < page.size() && isAddressChar(page[end]))
        ++end;
    return end != at + 1 && end != page.size() && page[end] == '@';
}

// HandlesOpened on UTF-16 units (or bytes): a handle is ASCII.
template <typename Char>
std::optional<std::basic_string<Char>> Opened(std::basic_string_view<Char> page) {
    std::optional<std::basic_string<Char>> opened;
    for (std::size_t at = FindAt(page, 0); at != page.npos; at = FindAt(page, at + 1)) {
        if (!OpensHandle(page, at))
            continue;
        if (!opened)
            opened.emplace(page);
        (*opened)[at] = ' ';
    }
    return opened;
}

} // namespace

std::optional<std::u16string> HandlesOpened(std::u16string_view page) {
    return Opened(page);
}

std::vector<cSearchMA::Place> OpenedAddressPlaces(std::string_view bytes) {
    // The "@" that opens a handle reads as the blank HandlesOpened makes it.
    return cSearchMA::PlacesOf(bytes, [&](std::size_t from) {
        std::size_t at = FindAt(bytes, from);
        while (at != bytes.npos && OpensHandle(bytes, at))
            at = FindAt(bytes, at + 1);
        return at;
    });
}

bool IsAddress(std::u16string_view address) {
    const std::size_t at = address.rfind(u'@');
    std::u16string_view domain = address.substr(at + 1);
    // The search takes a sentence's full stop into the domain.
    while (!domain.empty() && (domain.back() == u'.' || domain.back() == u'-'))
        domain.remove_suffix(1);
    const std::size_t dot = domain.rfind(u'.');
    if (dot == domain.npos || dot == 0)
        return false;
    const std::u16string_view last = domain.substr(dot + 1);
    if (last.starts_with(u"xn--") && last.size() > 4)
        return true;
    return last.size() >= 2 && std::all_of(last.begin(), last.end(), IsLetter) &&
           !IsResourceExtension(last);
}

} // namespace HarvesterView
