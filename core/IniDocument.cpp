#include "core/IniDocument.h"

#include "core/CodePage.h"
#include "core/FileError.h"
#include "core/TextFile.h"

namespace {

constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";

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

std::u16string WithoutQuotes(const std::u16string& value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        return value.substr(1, value.size() - 2);
    return value;
}

char16_t FoldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

std::optional<std::u16string> DecodeLine(std::string_view bytes, const std::string& codePage) {
    try {
        return CodePage::Decode(bytes, codePage);
    } catch (const CodePage::Error&) {
        return std::nullopt;
    }
}

} // namespace

IniDocument::IniDocument(std::string_view bytes, const std::string& codePage)
    : codePage_(codePage) {
    if (bytes.empty())
        return;
    endsWithLineBreak_ = bytes.back() == '\n';
    if (endsWithLineBreak_)
        bytes.remove_suffix(1);
    const size_t firstBreak = bytes.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r')
        lineBreak_ = "\r\n";
    bool first = true;
    for (std::string_view rest = bytes;;) {
        const size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        // An editor's UTF-8 signature is not part of the first line's text.
        std::string_view text = raw;
        if (first && text.starts_with(Utf8Signature))
            text.remove_prefix(Utf8Signature.size());
        lines_.push_back({std::string(raw), DecodeLine(text, codePage_)});
        first = false;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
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
        if (SameName(parsed.name, section))
            ranges.push_back({i, lines_.size()});
    }
    return ranges;
}

std::optional<std::u16string> IniDocument::Find(const std::u16string& section,
                                                const std::u16string& key) const {
    const auto ranges = SectionRanges(section);
    if (ranges.empty())
        return std::nullopt;
    for (size_t i = ranges.front().first + 1; i < ranges.front().second; ++i) {
        const Parsed parsed = Parse(lines_[i]);
        if (parsed.kind == Kind::Key && SameName(parsed.name, key))
            return WithoutQuotes(parsed.value);
    }
    return std::nullopt;
}

IniDocument::Line IniDocument::MakeLine(const std::u16string& text) const {
    return {CodePage::Encode(text, codePage_, CodePage::Unencodable::Error), text};
}

bool IniDocument::Set(const std::u16string& section, const std::u16string& key,
                      const std::u16string& value) {
    const auto ranges = SectionRanges(section);
    endsWithLineBreak_ = true;
    if (ranges.empty()) {
        if (!lines_.empty() && !Trim(lines_.back().text.value_or(u"x")).empty())
            lines_.push_back({"", u""});
        lines_.push_back(MakeLine(u"[" + section + u"]"));
        lines_.push_back(MakeLine(key + u"=" + value));
        return true;
    }
    const auto [header, end] = ranges.front();
    size_t lastFilled = header;
    for (size_t i = header + 1; i < end; ++i) {
        const Parsed parsed = Parse(lines_[i]);
        if (parsed.kind == Kind::Key && SameName(parsed.name, key)) {
            if (parsed.value == value)
                return false;
            // The file's own spelling of the key stays.
            lines_[i] = MakeLine(parsed.name + u"=" + value);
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
            if (parsed.kind == Kind::Key && SameName(parsed.name, key)) {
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
    std::string bytes;
    for (size_t i = 0; i < lines_.size(); ++i) {
        bytes += lines_[i].bytes;
        if (i + 1 < lines_.size() || endsWithLineBreak_)
            bytes += lineBreak_;
    }
    return bytes;
}
