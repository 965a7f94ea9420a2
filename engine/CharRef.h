#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The textual forms of the references the engine writes. A code is a 16-bit
// code unit read as an unsigned number; hexadecimal digits are upper case.
namespace CharRef {

// The longest form of any code: "&#65535;", "&Ccedil;".
inline constexpr std::size_t MaxLength = 8;

// "&#64;", and "&#09;" for the codes 0 to 9.
void AppendDecimal(char16_t code, std::u16string& out);
// "&#x40;", and "&#x0F;" for the codes 0 to 15.
void AppendHex(char16_t code, std::u16string& out);
// "%40", and "%0F" for the codes 0 to 15 (a URL escape, no ";").
void AppendPercent(char16_t code, std::u16string& out);
// The HTML 4.01 entity name of the code, "lt" for 60; empty when it has none.
// Exactly 34, 38, 60, 62 and 160 to 255 have one.
std::u16string_view EntityName(char16_t code);
// "&lt;" for 60; nothing when the code has no name.
void AppendNamed(char16_t code, std::u16string& out);
// The reference of a code point beyond U+FFFF: "&#128512;", or "&#x1F600;".
std::u16string SupplementaryRef(char32_t code, bool hex);

// The same forms written at dst, which must have room for MaxLength units,
// in UTF-16 (Unit char16_t) or UTF-8 (char8_t); each returns how many units
// make the form (0: the code has no name).
template <typename Unit> std::size_t WriteDecimal(char16_t code, Unit* dst);
template <typename Unit> std::size_t WriteHex(char16_t code, Unit* dst);
template <typename Unit> std::size_t WritePercent(char16_t code, Unit* dst);
template <typename Unit> std::size_t WriteNamed(char16_t code, Unit* dst);

// The forms a character that does not start markup takes in a run: kept as
// it is, its decimal reference, its name or else its decimal reference, its
// percent escape (only for the codes that keep their meaning in a link),
// and in XHTML its name where XML knows it, else its decimal reference.
enum class Form { Kept, Decimal, NamedElseDecimal, Percent, XmlNamedElseDecimal };
template <typename Unit> std::size_t WriteForm(Form form, char16_t code, Unit* dst);
bool HasName(char16_t code);
bool IsXmlName(char16_t code);

namespace Detail {

// A form written out in full, for the codes most texts are made of.
template <typename Unit> struct Written {
    Unit units[MaxLength];
    std::uint8_t length;
};
inline constexpr unsigned TableSize = 256;
template <typename Unit> struct Tables {
    Written<Unit> decimal[TableSize], hex[TableSize], percent[TableSize], named[TableSize];
    // Indexed by Form; a kept code is its own UTF-8 bytes in the char8_t table.
    Written<Unit> forms[5][TableSize];
};
extern const Tables<char16_t> tables;
extern const Tables<char8_t> utf8Tables;
template <typename Unit> const Tables<Unit>& TablesOf() {
    if constexpr (sizeof(Unit) == 1)
        return utf8Tables;
    else
        return tables;
}

// Copying the whole slot is one fixed-size move, cheaper than any loop over
// the digits.
template <typename Unit> std::size_t Copy(const Written<Unit>& written, Unit* dst) {
    std::memcpy(dst, written.units, sizeof written.units);
    return written.length;
}

// Codes from 256 on, most of them the five-digit ones of Japanese text: each
// digit comes from the code itself, so the divisions run side by side instead
// of one after the other.
template <typename Unit> std::size_t ComposeDecimal(char16_t code, Unit* dst) {
    const unsigned v = code;
    const unsigned digits[5] = {v / 10000, v / 1000 % 10, v / 100 % 10, v / 10 % 10, v % 10};
    // Five digits, the usual case, take no loop.
    const std::size_t shown = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : 2;
    dst[0] = u'&';
    dst[1] = u'#';
    if (shown == 5) {
        for (std::size_t i = 0; i < 5; ++i)
            dst[2 + i] = static_cast<Unit>(u'0' + digits[i]);
    } else {
        // The forms put a "0" before a single digit.
        for (std::size_t i = 0; i < shown; ++i)
            dst[2 + i] = static_cast<Unit>(u'0' + digits[5 - shown + i]);
    }
    dst[2 + shown] = u';';
    return shown + 3;
}
template <typename Unit> std::size_t ComposeHex(char16_t code, Unit* dst);
template <typename Unit> std::size_t ComposePercent(char16_t code, Unit* dst);

// The UTF-8 bytes of a code from 0x80 on that is not a surrogate.
constexpr std::size_t PutUtf8(char16_t code, char8_t* dst) {
    if (code < 0x800) {
        dst[0] = static_cast<char8_t>(0xC0 | (code >> 6));
        dst[1] = static_cast<char8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    dst[0] = static_cast<char8_t>(0xE0 | (code >> 12));
    dst[1] = static_cast<char8_t>(0x80 | ((code >> 6) & 0x3F));
    dst[2] = static_cast<char8_t>(0x80 | (code & 0x3F));
    return 3;
}

} // namespace Detail

template <typename Unit> std::size_t WriteForm(Form form, char16_t code, Unit* dst) {
    if (code < Detail::TableSize)
        return Detail::Copy(Detail::TablesOf<Unit>().forms[static_cast<int>(form)][code], dst);
    if (form == Form::Percent)
        return Detail::ComposePercent(code, dst);
    if constexpr (sizeof(Unit) == 1) {
        if (form == Form::Kept)
            return Detail::PutUtf8(code, dst);
        return Detail::ComposeDecimal(code, dst);
    } else {
        // No code above the table has a name. The decimal form is written
        // either way and the kept code put over its "&", which costs less
        // than a branch on a drawn form.
        const std::size_t length = Detail::ComposeDecimal(code, dst);
        const bool kept = form == Form::Kept;
        dst[0] = kept ? code : dst[0];
        return kept ? 1 : length;
    }
}

inline bool HasName(char16_t code) {
    return code < Detail::TableSize && Detail::tables.named[code].length > 0;
}

// The names XML knows too (quot, amp, lt, gt): those of the ASCII codes.
inline bool IsXmlName(char16_t code) {
    return code < 0x80 && HasName(code);
}

template <typename Unit> std::size_t WriteDecimal(char16_t code, Unit* dst) {
    return code < Detail::TableSize ? Detail::Copy(Detail::TablesOf<Unit>().decimal[code], dst)
                                    : Detail::ComposeDecimal(code, dst);
}
template <typename Unit> std::size_t WriteHex(char16_t code, Unit* dst) {
    return code < Detail::TableSize ? Detail::Copy(Detail::TablesOf<Unit>().hex[code], dst)
                                    : Detail::ComposeHex(code, dst);
}
template <typename Unit> std::size_t WritePercent(char16_t code, Unit* dst) {
    return code < Detail::TableSize ? Detail::Copy(Detail::TablesOf<Unit>().percent[code], dst)
                                    : Detail::ComposePercent(code, dst);
}
template <typename Unit> std::size_t WriteNamed(char16_t code, Unit* dst) {
    return code < Detail::TableSize ? Detail::Copy(Detail::TablesOf<Unit>().named[code], dst) : 0;
}

} // namespace CharRef
