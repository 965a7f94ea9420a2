#pragma once

#include "engine/TwoByteRule.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The program's code page: the setting "Setting.Main"/"CodePage" when present
// (an iconv name such as "CP932"), else the locale's character set, the C
// locale's ASCII counting as UTF-8. Whoever chooses the settings file hands
// the setting over with Configure.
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

// The program's code page name: the configured one, else the locale's.
std::string Name();
// The value of the code page setting; empty: the locale's character set.
void Configure(const std::string& setting);

// True for the names of UTF-8 ("UTF-8", "utf8", ...), which has its own fast path.
bool IsUtf8(const std::string& name);

class Converter;

// Encodes a long text part by part. A stateful code page (ISO-2022-JP) keeps
// its shift state from one part to the next and returns to its initial state
// at Finish; what stands for a character the code page cannot hold is written
// in the initial state, where ASCII reads as ASCII. Throws Error.
class Encoder {
public:
    struct Facts;

    Encoder(const std::string& name, Unencodable policy);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Appends the text to out, with every line break (CR LF, CR or LF) as
    // lineBreak when one is given.
    void Append(std::u16string_view text, std::optional<std::u16string_view> lineBreak,
                std::string& out);
    void Finish(std::string& out);

private:
    static constexpr unsigned char Yes = 1, No = 2;
    void AppendConverted(std::u16string_view text, std::string& out);
    void AppendSubstitute(std::u16string_view rest, std::string& out);
    bool ReadsBackAsItself(char16_t c);

    std::string name_;
    Unencodable policy_;
    std::unique_ptr<Converter> converter_; // none for UTF-8
    Facts* facts_;                         // of the code page, kept for the program's life
};

// Decodes a long file chunk by chunk in a code page other than UTF-8, the
// shift state of a stateful code page carried from one chunk to the next.
class Decoder {
public:
    explicit Decoder(const std::string& name);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    struct Result {
        std::size_t used; // bytes decoded
        bool failed;      // the byte after them does not decode
    };
    // Appends the bytes decoded to out as UTF-16. Bytes at the end that may
    // begin a character whose rest is in the next chunk are left unused,
    // unless atEnd says no chunk follows.
    Result Append(std::string_view bytes, bool atEnd, std::u16string& out);

private:
    std::unique_ptr<Converter> converter_;
};

// Throws Error naming the line and byte where the bytes stop decoding.
std::u16string Decode(std::string_view bytes, const std::string& name);
// That error, for bytes that stop decoding at offset.
Error Undecodable(std::string_view bytes, std::size_t offset, const std::string& name);

std::string Encode(std::u16string_view text, const std::string& name, Unencodable policy);

// Appends the text to out with every line break (CR LF, CR or LF) as lineBreak
// and one more lineBreak after the text, as a text file stores it, encoded in
// one piece (a stateful code page ends in its initial state once, at the very
// end).
void AppendAsLines(std::u16string_view text, std::u16string_view lineBreak, const std::string& name,
                   Unencodable policy, std::string& out);

// True when the program's code page needs more than one byte for the character
// (what "two-byte" means for the engine's ConvertTwoByte option). A character
// the code page cannot hold at all counts as one byte.
bool NeedsMoreThanOneByte(char16_t c);

// The engine's two-byte question answered for the program's code page.
const TwoByteRule& ProgramTwoByteRule();

} // namespace CodePage
