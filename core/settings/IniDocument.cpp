#include "core/settings/IniDocument.h"

#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "core/text/Utf.h"

#include <algorithm>

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string Trim(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

// The name with A-Z as a-z: names that match without regard to letter case
// fold to the same text.
std::u16string Folded(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = Utf::AsciiLower(c);
    return folded;
}

std::u16string WithoutQuotes(const std::u16string& value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::u16string> Decode(std::string_view bytes, const std::string& codePage) {
    try {
        return CodePage::Decode(bytes, codePage);
    } catch (const CodePage::Error&) {
        return std::nullopt;
    }
}

// Bytes beyond ASCII that are all valid UTF-8.
bool IsUtf8Text(std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    std::u16string text;
    return Utf::AppendFromUtf8(bytes, text, false) == std::string_view::npos;
}

// The lines of a text without their CR LF or LF endings, and (when asked)
// each line's ending: "\r\n", "\n", or nothing for a last line without one.
template <typename Char>
std::vector<std::basic_string_view<Char>> SplitLines(std::basic_string_view<Char> text,
                                                     std::vector<std::string>* endings = nullptr) {
    std::vector<std::basic_string_view<Char>> lines;
    while (!text.empty()) {
        const size_t end = text.find(Char('\n'));
        std::basic_string_view<Char> line = text.substr(0, end);
        std::string ending;
        if (end == std::basic_string_view<Char>::npos) {
            text = {};
        } else {
            const bool crlf = !line.empty() && line.back() == Char('\r');
            if (crlf)
                line.remove_suffix(1);
            ending = crlf ? "\r\n" : "\n";
            text.remove_prefix(end + 1);
        }
        lines.push_back(line);
        if (endings)
            endings->push_back(std::move(ending));
    }
    return lines;
}

} // namespace

IniDocument::IniDocument(std::string_view bytes, const std::string& codePage)
    : codePage_(codePage) {
    // A file with a UTF-8 signature (the shipped dictionaries, files saved by
    // editors) is UTF-8 whatever the program's code page, and stays so.
    constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";
    if (bytes.starts_with(Utf8Signature)) {
        bytes.remove_prefix(Utf8Signature.size());
        codePage_ = "UTF-8";
        signature_ = Utf8Signature;
    } else if (IsUtf8Text(bytes)) {
        // Saved in UTF-8 without a signature: a file of the code page's own
        // beyond ASCII is hardly ever valid UTF-8.
        codePage_ = "UTF-8";
    }
    // Each line keeps its own ending, a file's last line without one too.
    std::vector<std::string> endings;
    const std::vector<std::string_view> raw = SplitLines(bytes, &endings);
    for (const std::string& ending : endings)
        if (!ending.empty()) {
            lineBreak_ = ending;
            break;
        }
    // Decoding the file in one piece is much faster; line by line is the way
    // to keep the lines that do decode when some do not.
    const std::optional<std::u16string> whole = Decode(bytes, codePage_);
    const std::vector<std::u16string_view> texts =
        whole ? SplitLines(std::u16string_view(*whole)) : std::vector<std::u16string_view>();
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::optional<std::u16string> text = texts.size() == raw.size()
                                                       ? std::optional<std::u16string>(texts[i])
                                                       : Decode(raw[i], codePage_);
        lines_.push_back({std::string(raw[i]), text, endings[i]});
    }
}

std::size_t IniDocument::FirstUndecodedLine() const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!lines_[i].text)
            return i + 1;
    return 0;
}

IniDocument IniDocument::FromFile(const std::u16string& path, const std::string& codePage) {
    try {
        return IniDocument(ReadFileBytes(path), codePage);
    } catch (const FileError&) {
        return IniDocument({}, codePage);
    }
}

IniDocument::Parsed IniDocument::Parse(const Line& line) {
    if (!line.text)
        return {};
    const std::u16string text = Trim(*line.text);
    if (text.starts_with(u'[')) {
        const size_t close = text.find(u']');
        return {Kind::Section, Trim(std::u16string_view(text).substr(1, close - 1)), {}};
    }
    const size_t equals = text.find(u'=');
    if (text.starts_with(u';') || equals == std::u16string::npos)
        return {};
    return {Kind::Key, Trim(std::u16string_view(text).substr(0, equals)),
            Trim(std::u16string_view(text).substr(equals + 1))};
}

std::vector<std::pair<size_t, size_t>>
IniDocument::SectionRanges(const std::u16string& section) const {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Parsed parsed = Parse(lines_[i]);
        if (parsed.kind != Kind::Section)
            continue;
        if (!ranges.empty() && ranges.back().second == lines_.size())
            ranges.back().second = i;
        if (Utf::EqualsIgnoringAsciiCase(parsed.name, section))
            ranges.push_back({i, lines_.size()});
    }
    return ranges;
}

std::optional<std::u16string> IniDocument::Find(const std::u16string& section,
                                                const std::u16string& key) const {
    return Values().Find(section, key);
}

IniValues IniDocument::Values() const {
    IniValues values;
    IniValues::Keys* keys = nullptr; // of the section being read; none before the first
    for (const Line& line : lines_) {
        const Parsed parsed = Parse(line);
        if (parsed.kind == Kind::Section) {
            const auto [section, first] = values.sections_.try_emplace(Folded(parsed.name));
            // A later section of the same name is never read.
            keys = first ? &section->second : nullptr;
        } else if (parsed.kind == Kind::Key && keys) {
            keys->try_emplace(Folded(parsed.name), WithoutQuotes(parsed.value));
        }
    }
    return values;
}

std::optional<std::u16string> IniValues::Find(const std::u16string& section,
                                              const std::u16string& key) const {
    const auto keys = sections_.find(Folded(section));
    if (keys == sections_.end())
        return std::nullopt;
    const auto value = keys->second.find(Folded(key));
    if (value == keys->second.end())
        return std::nullopt;
    return value->second;
}

IniDocument::Line IniDocument::MakeLine(const std::u16string& text) const {
    return {CodePage::Encode(text, codePage_, CodePage::Unencodable::Error), text, lineBreak_};
}

bool IniDocument::Set(const std::u16string& section, const std::u16string& key,
                      const std::u16string& value) {
    const auto ranges = SectionRanges(section);
    if (ranges.empty()) {
        if (!lines_.empty() && !Trim(lines_.back().text.value_or(u"x")).empty())
            lines_.push_back({"", u"", lineBreak_});
        lines_.push_back(MakeLine(u"[" + section + u"]"));
        lines_.push_back(MakeLine(key + u"=" + value));
        return true;
    }
    const auto [header, end] = ranges.front();
    size_t lastFilled = header;
    for (size_t i = header + 1; i < end; ++i) {
        const Parsed parsed = Parse(lines_[i]);
        if (parsed.kind == Kind::Key && Utf::EqualsIgnoringAsciiCase(parsed.name, key)) {
            if (parsed.value == value)
                return false;
            // The file's own spelling of the key stays, and the line's ending.
            Line changed = MakeLine(parsed.name + u"=" + value);
            changed.ending = lines_[i].ending;
            lines_[i] = std::move(changed);
            return true;
        }
        if (!Trim(lines_[i].text.value_or(u"x")).empty())
            lastFilled = i;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1),
                  MakeLine(key + u"=" + value));
    return true;
}

bool IniDocument::RemoveKey(const std::u16string& section, const std::u16string& key) {
    bool changed = false;
    const auto ranges = SectionRanges(section);
    // From the end, so the ranges before stay valid.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        for (size_t i = range->second; i-- > range->first + 1;) {
            const Parsed parsed = Parse(lines_[i]);
            if (parsed.kind == Kind::Key && Utf::EqualsIgnoringAsciiCase(parsed.name, key)) {
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    return changed;
}

bool IniDocument::RemoveSection(const std::u16string& section) {
    const auto ranges = SectionRanges(section);
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
    return !ranges.empty();
}

std::string IniDocument::Bytes() const {
    std::string bytes = signature_;
    for (size_t i = 0; i < lines_.size(); ++i) {
        bytes += lines_[i].bytes;
        if (!lines_[i].ending.empty())
            bytes += lines_[i].ending;
        else if (i + 1 < lines_.size())
            bytes += lineBreak_;
    }
    return bytes;
}
