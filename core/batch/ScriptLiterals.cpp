#include "core/batch/ScriptLiterals.h"

#include "engine/HtmlText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ScriptLiterals {
namespace {

using HtmlText::IsBlank;

std::u16string Lowered(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of the type attribute of the tag text (after its name), or
// nothing when it has none.
std::optional<std::u16string> TypeAttribute(std::u16string_view tag) {
    std::size_t pos = 0;
    const auto skip = [&](auto is) {
        while (pos < tag.size() && is(tag[pos]))
            ++pos;
    };
    const auto nameChar = [](char16_t c) {
        return !IsBlank(c) && c != u'=' && c != u'>' && c != u'/';
    };
    while (pos < tag.size() && tag[pos] != u'>') {
        skip([](char16_t c) { return IsBlank(c) || c == u'/'; });
        const std::size_t nameStart = pos;
        skip(nameChar);
        const std::u16string name = Lowered(tag.substr(nameStart, pos - nameStart));
        skip(IsBlank);
        std::u16string_view value;
        if (pos < tag.size() && tag[pos] == u'=') {
            ++pos;
            skip(IsBlank);
            if (pos < tag.size() && (tag[pos] == u'"' || tag[pos] == u'\'')) {
                const std::size_t close = tag.find(tag[pos], pos + 1);
                const std::size_t end = close == tag.npos ? tag.size() : close;
                value = tag.substr(pos + 1, end - pos - 1);
                pos = std::min(end + 1, tag.size());
            } else {
                const std::size_t valueStart = pos;
                skip([](char16_t c) { return !IsBlank(c) && c != u'>'; });
                value = tag.substr(valueStart, pos - valueStart);
            }
        }
        if (name == u"type")
            return std::u16string(value);
        if (name.empty() && pos < tag.size() && tag[pos] != u'>')
            ++pos;
    }
    return std::nullopt;
}

bool IsScriptType(const std::optional<std::u16string>& type) {
    if (!type)
        return true;
    static constexpr std::array<std::u16string_view, 10> types = {u"",
                                                                  u"module",
                                                                  u"text/javascript",
                                                                  u"application/javascript",
                                                                  u"application/ecmascript",
                                                                  u"text/ecmascript",
                                                                  u"application/x-javascript",
                                                                  u"application/json",
                                                                  u"application/ld+json",
                                                                  u"importmap"};
    const std::u16string lower = Lowered(Trimmed(*type));
    return std::find(types.begin(), types.end(), lower) != types.end();
}

bool IsLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

bool IsWordChar(char16_t c) {
    return HtmlText::IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c >= 0x80;
}

// Walks a script and tells apart code, literals and comments.
class Lexer {
public:
    explicit Lexer(std::u16string_view script) : s_(script) {}

    std::vector<Span> Run() {
        while (pos_ < s_.size() && !lost_)
            Step();
        return spans_;
    }

private:
    void Step() {
        const char16_t c = s_[pos_];
        if (c == u'"' || c == u'\'')
            return Quoted(c);
        if (c == u'`') {
            // A tagged template may read its text raw, escapes and all.
            return Template(pos_, last_ == u'a' && !IsKeyword(lastWord_));
        }
        if (c == u'/' && Next(1) == u'/')
            return LineComment();
        if (c == u'/' && Next(1) == u'*')
            return BlockComment();
        if (c == u'<' && s_.substr(pos_, 4) == u"<!--")
            return LineComment();
        if (c == u'/')
            return Slash();
        if (c == u'{' && !braces_.empty())
            ++braces_.back().open;
        if (c == u'}' && !braces_.empty() && braces_.back().open-- == 0) {
            const bool tagged = braces_.back().tagged;
            braces_.pop_back();
            return Template(pos_, tagged);
        }
        if (IsWordChar(c)) {
            const std::size_t start = pos_;
            while (pos_ < s_.size() && IsWordChar(s_[pos_]))
                ++pos_;
            lastWord_ = s_.substr(start, pos_ - start);
            last_ = u'a';
            return;
        }
        if (!IsBlank(c) && !IsLineEnd(c)) {
            last_ = c;
            lastWord_ = {};
        }
        ++pos_;
    }

    char16_t Next(std::size_t ahead) const {
        return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : u'\0';
    }

    void Quoted(char16_t quote) {
        const std::size_t start = pos_++;
        for (; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == u'\\') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == quote)
                return Literal(start, ++pos_);
            if (IsLineEnd(s_[pos_]))
                break;
        }
        lost_ = true;
    }

    // A template from its opening "`" or the "}" that ends a substitution.
    void Template(std::size_t start, bool tagged) {
        for (pos_ = start + 1; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == u'\\') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == u'`') {
                ++pos_;
                if (!tagged)
                    Literal(start, pos_);
                return;
            }
            if (s_[pos_] == u'$' && Next(1) == u'{') {
                if (!tagged)
                    Literal(start, pos_);
                pos_ += 2;
                braces_.push_back({0, tagged});
                last_ = u'{';
                return;
            }
        }
        lost_ = true;
    }

    void Literal(std::size_t start, std::size_t end) {
        spans_.push_back({start, end});
        last_ = u'a';
        lastWord_ = {};
    }

    void LineComment() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && !IsLineEnd(s_[pos_]))
            ++pos_;
        spans_.push_back({start, pos_});
    }

    void BlockComment() {
        const std::size_t start = pos_;
        const std::size_t close = s_.find(u"*/", pos_ + 2);
        if (close == s_.npos) {
            lost_ = true;
            return;
        }
        pos_ = close + 2;
        spans_.push_back({start, pos_});
    }

    // A division after what ends an expression, else a regular expression.
    void Slash() {
        const bool division =
            (last_ == u'a' && !IsKeyword(lastWord_)) || last_ == u')' || last_ == u']';
        ++pos_;
        if (division) {
            last_ = u'/';
            return;
        }
        bool inClass = false;
        for (; pos_ < s_.size(); ++pos_) {
            const char16_t c = s_[pos_];
            if (c == u'\\') {
                ++pos_;
            } else if (IsLineEnd(c)) {
                lost_ = true;
                return;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                ++pos_;
                break;
            }
        }
        while (pos_ < s_.size() && IsWordChar(s_[pos_]))
            ++pos_;
        last_ = u'a';
        lastWord_ = {};
    }

    // The words after which a "/" starts a regular expression and a "`" an
    // untagged template.
    static bool IsKeyword(std::u16string_view word) {
        static constexpr std::array<std::u16string_view, 14> words = {
            u"return", u"typeof", u"case", u"do",    u"else",  u"in",    u"instanceof",
            u"new",    u"delete", u"void", u"throw", u"yield", u"await", u"of"};
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    std::u16string_view s_;
    std::size_t pos_ = 0;
    std::vector<Span> spans_;
    // The open substitutions of templates: the braces opened inside each,
    // and whether its template is tagged.
    struct Substitution {
        int open = 0;
        bool tagged = false;
    };
    std::vector<Substitution> braces_;
    // What the last token was: 'a' for a word, a number or a literal, else
    // its character; and the word itself.
    char16_t last_ = u'\0';
    std::u16string_view lastWord_;
    bool lost_ = false;
};

// The type attribute of the script element whose content starts at
// rawStart; nothing when the raw text is no script's.
std::optional<std::optional<std::u16string>> ScriptTypeAt(std::u16string_view page,
                                                          std::size_t rawStart) {
    if (rawStart == 0 || rawStart > page.size() || page[rawStart - 1] != u'>')
        return std::nullopt;
    // The start tag is the last one before the raw text.
    for (std::size_t lt = page.rfind(u'<', rawStart - 1); lt != page.npos;
         lt = lt == 0 ? page.npos : page.rfind(u'<', lt - 1)) {
        const std::u16string_view tag = page.substr(lt, rawStart - lt);
        if (HtmlText::StartsWithIgnoringCase(tag, u"<script") && tag.size() > 7 &&
            (IsBlank(tag[7]) || tag[7] == u'/' || tag[7] == u'>'))
            return TypeAttribute(tag.substr(7));
        if (tag.size() > 1 && HtmlText::IsAsciiLetter(tag[1]))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool IsScriptContent(std::u16string_view page, std::size_t rawStart) {
    const auto type = ScriptTypeAt(page, rawStart);
    return type && IsScriptType(*type);
}

bool IsJsonContent(std::u16string_view page, std::size_t rawStart) {
    const auto type = ScriptTypeAt(page, rawStart);
    return type && *type &&
           (Lowered(Trimmed(**type)) == u"application/json" ||
            Lowered(Trimmed(**type)) == u"application/ld+json");
}

std::vector<Span> LiteralSpans(std::u16string_view script) {
    return Lexer(script).Run();
}

bool Holds(const std::vector<Span>& spans, std::size_t start, std::size_t end) {
    const auto after =
        std::upper_bound(spans.begin(), spans.end(), start,
                         [](std::size_t at, const Span& span) { return at < span.start; });
    return after != spans.begin() && std::prev(after)->start <= start &&
           std::prev(after)->end >= end;
}

std::u16string WithoutAtSign(std::u16string_view text) {
    std::u16string escaped;
    for (char16_t c : text) {
        if (c == u'@')
            escaped += u"\\u0040";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace ScriptLiterals
