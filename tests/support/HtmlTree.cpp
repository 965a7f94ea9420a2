#include "tests/support/HtmlTree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <gumbo.h>
#include <memory>
#include <utility>
#include <vector>

namespace HtmlTree {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void AppendQuoted(std::string_view text, std::string& out) {
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The element's name as the DOM holds it: lower case, with the SVG names
// that keep capitals (foreignObject, clipPath) in their own case.
std::string ElementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN && element.tag_namespace == GUMBO_NAMESPACE_HTML)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    if (original.data == nullptr || original.length == 0)
        return gumbo_normalized_tagname(element.tag);
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG)
        if (const char* svgName = gumbo_normalize_svg_tagname(&original))
            return svgName;
    return Lower(std::string_view(original.data, original.length));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The scheme of a URL, its ":" included; empty when it has none.
std::string_view SchemeOf(std::string_view url) {
    std::size_t start = 0;
    while (start < url.size() && static_cast<unsigned char>(url[start]) <= ' ')
        ++start;
    std::size_t end = start;
    if (end < url.size() && std::isalpha(static_cast<unsigned char>(url[end])))
        while (end < url.size() && IsSchemeChar(url[end]))
            ++end;
    if (end > start && end < url.size() && url[end] == ':')
        return url.substr(0, end + 1);
    return {};
}

// The attributes whose values are URLs.
bool IsUrlValued(const GumboAttribute& attribute) {
    static constexpr std::string_view names[] = {
        "action", "background", "cite",     "codebase", "data",   "formaction", "href",
        "icon",   "longdesc",   "manifest", "ping",     "poster", "src",        "usemap"};
    const std::string_view name = attribute.name;
    if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK)
        return name == "href";
    return attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_NONE &&
           std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A mailto: target with the percent escapes of its address (up to its "?")
// decoded, as a mail program reads it; any other URL exactly as it stands.
std::string MailAddressDecoded(std::string_view url) {
    const std::string_view scheme = SchemeOf(url);
    const std::string lower = Lower(scheme);
    if (!lower.ends_with("mailto:") ||
        (scheme.size() > 7 && static_cast<unsigned char>(scheme[scheme.size() - 8]) > ' '))
        return std::string(url);
    std::string read(scheme);
    std::size_t i = scheme.size();
    for (; i < url.size() && url[i] != '?'; ++i) {
        if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 &&
            HexValue(url[i + 2]) >= 0) {
            read += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
        } else {
            read += url[i];
        }
    }
    read += url.substr(i);
    return read;
}

// The numeric references of ASCII characters read, as the engine writes them
// where no browser decodes them: comments and doctypes, which no page shows.
std::string NumericReferencesRead(std::string_view text) {
    std::string read;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t semicolon = text.find(';', i);
        if (text.substr(i, 2) == "&#" && semicolon != std::string_view::npos && semicolon < i + 8) {
            const bool hex = i + 2 < text.size() && (text[i + 2] | 0x20) == 'x';
            int code = 0;
            std::size_t digit = i + (hex ? 3 : 2);
            for (; digit < semicolon && HexValue(text[digit]) >= 0 &&
                   (hex || HexValue(text[digit]) < 10);
                 ++digit)
                code = code * (hex ? 16 : 10) + HexValue(text[digit]);
            if (digit == semicolon && digit > i + (hex ? 3 : 2) && code > 0 && code < 0x80) {
                read += static_cast<char>(code);
                i = semicolon;
                continue;
            }
        }
        read += text[i];
    }
    return read;
}

std::string AttributeLine(const GumboAttribute& attribute, Reading reading) {
    std::string line;
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        line = "xlink ";
        break;
    case GUMBO_ATTR_NAMESPACE_XML:
        line = "xml ";
        break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        line = "xmlns ";
        break;
    case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    line += attribute.name;
    line += '=';
    const bool mailto = reading == Reading::AsShown && IsUrlValued(attribute);
    AppendQuoted(mailto ? MailAddressDecoded(attribute.value) : std::string(attribute.value), line);
    return line;
}

bool IsText(const GumboNode& node) {
    return node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
           node.type == GUMBO_NODE_CDATA;
}

class Writer {
public:
    explicit Writer(Reading reading) : reading_(reading) {}
    std::string Take() { return std::move(out_); }

    void Children(const GumboVector& children, int depth) {
        std::string text;
        bool inText = false;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto& child = *static_cast<const GumboNode*>(children.data[i]);
            if (IsText(child)) {
                text += child.v.text.text;
                inText = true;
                continue;
            }
            if (inText)
                TextLine(text, depth);
            text.clear();
            inText = false;
            Node(child, depth);
        }
        if (inText)
            TextLine(text, depth);
    }

    void Doctype(const GumboDocument& document) {
        if (!document.has_doctype)
            return;
        out_ += "<!DOCTYPE ";
        out_ += Shown(document.name);
        if (*document.public_identifier || *document.system_identifier) {
            out_ += ' ';
            AppendQuoted(Shown(document.public_identifier), out_);
            out_ += ' ';
            AppendQuoted(Shown(document.system_identifier), out_);
        }
        out_ += ">\n";
    }

private:
    // The text of a comment or a doctype as the reading asks.
    std::string Shown(const char* text) const {
        return reading_ == Reading::AsShown ? NumericReferencesRead(text) : std::string(text);
    }

    void Indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }

    void TextLine(std::string_view text, int depth) {
        Indent(depth);
        AppendQuoted(text, out_);
        out_ += '\n';
    }

    void Node(const GumboNode& node, int depth) {
        if (node.type == GUMBO_NODE_COMMENT) {
            Indent(depth);
            out_ += "<!-- ";
            AppendQuoted(Shown(node.v.text.text), out_);
            out_ += " -->\n";
            return;
        }
        if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
            Element(node.v.element, node.type == GUMBO_NODE_TEMPLATE, depth);
    }

    void Element(const GumboElement& element, bool isTemplate, int depth) {
        Indent(depth);
        out_ += '<';
        if (element.tag_namespace == GUMBO_NAMESPACE_SVG)
            out_ += "svg ";
        else if (element.tag_namespace == GUMBO_NAMESPACE_MATHML)
            out_ += "math ";
        out_ += ElementName(element);
        out_ += ">\n";
        std::vector<std::string> attributes;
        for (unsigned i = 0; i < element.attributes.length; ++i)
            attributes.push_back(AttributeLine(
                *static_cast<const GumboAttribute*>(element.attributes.data[i]), reading_));
        std::sort(attributes.begin(), attributes.end());
        for (const std::string& attribute : attributes) {
            Indent(depth + 1);
            out_ += attribute;
            out_ += '\n';
        }
        if (isTemplate) {
            // The parser puts a template's children where the DOM has its content.
            Indent(depth + 1);
            out_ += "content\n";
            Children(element.children, depth + 2);
        } else {
            Children(element.children, depth + 1);
        }
    }

    Reading reading_;
    std::string out_;
};

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(c, out);
        }
    }
    return out;
}

std::string Dump(std::string_view utf8Page, Reading reading) {
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8Page.data(), utf8Page.size()),
        [](GumboOutput* parsed) { gumbo_destroy_output(&kGumboDefaultOptions, parsed); });
    Writer writer(reading);
    const GumboDocument& document = output->document->v.document;
    writer.Doctype(document);
    writer.Children(document.children, 0);
    return writer.Take();
}

std::string Dump(std::u16string_view page, Reading reading) {
    return Dump(ToUtf8(page), reading);
}

} // namespace HtmlTree
