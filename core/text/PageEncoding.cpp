#include "core/text/PageEncoding.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace PageEncoding {
namespace {

// A page declares its encoding within its first 1,024 bytes.
constexpr std::size_t PrescanBytes = 1024;

bool IsSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

// Asked at every byte of the prescan: compares in place.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char small, char c) { return Lower(c) == small; });
}

// Labels of the encodings browsers know, with the code page that reads what
// the browser's decoder reads (the Japanese, Chinese and Korean ones are the
// Windows supersets browsers use). A meta element that names UTF-16 cannot be
// right, since it was read as ASCII: browsers take UTF-8.
constexpr std::pair<std::string_view, std::string_view> Labels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"csunicode", "UTF-8"},
    {"iso-10646-ucs-2", "UTF-8"},
    {"ucs-2", "UTF-8"},
    {"unicode", "UTF-8"},
    {"unicodefeff", "UTF-8"},
    {"unicodefffe", "UTF-8"},
    {"utf-16", "UTF-8"},
    {"utf-16le", "UTF-8"},
    {"utf-16be", "UTF-8"},
    {"ansi_x3.4-1968", "CP1252"},
    {"ascii", "CP1252"},
    {"cp819", "CP1252"},
    {"csisolatin1", "CP1252"},
    {"ibm819", "CP1252"},
    {"iso-ir-100", "CP1252"},
    {"iso_8859-1:1987", "CP1252"},
    {"l1", "CP1252"},
    {"latin1", "CP1252"},
    {"us-ascii", "CP1252"},
    {"x-user-defined", "CP1252"},
    {"csisolatin5", "CP1254"},
    {"iso-ir-148", "CP1254"},
    {"iso_8859-9:1989", "CP1254"},
    {"l5", "CP1254"},
    {"latin5", "CP1254"},
    {"csshiftjis", "CP932"},
    {"ms932", "CP932"},
    {"ms_kanji", "CP932"},
    {"shift-jis", "CP932"},
    {"shift_jis", "CP932"},
    {"sjis", "CP932"},
    {"windows-31j", "CP932"},
    {"x-sjis", "CP932"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"chinese", "GB18030"},
    {"csgb2312", "GB18030"},
    {"csiso58gb231280", "GB18030"},
    {"gb2312", "GB18030"},
    {"gb_2312", "GB18030"},
    {"gb_2312-80", "GB18030"},
    {"gbk", "GB18030"},
    {"iso-ir-58", "GB18030"},
    {"x-gbk", "GB18030"},
    {"gb18030", "GB18030"},
    {"big5", "BIG5-HKSCS"},
    {"big5-hkscs", "BIG5-HKSCS"},
    {"cn-big5", "BIG5-HKSCS"},
    {"csbig5", "BIG5-HKSCS"},
    {"x-x-big5", "BIG5-HKSCS"},
    {"cseuckr", "CP949"},
    {"csksc56011987", "CP949"},
    {"euc-kr", "CP949"},
    {"iso-ir-149", "CP949"},
    {"korean", "CP949"},
    {"ks_c_5601-1987", "CP949"},
    {"ks_c_5601-1989", "CP949"},
    {"ksc5601", "CP949"},
    {"ksc_5601", "CP949"},
    {"windows-949", "CP949"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"dos-874", "CP874"},
    {"tis-620", "CP874"},
    {"ibm866", "IBM866"},
};

// The numbered families: "iso-8859-N" in its spellings and "windows-125N".
std::string NumberedCodePage(const std::string& label) {
    for (const std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-", "iso8859"}) {
        if (!label.starts_with(prefix))
            continue;
        const std::string number = label.substr(prefix.size());
        if (number == "1")
            return "CP1252";
        if (number == "9")
            return "CP1254";
        if (number == "11")
            return "CP874";
        for (const char* known : {"2", "3", "4", "5", "6", "7", "8", "10", "13", "14", "15", "16"})
            if (number == known)
                return "ISO-8859-" + number;
        return {};
    }
    for (const std::string_view prefix : {"windows-", "cp", "x-cp"}) {
        if (!label.starts_with(prefix))
            continue;
        const std::string number = label.substr(prefix.size());
        if (number.size() == 4 && number.starts_with("125") && number[3] >= '0' && number[3] <= '8')
            return "CP" + number;
        return number == "874" && prefix == "windows-" ? "CP874" : "";
    }
    return {};
}

// The bytes of the prescan, read from a position on; running out of bytes
// ends the prescan without a result.
class Prescan {
public:
    explicit Prescan(std::string_view bytes) : bytes_(bytes.substr(0, PrescanBytes)) {}

    std::string Label() {
        for (; at_ < bytes_.size(); ++at_) {
            // What the prescan looks for all starts with "<", a few bytes
            // apart in markup: passed over in place.
            while (at_ < bytes_.size() && bytes_[at_] != '<')
                ++at_;
            if (at_ == bytes_.size())
                return {};
            const std::string_view rest = bytes_.substr(at_);
            if (rest.starts_with("<!--")) {
                const std::size_t end = bytes_.find("-->", at_ + 2);
                if (end == bytes_.npos)
                    return {};
                at_ = end + 2;
            } else if (StartsWithNoCase(rest, "<meta") && rest.size() > 5 &&
                       (IsSpace(rest[5]) || rest[5] == '/')) {
                at_ += 5;
                if (std::optional<std::string> label = Meta())
                    return *label;
            } else if (rest.size() > 2 && rest[0] == '<' &&
                       (IsLetter(rest[1]) || (rest[1] == '/' && IsLetter(rest[2])))) {
                at_ = bytes_.find_first_of("\t\n\f\r >", at_);
                if (at_ == bytes_.npos)
                    return {};
                while (Attribute()) {
                }
                if (at_ >= bytes_.size())
                    return {};
            } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
                at_ = bytes_.find('>', at_ + 2);
                if (at_ == bytes_.npos)
                    return {};
            }
        }
        return {};
    }

private:
    struct Attr {
        std::string name, value;
    };

    bool AtEnd() const { return at_ >= bytes_.size(); }
    char Byte() const { return bytes_[at_]; }

    // The attributes of a meta element; its label when it declares one the
    // decision knows.
    std::optional<std::string> Meta() {
        std::vector<std::string> seen;
        bool gotPragma = false;
        std::optional<bool> needPragma;
        std::string label;
        while (std::optional<Attr> attribute = Attribute()) {
            if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end())
                continue;
            seen.push_back(attribute->name);
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content" && label.empty()) {
                const std::string found = LabelInContent(attribute->value);
                if (!CodePageOfLabel(found).empty()) {
                    label = found;
                    needPragma = true;
                }
            } else if (attribute->name == "charset") {
                label = attribute->value;
                needPragma = false;
            }
        }
        if (!needPragma || (*needPragma && !gotPragma) || CodePageOfLabel(label).empty())
            return std::nullopt;
        return label;
    }

    // The next attribute of a tag, its name and value lower-cased; none at
    // the tag's ">" or at the end of the bytes.
    std::optional<Attr> Attribute() {
        while (!AtEnd() && (IsSpace(Byte()) || Byte() == '/'))
            ++at_;
        if (AtEnd() || Byte() == '>')
            return std::nullopt;
        Attr attribute;
        for (;; ++at_) {
            if (AtEnd())
                return std::nullopt;
            const char c = Byte();
            if (c == '=' && !attribute.name.empty()) {
                ++at_;
                return Value(std::move(attribute));
            }
            if (IsSpace(c))
                break;
            if (c == '/' || c == '>')
                return attribute;
            attribute.name += Lower(c);
        }
        while (!AtEnd() && IsSpace(Byte()))
            ++at_;
        if (AtEnd())
            return std::nullopt;
        if (Byte() != '=')
            return attribute;
        ++at_;
        return Value(std::move(attribute));
    }

    std::optional<Attr> Value(Attr attribute) {
        while (!AtEnd() && IsSpace(Byte()))
            ++at_;
        if (AtEnd())
            return std::nullopt;
        if (Byte() == '"' || Byte() == '\'') {
            const std::size_t end = bytes_.find(Byte(), at_ + 1);
            if (end == bytes_.npos)
                return std::nullopt;
            attribute.value = Lowered(bytes_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            return attribute;
        }
        if (Byte() == '>')
            return attribute;
        for (; !AtEnd() && !IsSpace(Byte()) && Byte() != '>'; ++at_)
            attribute.value += Lower(Byte());
        if (AtEnd())
            return std::nullopt;
        return attribute;
    }

    // The label after "charset=" in a Content-Type value.
    static std::string LabelInContent(std::string_view content) {
        for (std::size_t at = 0;;) {
            at = content.find("charset", at);
            if (at == content.npos)
                return {};
            at += 7;
            while (at < content.size() && IsSpace(content[at]))
                ++at;
            if (at >= content.size() || content[at] != '=')
                continue;
            ++at;
            while (at < content.size() && IsSpace(content[at]))
                ++at;
            if (at >= content.size())
                return {};
            if (content[at] == '"' || content[at] == '\'') {
                const std::size_t end = content.find(content[at], at + 1);
                return end == content.npos ? "" : std::string(content.substr(at + 1, end - at - 1));
            }
            const std::size_t end = content.find_first_of("\t\n\f\r ;", at);
            return std::string(content.substr(at, end == content.npos ? end : end - at));
        }
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// ISO-2022-JP switches to JIS X 0208 with ESC $ B (or ESC $ @, its older
// form); in a page of 7-bit bytes nothing else makes those sequences.
bool LooksLikeIso2022Jp(std::string_view bytes) {
    if (std::any_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    return bytes.find("\x1B$B") != bytes.npos || bytes.find("\x1B$@") != bytes.npos;
}

std::string_view WithoutSignature(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

} // namespace

std::string CodePageOfLabel(std::string_view label) {
    while (!label.empty() && IsSpace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsSpace(label.back()))
        label.remove_suffix(1);
    const std::string lower = Lowered(label);
    for (const auto& [name, codePage] : Labels)
        if (name == lower)
            return std::string(codePage);
    return NumberedCodePage(lower);
}

std::string PrescanLabel(std::string_view bytes) {
    return Prescan(bytes).Label();
}

bool HasXmlDeclaration(std::string_view bytes) {
    bytes = WithoutSignature(bytes);
    return bytes.starts_with("<?xml") && bytes.size() > 5 && IsSpace(bytes[5]);
}

std::string XmlDeclarationLabel(std::string_view bytes) {
    if (!HasXmlDeclaration(bytes))
        return {};
    bytes = WithoutSignature(bytes).substr(0, PrescanBytes);
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == declaration.npos)
        return {};
    at += 8;
    while (at < declaration.size() && IsSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    while (at < declaration.size() && IsSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == declaration.npos)
        return {};
    return std::string(declaration.substr(at + 1, end - at - 1));
}

Decision Decide(std::string_view start, const std::string& fallback, bool xml) {
    if (start.starts_with("\xEF\xBB\xBF"))
        return {"UTF-8-BOM", Source::Signature, {}};
    if (start.starts_with("\xFF\xFE"))
        return {"UTF-16LE", Source::Signature, {}};
    if (!xml) {
        const std::string label = PrescanLabel(start);
        if (!label.empty())
            return {CodePageOfLabel(label), Source::Meta, label};
    }
    const std::string declared = XmlDeclarationLabel(start);
    // An XML declaration naming UTF-16 was read as ASCII: it cannot be right.
    if (const std::string codePage = CodePageOfLabel(declared); !codePage.empty())
        return {codePage, Source::XmlDeclaration, declared};
    if (xml)
        return {"UTF-8", Source::XmlDefault, {}};
    if (LooksLikeIso2022Jp(start.substr(0, SniffBytes)))
        return {"ISO-2022-JP", Source::Escapes, {}};
    return {fallback, Source::Fallback, {}};
}

std::string Reason(const Decision& decision) {
    switch (decision.source) {
    case Source::Signature:
        return "its byte-order mark says " + decision.encoding;
    case Source::Meta:
        return "its meta element declares " + decision.label;
    case Source::XmlDeclaration:
        return "its XML declaration says " + decision.label;
    case Source::XmlDefault:
        return "an XHTML page that declares no encoding is UTF-8";
    case Source::Escapes:
        return "its escape sequences are those of ISO-2022-JP";
    case Source::Fallback:
        break;
    }
    return "the page declares no encoding, and the code page setting is " + decision.encoding;
}

bool IsXmlFileName(std::u16string_view path) {
    const std::size_t dot = path.rfind(u'.');
    if (dot == path.npos || path.find(u'/', dot) != path.npos)
        return false;
    std::u16string extension(path.substr(dot + 1));
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension == u"xhtml" || extension == u"xht";
}

} // namespace PageEncoding
