#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The program's code page: the setting "Setting.Main"/"CodePage" when present
// (an iconv name such as "CP932"), else the locale's character set, the C
// locale's ASCII counting as UTF-8.
namespace CodePage {

// Bytes that do not decode, a character that cannot be encoded, or a code page
// the system does not know. The message names the code page.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What Encode makes of a character the code page cannot hold.
enum class Unencodable {
    CharacterReference, // "&#N;" (HTML output)
    Error,              // throws CodePage::Error
};

// The program's code page name. Looked up once per settings file; Reload()
// makes the next call read the setting and the locale again.
std::string Name();
void Reload();

// True for the names of UTF-8 ("UTF-8", "utf8", ...), which has its own fast path.
bool IsUtf8(const std::string& name);

// Throws Error naming the line and byte where the bytes stop decoding.
std::u16string Decode(std::string_view bytes, const std::string& name);
// That error, for bytes that stop decoding at offset.
Error Undecodable(std::string_view bytes, std::size_t offset, const std::string& name);

std::string Encode(std::u16string_view text, const std::string& name, Unencodable policy);

// Appends the text to out with every line break (CR LF, CR or LF) as lineBreak.
// The output ends in the code page's initial state.
void AppendWithLineBreaks(std::u16string_view text, std::u16string_view lineBreak,
                          const std::string& name, Unencodable policy, std::string& out);

// The same with one more lineBreak after the text, as a text file stores it,
// encoded in one piece (a stateful code page ends in its initial state once,
// at the very end).
void AppendAsLines(std::u16string_view text, std::u16string_view lineBreak, const std::string& name,
                   Unencodable policy, std::string& out);

// True when the program's code page needs more than one byte for the character
// (what "two-byte" means for the engine's ConvertTwoByte option). A character
// the code page cannot hold at all counts as one byte.
bool NeedsMoreThanOneByte(char16_t c);

// The same answers for a caller that asks character after character (the
// engine asks for each one it converts): the code page is taken once per
// Refresh and each answer is remembered until the code page changes.
class ByteWidths {
public:
    // Takes the program's code page, forgetting the answers when it changed.
    void Refresh();
    bool NeedsMoreThanOneByte(char16_t c) {
        std::uint8_t& known = (*widths_)[c];
        if (known == Unknown)
            known = Ask(c);
        return known == MoreThanOne;
    }

private:
    enum : std::uint8_t { Unknown, One, MoreThanOne };
    std::uint8_t Ask(char16_t c) const;

    std::string name_;
    std::unique_ptr<std::array<std::uint8_t, 0x10000>> widths_;
};

} // namespace CodePage
