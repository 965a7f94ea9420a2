#include "engine/CharRef.h"

#include <algorithm>
#include <array>

// The sv literals carry their length, which is otherwise counted at run time.
using namespace std::string_view_literals;

namespace CharRef {
namespace {

constexpr std::array<std::u16string_view, 96> latin1Names = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

constexpr std::u16string_view NameOf(char16_t code) {
    switch (code) {
    case 34:
        return u"quot";
    case 38:
        return u"amp";
    case 60:
        return u"lt";
    case 62:
        return u"gt";
    }
    if (code >= 160 && code <= 255)
        return latin1Names[code - 160];
    return {};
}

template <typename Unit> constexpr std::size_t Put(std::u16string_view text, Unit* dst) {
    for (char16_t c : text)
        *dst++ = static_cast<Unit>(c);
    return text.size();
}

// Writes the digits of code in the given base, at least two of them: the forms
// put a "0" before a single digit.
// The base is a template argument so that the divisions become multiplications.
template <unsigned base, typename Unit> constexpr std::size_t PutDigits(char16_t code, Unit* dst) {
    std::size_t count = 2;
    for (unsigned rest = code / base / base; rest > 0; rest /= base)
        ++count;
    unsigned value = code;
    for (std::size_t i = count; i > 0; --i, value /= base)
        dst[i - 1] = static_cast<Unit>(u"0123456789ABCDEF"[value % base]);
    return count;
}

template <typename Unit> constexpr std::size_t Decimal(char16_t code, Unit* dst) {
    std::size_t length = Put(u"&#"sv, dst);
    length += PutDigits<10>(code, dst + length);
    return length + Put(u";"sv, dst + length);
}

template <typename Unit> constexpr std::size_t Hex(char16_t code, Unit* dst) {
    std::size_t length = Put(u"&#x"sv, dst);
    length += PutDigits<16>(code, dst + length);
    return length + Put(u";"sv, dst + length);
}

template <typename Unit> constexpr std::size_t Percent(char16_t code, Unit* dst) {
    const std::size_t length = Put(u"%"sv, dst);
    return length + PutDigits<16>(code, dst + length);
}

template <typename Unit> constexpr std::size_t Named(char16_t code, Unit* dst) {
    const std::u16string_view name = NameOf(code);
    if (name.empty())
        return 0;
    std::size_t length = Put(u"&"sv, dst);
    length += Put(name, dst + length);
    return length + Put(u";"sv, dst + length);
}

template <typename Unit, typename Form>
constexpr Detail::Written<Unit> WriteOut(char16_t code, Form form) {
    Detail::Written<Unit> written{};
    written.length = static_cast<std::uint8_t>(form(code, written.units));
    return written;
}

template <typename Unit> constexpr std::size_t Kept(char16_t code, Unit* dst) {
    if constexpr (sizeof(Unit) == 1)
        if (code >= 0x80)
            return Detail::PutUtf8(code, dst);
    *dst = static_cast<Unit>(code);
    return 1;
}

template <typename Unit> constexpr Detail::Tables<Unit> MakeTables() {
    Detail::Tables<Unit> tables{};
    for (char16_t code = 0; code < Detail::TableSize; ++code) {
        tables.decimal[code] = WriteOut<Unit>(code, Decimal<Unit>);
        tables.hex[code] = WriteOut<Unit>(code, Hex<Unit>);
        tables.percent[code] = WriteOut<Unit>(code, Percent<Unit>);
        tables.named[code] = WriteOut<Unit>(code, Named<Unit>);
        // Indexed by Form.
        tables.forms[0][code] = WriteOut<Unit>(code, Kept<Unit>);
        tables.forms[1][code] = tables.decimal[code];
        tables.forms[2][code] =
            tables.named[code].length ? tables.named[code] : tables.decimal[code];
        tables.forms[3][code] = tables.percent[code];
        tables.forms[4][code] =
            code < 0x80 && tables.named[code].length ? tables.named[code] : tables.decimal[code];
    }
    return tables;
}

template <std::size_t (*Form)(char16_t, char16_t*)>
void Append(char16_t code, std::u16string& out) {
    char16_t written[MaxLength];
    out.append(written, Form(code, written));
}

} // namespace

namespace Detail {

constinit const Tables<char16_t> tables = MakeTables<char16_t>();
constinit const Tables<char8_t> utf8Tables = MakeTables<char8_t>();

template <typename Unit> std::size_t ComposeHex(char16_t code, Unit* dst) {
    return Hex(code, dst);
}
template <typename Unit> std::size_t ComposePercent(char16_t code, Unit* dst) {
    return Percent(code, dst);
}
template std::size_t ComposeHex(char16_t, char16_t*);
template std::size_t ComposeHex(char16_t, char8_t*);
template std::size_t ComposePercent(char16_t, char16_t*);
template std::size_t ComposePercent(char16_t, char8_t*);

} // namespace Detail

void AppendDecimal(char16_t code, std::u16string& out) {
    Append<WriteDecimal<char16_t>>(code, out);
}

void AppendHex(char16_t code, std::u16string& out) {
    Append<WriteHex<char16_t>>(code, out);
}

void AppendPercent(char16_t code, std::u16string& out) {
    Append<WritePercent<char16_t>>(code, out);
}

void AppendNamed(char16_t code, std::u16string& out) {
    Append<WriteNamed<char16_t>>(code, out);
}

std::u16string SupplementaryRef(char32_t code, bool hex) {
    const unsigned base = hex ? 16 : 10;
    std::u16string digits;
    for (char32_t rest = code; rest > 0; rest /= base)
        digits.insert(digits.begin(), u"0123456789ABCDEF"[rest % base]);
    return (hex ? u"&#x" : u"&#") + digits + u";";
}

std::u16string_view EntityName(char16_t code) {
    return NameOf(code);
}

} // namespace CharRef
