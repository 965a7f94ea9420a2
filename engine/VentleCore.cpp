#include "engine/VentleCore.h"

#include "engine/CharRef.h"
#include "engine/HtmlText.h"
#include "engine/OutputBuffer.h"
#include "engine/Random.h"
#include "engine/ScriptOutput.h"

#include <algorithm>
#include <array>
#include <cstdint>

using HtmlText::StartsWith;
// The sv literals carry their length, which is otherwise counted at run time.
using namespace std::string_view_literals;

namespace {

// How many of the following characters belong to a URL scheme prefix or a
// path separator, which never take the percent form.
int PrefixCountdown(std::u16string_view rest, bool mailtoOnly, int countdown) {
    switch (rest[0]) {
    case u'm':
        return StartsWith(rest, u"mailto:"sv) ? 7 : countdown;
    case u'h':
        if (mailtoOnly)
            return countdown;
        if (StartsWith(rest, u"http://"sv))
            return 7;
        return StartsWith(rest, u"https://"sv) ? 8 : countdown;
    case u'f':
        return !mailtoOnly && StartsWith(rest, u"ftp://"sv) ? 6 : countdown;
    case u'/':
        return mailtoOnly ? countdown : 1;
    }
    return countdown;
}

bool EndsWithHrefEquals(const OutputBuffer& pass) {
    return pass.WrittenSize() >= 6 && HtmlText::StartsWithIgnoringCase(pass.Tail(5), u"href="sv);
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// What the scan has to look at for a character beyond converting or copying
// it; most characters are neither, and take the short way through the scan.
// Percentable marks the characters that keep their meaning in a URL when
// percent-escaped.
constexpr std::uint8_t Plain = 0, PrefixStart = 1, Special = 2, Percentable = 4;

constexpr std::array<std::uint8_t, 128> asciiKinds = [] {
    std::array<std::uint8_t, 128> kinds{};
    for (char16_t c : std::u16string_view(u"mhf/"))
        kinds[c] |= PrefixStart;
    // CR LF, the quotes, markup, "@", "#", references and percent escapes.
    for (char16_t c : std::u16string_view(u"\r\"'<>@#&%"))
        kinds[c] |= Special;
    for (char16_t c = 0; c < 128; ++c)
        if (HtmlText::IsAsciiLetter(c) || (c >= u'0' && c <= u'9'))
            kinds[c] |= Percentable;
    for (char16_t c : std::u16string_view(u"-._~@"))
        kinds[c] |= Percentable;
    return kinds;
}();

std::uint8_t KindOf(char16_t c) {
    return c < asciiKinds.size() ? asciiKinds[c] : Plain;
}

bool MayTakePercentForm(char16_t c) {
    return KindOf(c) & Percentable;
}

// "<" and "&" written unchanged would start markup or a reference.
bool StartsMarkup(char16_t c) {
    return c == u'<' || c == u'&';
}

} // namespace

VentleCore::VentleCore(const TwoByteRule& twoByte) : mTwoByteRule(&twoByte) {
    InitializeProperty();
}

void VentleCore::InitializeProperty() {
    mOnlyConvertHTMLTagElements = false;
    mNotConvertHTMLTag = false;
    mConvertTwoByte = true;
    mConvertINQuotes = false;
    mInsertBRTag = false;
    HrefArmed = false;
    AfterFragment = false;
    Random::SeedFromClock();
}

std::u16string VentleCore::ConvertStrings(const std::u16string& text,
                                          const std::u16string& NoScriptStr) {
    if (!mConvertTwoByte)
        mByteWidths.Refresh(*mTwoByteRule);
    std::u16string converted;
    ReserveLarge(converted, text.size() * 5 + 16);
    if (!IsScriptForm()) {
        ScanInto(text, Pass::Main, converted);
        return converted;
    }
    // The script strings are delimited by double quotes.
    std::u16string quoted;
    ReserveLarge(quoted, text.size());
    quoted = text;
    std::replace(quoted.begin(), quoted.end(), u'"', u'\'');
    ScanInto(quoted, Pass::Main, converted);

    std::u16string out;
    ReserveLarge(out, converted.size() + converted.size() / 8 + 64 + NoScriptStr.size() * 5);
    ScriptOutput::AppendScript(converted, out);
    if (!NoScriptStr.empty()) {
        out += u"\r\n<noscript>\r\n";
        ScanInto(NoScriptStr, Pass::NoScript, out);
        out += u"\r\n</noscript>";
    }
    return out;
}

void VentleCore::ConvertStrings(std::u16string_view text, const std::u16string& NoScriptStr,
                                const Sink& sink) {
    if (IsScriptForm()) {
        // The script is laid out from the whole converted text.
        sink(ConvertStrings(std::u16string(text), NoScriptStr));
        return;
    }
    if (!mConvertTwoByte)
        mByteWidths.Refresh(*mTwoByteRule);
    OutputBuffer buffer(sink);
    ScanText(text, Pass::Main, buffer);
}

void VentleCore::ScanInto(std::u16string_view text, Pass pass, std::u16string& out) {
    OutputBuffer buffer(out);
    ScanText(text, pass, buffer);
}

void VentleCore::ScanText(std::u16string_view text, Pass pass, OutputBuffer& out) {
    int countdown = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (KindOf(text[pos]) & Special) {
            pos += ScanSpecial(text.substr(pos), pass, countdown, out);
            if (countdown > 0)
                --countdown;
        } else {
            pos = ScanRun(text, pos, pass, countdown, out);
        }
    }
}

// A character that may start a line break, a quote, markup, a reference or a
// percent escape; returns how many characters it took.
std::size_t VentleCore::ScanSpecial(std::u16string_view rest, Pass pass, int& countdown,
                                    OutputBuffer& out) {
    // A digit of an escape already in a link target written in the percent
    // form would turn "%20" into "%" "%32" "0": the escape would be lost.
    if (InHrefValue && HtmlText::StartsWithPercentEscape(rest))
        countdown = std::max(countdown, 3);
    if (pass == Pass::Main && !HrefArmed && Arms(rest[0]) && EndsWithHrefEquals(out))
        HrefArmed = true;
    return ScanChar(rest, countdown > 0, out);
}

// The characters from pos up to the next special one: what ScanChar does with
// each of them, skipping the tests only special characters need. No character
// of the run changes the state that decides whether it is copied, so that is
// read once for the run. Returns where the run ends.
std::size_t VentleCore::ScanRun(std::u16string_view text, std::size_t pos, Pass pass,
                                int& countdown, OutputBuffer& out) {
    // Only "</" can end a script or style element.
    const bool rawText = mInRawText && TracksMarkup();
    const bool copied = rawText || (!InHrefValue && (mOnlyConvertHTMLTagElements || TagDepth > 0));
    std::size_t end;
    if (copied)
        end = CopyRun(text, pos, out);
    else if (NumericIsDecimal())
        end = EncodeDecimalRun(text, pos, out);
    else if (mUseHexCode == 1 && OrdinaryForms().drawn)
        end = EncodeMixedLinkRun(text, pos, pass, countdown, out);
    else
        end = EncodeRun(text, pos, pass, countdown, out);
    // An href value taken by the arming keeps its own quote handling.
    if (copied && !rawText && TagDepth > 0 && !HrefArmed)
        FollowCopiedMarkup(text.substr(pos, end - pos));
    // The prefix countdown covers only the characters of a scheme prefix, a
    // "/" or the digits of a percent escape, none of them special; a run ends
    // before a special character or at the end of the text, so no countdown is
    // left.
    countdown = 0;
    return end;
}

// Copies the characters from pos up to the next special one in one piece,
// without looking at them one by one; returns where they end.
std::size_t VentleCore::CopyRun(std::u16string_view text, std::size_t pos, OutputBuffer& out) {
    std::size_t end = pos;
    while (end < text.size() && !(KindOf(text[end]) & Special))
        ++end;
    out.Put(text.substr(pos, end - pos));
    return end;
}

// The form of each character of a run before its numeric reference is
// chosen, as EncodeWith gives it: drawn among all three for the mixed forms
// (no character of a run starts markup), else always the same.
VentleCore::RunForms VentleCore::OrdinaryForms() const {
    using CharRef::Form;
    const bool drawn = mEncodeType == 2 || mEncodeType == 4;
    return {drawn, mEncodeType == 3   ? Form::Kept
                   : mEncodeType == 0 ? Form::Decimal
                                      : Form::NamedElseDecimal};
}

CharRef::Form VentleCore::RunForms::Next(Random::Session& draws) const {
    return drawn ? static_cast<CharRef::Form>(draws.BelowThree()) : fixed;
}

// A run whose numeric references are all decimal: every character takes one of
// three ready forms, chosen without a branch on the draw, which no predictor
// could guess.
std::size_t VentleCore::EncodeDecimalRun(std::u16string_view text, std::size_t pos,
                                         OutputBuffer& buffer) {
    const RunForms forms = OrdinaryForms();
    Random::Session draws;
    OutputRun out(buffer);
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos];
        if (KindOf(c) & Special)
            break;
        if (IsTwoByte(c))
            out.Put(c);
        else
            PutForm(forms.Next(draws), c, out);
    }
    return pos;
}

// The characters from pos up to the next special one, with the prefix
// countdown followed through them: a two-byte character is kept, any other
// goes to encode(c, kind, countdown). Returns where the run ends.
template <typename Output, typename Encode>
std::size_t VentleCore::CountedRun(std::u16string_view text, std::size_t pos, Pass pass,
                                   int countdown, Output& out, Encode encode) {
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos];
        const std::uint8_t kind = KindOf(c);
        if (kind & Special)
            break;
        if (kind & PrefixStart)
            countdown = PrefixCountdown(text.substr(pos), pass == Pass::NoScript, countdown);
        if (IsTwoByte(c))
            out.Put(c);
        else
            encode(c, kind, countdown);
        if (countdown > 0)
            --countdown;
    }
    return pos;
}

// A run inside a link target in a mixed form, whose numeric references take
// the decimal or the percent form at random. One draw of six makes both
// choices that EncodeWith and NumericRef make with two: its half is the form,
// its lowest bit the percent form where that keeps the link's meaning. Each
// of them is computed, not branched on, as no predictor could guess a draw.
std::size_t VentleCore::EncodeMixedLinkRun(std::u16string_view text, std::size_t pos, Pass pass,
                                           int countdown, OutputBuffer& buffer) {
    using CharRef::Form;
    const bool afterFragment = AfterFragment;
    Random::Session draws;
    OutputRun out(buffer);
    return CountedRun(
        text, pos, pass, countdown, out, [&](char16_t c, std::uint8_t kind, int prefixLeft) {
            const int draw = draws.BelowSix();
            const Form drawn = static_cast<Form>(draw >> 1);
            const bool numeric = (drawn == Form::Decimal) |
                                 ((drawn == Form::NamedElseDecimal) & !CharRef::HasName(c));
            // ("@", which always takes the percent form, is special: never in a run.)
            const bool percent = (draw & 1) == 1;
            const bool mayTake = ((kind & Percentable) != 0) & (prefixLeft == 0) & !afterFragment;
            const int numericForm = static_cast<int>(Form::Decimal) +
                                    2 * static_cast<int>(percent & mayTake); // or Percent
            // numeric ? numericForm : drawn, as a mask, which the compiler would
            // otherwise turn into a branch.
            const int mask = -static_cast<int>(numeric);
            PutForm(static_cast<Form>((static_cast<int>(drawn) & ~mask) | (numericForm & mask)), c,
                    out);
        });
}

void VentleCore::PutForm(CharRef::Form form, char16_t c, OutputRun& out) {
    out.Put([form](char16_t code, char16_t* dst) { return CharRef::WriteForm(form, code, dst); },
            c);
}

// Any other run where a reference may take the percent form or a drawn
// numeric form: the prefix countdown and the fragment decide for each
// character.
std::size_t VentleCore::EncodeRun(std::u16string_view text, std::size_t pos, Pass pass,
                                  int countdown, OutputBuffer& out) {
    const bool afterFragment = InHrefValue && AfterFragment;
    return CountedRun(text, pos, pass, countdown, out,
                      [&](char16_t c, std::uint8_t, int prefixLeft) {
                          EncodeChar(c, mEncodeType, prefixLeft > 0 || afterFragment, out);
                      });
}

// What FollowMarkup makes of a copied run inside markup: inside a quoted
// attribute value only the closing quote, which is special, ends it; a
// declaration has no state; in a comment only its last dashes count.
void VentleCore::FollowCopiedMarkup(std::u16string_view run) {
    if (mMarkup == Markup::Comment)
        FollowCommentDashes(run);
    else if (mMarkup == Markup::Tag && mAttribute != Attribute::Quoted)
        for (char16_t c : run)
            FollowAttribute(c);
}

// What FollowMarkup makes of the dashes of a comment, over a whole run.
void VentleCore::FollowCommentDashes(std::u16string_view run) {
    const std::size_t other = run.find_last_not_of(u'-');
    const std::size_t dashes =
        other == std::u16string_view::npos ? mCommentDashes + run.size() : run.size() - other - 1;
    mCommentDashes = static_cast<int>(std::min<std::size_t>(dashes, 2));
}

// Whether the quote c may open an href value (the output before it must still
// end with href=).
bool VentleCore::Arms(char16_t c) const {
    bool quote;
    if (IsScriptForm())
        quote = c == u'\'' && mConvertINQuotes;
    else if (mOnlyConvertHTMLTagElements)
        quote = c == u'"' && TagDepth > 0;
    else
        quote = c == u'"' && mConvertINQuotes;
    // While markup is tracked, only an attribute value of a tag is a link target.
    if (!quote || !TracksMarkup())
        return quote;
    return TagDepth > 0 && mMarkup == Markup::Tag && mAttribute == Attribute::BeforeValue;
}

std::size_t VentleCore::ScanChar(std::u16string_view rest, bool noPercent, OutputBuffer& out) {
    if (InRawText(rest)) {
        out.Put(rest[0]);
        return 1;
    }
    // An href value taken by the arming keeps its own quote handling.
    const bool inTag = TagDepth > 0 && !HrefArmed;
    const std::size_t used = EmitChar(rest, noPercent, out);
    if (inTag && TagDepth > 0)
        for (char16_t c : rest.substr(0, used))
            FollowMarkup(c);
    return used;
}

// The decision for one special character: each has tests of its own, and
// what none of them takes is encoded as an ordinary character.
std::size_t VentleCore::EmitChar(std::u16string_view rest, bool noPercent, OutputBuffer& out) {
    const char16_t c = rest[0];
    switch (c) {
    case u'\r':
        if (StartsWith(rest, u"\r\n"sv)) {
            AppendLineBreak(out);
            return 2;
        }
        break;
    case u'\'':
    case u'"':
        if (HrefArmed && (c == u'"' || IsScriptForm())) {
            ToggleHrefValue();
            out.Put(c);
            return 1;
        }
        break;
    case u'<':
    case u'>':
        if (TracksMarkup() && !InHrefValue && (c == u'<' ? OpenMarkup(rest) : CloseMarkup())) {
            out.Put(c);
            return 1;
        }
        break;
    case u'@':
        if (mOnlyConvertHTMLTagElements && !InHrefValue)
            out.Put(c);
        else
            EncodeChar(c, 1, false, out);
        return 1;
    case u'#':
        if (!InHrefValue && (mOnlyConvertHTMLTagElements || (mNotConvertHTMLTag && TagDepth > 0))) {
            out.Put(c);
        } else {
            EncodeChar(c, mEncodeType, true, out);
            if (HrefArmed)
                AfterFragment = true;
        }
        return 1;
    case u'&':
        // A reference already in the page is copied whole, so it keeps its
        // meaning (encoding its "&" would show the reference as text).
        if (TracksMarkup() && (InHrefValue || TagDepth == 0)) {
            if (const std::size_t length = HtmlText::ReferenceLength(rest, InHrefValue)) {
                out.Put(rest.substr(0, length));
                return length;
            }
        }
        break;
    }
    EncodeOrdinary(c, noPercent, out);
    return 1;
}

void VentleCore::AppendLineBreak(OutputBuffer& out) const {
    // A break tag inside markup would change the tag, not show a line break.
    if (!mInsertBRTag || (TracksMarkup() && TagDepth > 0))
        out.Put(u"\r\n"sv);
    else if (IsScriptForm())
        out.Put(u"<br />"sv);
    else
        out.Put(u"\r\n<br />"sv);
}

void VentleCore::ToggleHrefValue() {
    if (InHrefValue) {
        InHrefValue = HrefArmed = AfterFragment = false;
        mAttribute = Attribute::BeforeName;
    } else {
        InHrefValue = true;
    }
}

bool VentleCore::IsTwoByte(char16_t c) {
    // A reference to half a surrogate pair shows as a replacement character.
    if (IsSurrogate(c))
        return true;
    return mConvertTwoByte ? c >= 0x8000 : mByteWidths.NeedsMoreThanOneByte(c);
}

void VentleCore::EncodeOrdinary(char16_t c, bool noPercent, OutputBuffer& out) {
    if (InHrefValue) {
        if (IsTwoByte(c))
            out.Put(c);
        else
            EncodeChar(c, mEncodeType, noPercent || AfterFragment, out);
        return;
    }
    if (mOnlyConvertHTMLTagElements || TagDepth > 0 || IsTwoByte(c))
        out.Put(c);
    else
        EncodeChar(c, mEncodeType, noPercent, out);
}

void VentleCore::EncodeChar(char16_t c, int encodeType, bool noPercent, OutputBuffer& out) {
    EncodeWith(
        c, encodeType, [&](char16_t code) { NumericRef(code, noPercent, out); }, out);
}

// EncodeChar with the numeric references written by numeric(c): a run whose
// numeric form needs no draws passes the decimal writer, which the compiler
// then puts in place of the call.
template <typename Numeric>
void VentleCore::EncodeWith(char16_t c, int encodeType, Numeric numeric, OutputBuffer& out) {
    if (encodeType == 3) {
        if (StartsMarkup(c))
            out.Put(CharRef::WriteNamed, c);
        else
            out.Put(c);
        return;
    }
    if (encodeType == 0) {
        numeric(c);
        return;
    }
    if (encodeType == 2 || encodeType == 4) {
        switch (Random::BelowThree()) {
        case 0:
            if (!StartsMarkup(c)) {
                out.Put(c);
                return;
            }
            // Unchanged it would be markup: numeric or named instead, half each.
            if (Random::BelowTwo() == 0) {
                numeric(c);
                return;
            }
            break;
        case 1:
            numeric(c);
            return;
        }
    }
    if (out.Put(CharRef::WriteNamed, c) == 0)
        numeric(c);
}

// Whether NumericRef writes the decimal form, without a draw.
bool VentleCore::NumericIsDecimal() const {
    return mUseHexCode != 2 && mUseHexCode != 3 && !(mUseHexCode == 1 && InHrefValue);
}

void VentleCore::NumericRef(char16_t c, bool noPercent, OutputBuffer& out) {
    int form = mUseHexCode == 3 ? Random::BelowThree() : mUseHexCode;
    if (form == 2) {
        out.Put(CharRef::WriteHex, c);
        return;
    }
    if (form == 1 && InHrefValue) {
        bool percent = Random::BelowTwo() == 1;
        if (noPercent)
            percent = false;
        else if (c == u'@')
            percent = true;
        // Escaping anything else would change what the link means.
        if (percent && MayTakePercentForm(c)) {
            out.Put(CharRef::WritePercent, c);
            return;
        }
    }
    out.Put(CharRef::WriteDecimal, c);
}

// "<" opens markup only where a browser starts a tag, a comment or a
// declaration; inside open markup it is part of it.
bool VentleCore::OpenMarkup(std::u16string_view rest) {
    if (TagDepth > 0 || rest.size() < 2)
        return false;
    const char16_t next = rest[1];
    const bool endTag = next == u'/';
    if (HtmlText::IsAsciiLetter(next) ||
        (endTag && rest.size() > 2 && HtmlText::IsAsciiLetter(rest[2])))
        mMarkup = Markup::Tag;
    else if (StartsWith(rest, u"<!--"sv))
        mMarkup = Markup::Comment;
    else if (endTag || next == u'!' || next == u'?')
        mMarkup = Markup::Declaration;
    else
        return false;
    ++TagDepth;
    mAttribute = Attribute::TagName;
    mCommentDashes = 0;
    mRawTextElement = {};
    // Both names start with "s": other tags skip the name tests.
    if (mMarkup == Markup::Tag && (next == u's' || next == u'S')) {
        for (std::u16string_view name : {u"script"sv, u"style"sv})
            if (HtmlText::StartsWithTagName(rest.substr(1), name))
                mRawTextElement = name;
    }
    return true;
}

// ">" closes markup only where a browser ends it: not inside a quoted
// attribute value, and in a comment only as "-->".
bool VentleCore::CloseMarkup() {
    if (TagDepth <= 0)
        return false;
    if (mMarkup == Markup::Tag && mAttribute == Attribute::Quoted)
        return false;
    if (mMarkup == Markup::Comment && mCommentDashes < 2)
        return false;
    --TagDepth;
    mInRawText = TagDepth == 0 && !mRawTextElement.empty();
    return true;
}

void VentleCore::FollowMarkup(char16_t c) {
    if (mMarkup == Markup::Comment)
        mCommentDashes = c == u'-' ? std::min(mCommentDashes + 1, 2) : 0;
    else if (mMarkup == Markup::Tag)
        FollowAttribute(c);
}

// The tag states of an HTML tokenizer, as far as they decide where a quoted
// attribute value starts and ends.
void VentleCore::FollowAttribute(char16_t c) {
    const bool blank = HtmlText::IsBlank(c);
    switch (mAttribute) {
    case Attribute::TagName:
        if (blank || c == u'/')
            mAttribute = Attribute::BeforeName;
        break;
    case Attribute::BeforeName:
        if (!blank && c != u'/')
            mAttribute = Attribute::Name;
        break;
    case Attribute::Name:
        if (c == u'=')
            mAttribute = Attribute::BeforeValue;
        else if (c == u'/')
            mAttribute = Attribute::BeforeName;
        break;
    case Attribute::BeforeValue:
        if (c == u'"' || c == u'\'') {
            mAttribute = Attribute::Quoted;
            mAttributeQuote = c;
        } else if (!blank) {
            mAttribute = Attribute::Unquoted;
        }
        break;
    case Attribute::Quoted:
        if (c == mAttributeQuote)
            mAttribute = Attribute::BeforeName;
        break;
    case Attribute::Unquoted:
        if (blank)
            mAttribute = Attribute::BeforeName;
        break;
    }
}

// The contents of a script or style element are copied unchanged up to its end
// tag: browsers read no references there.
bool VentleCore::InRawText(std::u16string_view rest) {
    if (!mInRawText || !TracksMarkup())
        return false;
    if (StartsWith(rest, u"</"sv) && HtmlText::StartsWithTagName(rest.substr(2), mRawTextElement)) {
        mInRawText = false;
        mRawTextElement = {};
        return false;
    }
    return true;
}
