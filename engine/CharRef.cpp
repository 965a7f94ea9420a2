#include "engine/CharRef.h"

#include <array>

namespace CharRef {
namespace {

// Writes the digits of code in the given base, at least two of them: the forms
// put a "0" before a single digit.
void AppendDigits(char16_t code, unsigned base, std::u16string& out) {
    char16_t digits[8];
    int count = 0;
    for (unsigned value = code; value > 0 || count < 2; value /= base)
        digits[count++] = u"0123456789ABCDEF"[value % base];
    while (count > 0)
        out += digits[--count];
}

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

} // namespace

void AppendDecimal(char16_t code, std::u16string& out) {
    out += u"&#";
    AppendDigits(code, 10, out);
    out += u';';
}

void AppendHex(char16_t code, std::u16string& out) {
    out += u"&#x";
    AppendDigits(code, 16, out);
    out += u';';
}

void AppendPercent(char16_t code, std::u16string& out) {
    out += u'%';
    AppendDigits(code, 16, out);
}

std::u16string_view EntityName(char16_t code) {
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

void AppendNamed(char16_t code, std::u16string& out) {
    const std::u16string_view name = EntityName(code);
    if (name.empty())
        return;
    out += u'&';
    out += name;
    out += u';';
}

} // namespace CharRef
