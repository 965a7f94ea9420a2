#pragma once

#include <string>

// The mail link of the mail tag wizard: an anchor element whose target is
// "mailto:" and the address (with optional header fields), passed through the
// encoding engine in one of its five page forms, or given hidden decoys.
namespace MailTagBuilder {

// What the link shows: the address, a text without markup, or a text whose
// tags stay tags.
enum class Style { Address = 0, PlainText = 1, HtmlText = 2 };

struct Request {
    std::u16string address; // as typed: neither trimmed nor changed in case
    Style style = Style::Address;
    std::u16string text; // the link text of the two text styles, CR LF breaks
    int format = 2;      // the EncodeType: 0 to 4, or 6 and 7 with hidden decoys
    bool ocr = false;    // the look-alike step first
    // Header fields of the link target; an empty one adds nothing.
    std::u16string subject;
    std::u16string cc;
    std::u16string body;
};

// The link target after "mailto:": the address, then "?" and the non-empty
// fields subject, cc and body as "name=value" joined by "&", each value
// percent-encoded.
std::u16string Target(const Request& request);

// A header field value percent-encoded for a mailto: target: UTF-8, every
// byte outside the unreserved characters (letters, digits, "-", ".", "_",
// "~") as "%XX" with capital hex digits; a line break (CR LF, CR or LF) as
// "%0D%0A".
std::u16string EncodeFieldValue(const std::u16string& value);

// The converted tag, ready to paste into a page.
std::u16string Build(const Request& request);

} // namespace MailTagBuilder
