#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16: the lenient pair for the edges where the system meets byte
// strings (file names, argv, the terminal), where invalid input becomes U+FFFD,
// and the strict pair the files' UTF-8 is read and written with.
namespace Utf {

std::u16string FromUtf8(std::string_view bytes);
std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 bytes to out as UTF-16 up to the first byte that does not
// begin a valid, complete sequence (an overlong form, a surrogate or a code
// point above U+10FFFF is not valid), and returns that byte's offset; npos when
// all of them decoded. With lineBreaksAsCrLf every line break (CR LF, CR or LF)
// becomes CR LF on the way.
std::size_t AppendFromUtf8(std::string_view bytes, std::u16string& out,
                           bool lineBreaksAsCrLf = false);

// Whether AppendFromUtf8 decodes all of the bytes: they are valid UTF-8.
bool IsUtf8(std::string_view bytes);
// Where the run of bytes beyond ASCII that starts at from ends (at the next
// ASCII byte or the end), when they are all whole UTF-8 sequences; npos
// when one is not.
std::size_t Utf8RunEnd(std::string_view bytes, std::size_t from);

// AppendFromUtf8 with the bytes kept UTF-8: out gets the valid bytes up to
// the first one that is not, whose offset is returned (npos: none), every
// line break made CR LF.
std::size_t AppendCheckedUtf8(std::string_view bytes, std::string& out);

// Appends the bytes to out with every line break (CR LF, CR or LF) replaced
// by lineBreak.
void AppendWithLineBreaks(std::string_view bytes, std::string_view lineBreak, std::string& out);

// Appends the text to out as UTF-8 up to its first lone surrogate, which UTF-8
// cannot hold, and returns that surrogate's index; npos when all of it was
// written. With a lineBreak given, every line break of the text (CR LF, CR or
// LF) is written as those bytes.
std::size_t AppendUtf8(std::u16string_view text, std::string& out,
                       std::optional<std::string_view> lineBreak = std::nullopt);

// The text with every line break (CR LF, CR or LF) replaced by lineBreak.
std::u16string WithLineBreaks(std::u16string_view text, std::u16string_view lineBreak);

// A-Z as a-z, every other unit as it is.
constexpr char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Equal when letter case of A-Z is ignored (the rule for INI names and Windows paths).
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

} // namespace Utf
