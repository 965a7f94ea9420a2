// The INI parser on any bytes in several code pages: no crash, no sanitizer
// report; a document nobody changed is written back as it was read; a value
// that is set is found again, also after the document is written and read.
#include "core/settings/IniDocument.h"

#include "FuzzInput.h"
#include "core/text/CodePage.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> codePages{"UTF-8", "CP932", "EUC-JP", "CP1252"};

bool HasAny(std::u16string_view text, std::u16string_view chars) {
    return text.find_first_of(chars) != std::u16string_view::npos;
}

bool Trimmed(std::u16string_view text) {
    return !text.empty() && !HasAny(text.substr(0, 1), u" \t") &&
           !HasAny(text.substr(text.size() - 1), u" \t");
}

// Names and a value that an INI line can hold as they stand.
bool Storable(const std::u16string& section, const std::u16string& key,
              const std::u16string& value) {
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == u'"' || value.front() == u'\'');
    return Trimmed(section) && !HasAny(section, u"]\r\n") && Trimmed(key) &&
           !HasAny(key, u"=\r\n") && key[0] != u'[' && key[0] != u';' &&
           (value.empty() || Trimmed(value)) && !HasAny(value, u"\r\n") && !quoted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string codePage = codePages[input.Byte() % codePages.size()];
    const std::u16string section = input.Text();
    const std::u16string key = input.Text();
    const std::u16string value = input.Text();
    const std::string_view bytes = input.Rest();

    IniDocument document(bytes, codePage);
    Require(document.Bytes() == bytes, "an untouched document is written back as read");
    Require(document.Values().Find(section, key) == document.Find(section, key),
            "the parsed values give what the document gives");

    if (!Storable(section, key, value))
        return 0;
    try {
        document.Set(section, key, value);
    } catch (const CodePage::Error&) {
        return 0; // the code page cannot hold the line
    }
    Require(document.Find(section, key) == value, "a value set is found");
    const IniDocument reread(document.Bytes(), codePage);
    Require(reread.Find(section, key) == value, "a value set is found in the file");

    document.RemoveKey(section, key);
    Require(!document.Find(section, key), "a removed key is gone");
    document.Set(section, key, value);
    document.RemoveSection(section);
    Require(!document.Find(section, key), "a removed section is gone");
    return 0;
}
