#include "engine/VentleCore.h"

#include "engine/CharRef.h"
#include "engine/ElementContent.h"
#include "engine/HtmlText.h"
#include "engine/OutputBuffer.h"
#include "engine/Random.h"
#include "engine/ScriptOutput.h"
#include "engine/Utf8Char.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using HtmlText::StartsWith;
// The sv literals carry their length, which is otherwise counted at run time.
using namespace std::string_view_literals;

namespace {

// How many of the following characters belong to a URL scheme prefix or a
// path separator, which never take the percent form.
template <typename Unit>
int PrefixCountdown(std::basic_string_view<Unit> rest, bool mailtoOnly, int countdown) {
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

template <typename Unit> bool EndsWithHrefEquals(const BasicOutputBuffer<Unit>& pass) {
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

// CR LF, the quotes, markup, "@", "#", references, percent escapes and the
// "?" that ends the address of a mailto: target.
constexpr char specials[] = "\r\"'<>@#&%?";

constexpr std::array<std::uint8_t, 128> asciiKinds = [] {
    std::array<std::uint8_t, 128> kinds{};
    for (char16_t c : std::u16string_view(u"mhf/"))
        kinds[c] |= PrefixStart;
    for (const char c : std::string_view(specials))
        kinds[static_cast<unsigned char>(c)] |= Special;
    for (std::size_t c = 0; c < kinds.size(); ++c)
        if (HtmlText::IsAsciiLetter(static_cast<char16_t>(c)) || (c >= u'0' && c <= u'9'))
            kinds[c] |= Percentable;
    for (char16_t c : std::u16string_view(u"-._~@"))
        kinds[c] |= Percentable;
    return kinds;
}();

std::uint8_t KindOf(char16_t c) {
    return c < asciiKinds.size() ? asciiKinds[c] : Plain;
}

#if defined(__SSE2__)
// The lanes of sixteen bytes that hold a special character. Written out one
// compare a character, so that the compiler keeps the characters' vectors
// out of the loop (a loop over them made them again for every block).
template <std::size_t... Each> __m128i SpecialLanes(__m128i block, std::index_sequence<Each...>) {
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(specials[Each])))), ...);
    return found;
}
#endif

// Where the next special character is from pos on, or the end of the text;
// UTF-8 is searched sixteen bytes a step.
template <typename Unit>
std::size_t NextSpecial(std::basic_string_view<Unit> text, std::size_t pos) {
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        for (; pos + 16 <= text.size(); pos += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&text[pos]));
            const __m128i found =
                SpecialLanes(block, std::make_index_sequence<std::size(specials) - 1>());
            if (const auto marks = static_cast<unsigned>(_mm_movemask_epi8(found)))
                return pos + static_cast<std::size_t>(__builtin_ctz(marks));
        }
    }
#endif
    while (pos < text.size() && !(KindOf(text[pos]) & Special))
        ++pos;
    return pos;
}

bool MayTakePercentForm(char16_t c) {
    return KindOf(c) & Percentable;
}

// "<" and "&" written unchanged would start markup or a reference.
bool StartsMarkup(char16_t c) {
    return c == u'<' || c == u'&';
}

template <typename Unit>
bool IsEndTagOf(std::basic_string_view<Unit> rest, std::u16string_view name) {
    return StartsWith(rest, u"</"sv) && HtmlText::StartsWithTagName(rest.substr(2), name);
}

bool IsOneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The comment states of an HTML tokenizer after "<!--", as far as they
// decide where the comment ends: 0 inside, 1 after "-", 2 after "--", 3
// after "--!", 4 right after "<!--", 5 right after "<!---". A ">" ends the
// comment from 2 on.
constexpr int CommentStart = 4;
int NextCommentState(int state, char16_t c) {
    if (c == u'-')
        return state == CommentStart ? 5 : (state == 0 || state == 3) ? 1 : 2;
    return c == u'!' && state == 2 ? 3 : 0;
}

// The length of the URL scheme at the front of a link target, and whether it
// is mailto:, the one scheme whose address mail programs read with its
// percent escapes decoded.
template <typename Unit> std::size_t SchemeOf(std::basic_string_view<Unit> target, bool& mailto) {
    const std::size_t length = HtmlText::SchemeLength(target);
    const std::size_t name = u"mailto:"sv.size();
    mailto = length >= name &&
             HtmlText::StartsWithIgnoringCase(target.substr(length - name), u"mailto:"sv) &&
             (length == name || target[length - name - 1] <= u' ');
    return length;
}

constexpr bool IsUtf8(char8_t) {
    return true;
}
constexpr bool IsUtf8(char16_t) {
    return false;
}

// How many UTF-16 units a character of that many UTF-8 bytes takes.
int Utf16Units(std::size_t utf8Length) {
    return utf8Length == 4 ? 2 : 1;
}

// A code written in the output's units: UTF-8 takes its bytes. No code the
// engine writes is a surrogate.
template <typename Unit> void PutCode(BasicOutputBuffer<Unit>& out, char16_t c) {
    if constexpr (IsUtf8(Unit{})) {
        if (c >= 0x80) {
            out.Put([](char16_t code, char8_t* dst) { return CharRef::Detail::PutUtf8(code, dst); },
                    c);
            return;
        }
    }
    out.Put(static_cast<Unit>(c));
}

template <typename Unit>
std::size_t FindFirstNotOf(std::basic_string_view<Unit> text, std::u16string_view set) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (set.find(static_cast<char16_t>(text[at])) == std::u16string_view::npos)
            return at;
    return std::u16string_view::npos;
}
template <typename Unit>
std::size_t FindLastNotOf(std::basic_string_view<Unit> text, std::u16string_view set) {
    for (std::size_t at = text.size(); at > 0; --at)
        if (set.find(static_cast<char16_t>(text[at - 1])) == std::u16string_view::npos)
            return at - 1;
    return std::u16string_view::npos;
}

} // namespace

VentleCore::VentleCore(const EngineOptions& options, const TwoByteRule& twoByte)
    : twoByteRule_(&twoByte) {
    InitializeProperty();
    SetOptions(options);
}

void VentleCore::InitializeProperty() {
    options_ = {.encodeType = options_.encodeType,
                .useHexCode = options_.useHexCode,
                .xhtml = options_.xhtml,
                .lineBreak = options_.lineBreak};
    hrefArmed_ = false;
    afterFragment_ = false;
    Random::SeedFromClock();
}

std::u16string VentleCore::ConvertStrings(const std::u16string& text,
                                          const std::u16string& NoScriptStr) {
    RefreshWidths();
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

std::u16string VentleCore::NoScriptText(const std::u16string& text) {
    RefreshWidths();
    std::u16string out;
    ReserveLarge(out, text.size() * 5 + 16);
    ScanInto(text, Pass::NoScript, out);
    return out;
}

void VentleCore::ConvertStrings(std::u16string_view text, const std::u16string& NoScriptStr,
                                const Sink& sink) {
    if (IsScriptForm()) {
        // The script is laid out from the whole converted text.
        sink(ConvertStrings(std::u16string(text), NoScriptStr));
        return;
    }
    RefreshWidths();
    OutputBuffer buffer(sink);
    ScanText(text, Pass::Main, buffer);
    buffer.Flush();
}

void VentleCore::ConvertUtf8(std::u8string_view text, const Utf8Sink& sink) {
    RefreshWidths();
    Buffer<char8_t> buffer(sink);
    ScanText(text, Pass::Main, buffer);
    buffer.Flush();
}

namespace {

// How far from its end a text is searched for a seamless cut in a stretch
// without ">" (LastCutInText).
constexpr std::size_t TextCutReach = 1 << 16;

// The last seamless cut after from in a stretch of text without special
// characters: after a blank that follows a letter, with no special
// character among the 16 characters before it and the 8 after; 0 when there
// is none. Every look-ahead from before the stretch stops at the letter or
// the blank (the blank ends a tag name, a reference, a URL scheme and every
// prefix compared, and a scheme's leading blanks end at the letter); the
// prefix countdown has run out there; and the next conversion's first
// characters are no quote or ">" that would look back on its output.
template <typename Unit>
std::size_t LastCutInText(std::basic_string_view<Unit> text, std::size_t from) {
    constexpr std::size_t before = 16;
    constexpr std::size_t after = 8;
    // The first special character from the cut on, or the text's end, after
    // which nothing is known yet.
    std::size_t special = text.size();
    for (std::size_t cut = text.size(); cut > std::max(from, before); --cut) {
        if (cut < text.size() && (KindOf(text[cut]) & Special))
            special = cut;
        if (special - cut < after || text[cut - 1] != u' ' ||
            !HtmlText::IsAsciiLetter(text[cut - 2]))
            continue;
        const auto clear = text.substr(cut - before, before - 2);
        if (std::none_of(clear.begin(), clear.end(), [](Unit c) { return KindOf(c) & Special; }))
            return cut;
    }
    return 0;
}

} // namespace

// A cut is seamless right after a ">": no look-ahead of the scan reads past
// one (a tag name, a reference, a URL scheme, a percent escape, the prefixes
// and end tags it compares all stop there), none of the attributes a font or
// annotation-xml tag reads ahead aside. Nor is any state of a single
// conversion left there: no prefix countdown runs up to a ">", and while
// markup is followed, the "href=" or "/" a conversion looks back on in its
// own output only counts inside a tag and right before the quote or ">"
// it looks from, which the ">" cannot be. A long stretch without ">" may be
// cut inside its text (LastCutInText).
template <typename Unit> std::size_t VentleCore::LastSeamlessCut(View<Unit> text) const {
    if (IsScriptForm() || !TracksMarkup())
        return 0;
    // The stretches (from, to) where a read-ahead of attributes forbids a cut.
    std::vector<std::pair<std::size_t, std::size_t>> barred;
    for (std::size_t at = text.find(Unit{'<'}); at != View<Unit>::npos;
         at = text.find(Unit{'<'}, at + 1)) {
        const View<Unit> name = text.substr(at + 1);
        // Told by its first letter, which nearly every tag's name has not.
        const char16_t first = name.empty() ? 0 : static_cast<char16_t>(name[0] | 0x20);
        for (const std::u16string_view reader : ForeignContent::AttributeReaders) {
            if (first != reader[0] || !HtmlText::StartsWithTagName(name, reader))
                continue;
            const std::size_t attributes = at + 1 + reader.size();
            const std::size_t end = HtmlText::AttributesEnd(text.substr(attributes));
            const std::size_t to = end == View<Unit>::npos ? text.size() + 1 : attributes + end + 1;
            if (!barred.empty() && at < barred.back().second)
                barred.back().second = std::max(barred.back().second, to);
            else
                barred.emplace_back(at, to);
        }
    }
    const auto isBarred = [&barred](std::size_t cut) {
        return std::any_of(barred.begin(), barred.end(), [cut](const auto& stretch) {
            return stretch.first < cut && cut < stretch.second;
        });
    };
    std::size_t cut = text.rfind(Unit{'>'}) + 1;
    for (auto stretch = barred.rbegin(); cut > 0 && stretch != barred.rend(); ++stretch)
        if (stretch->first < cut && cut < stretch->second)
            cut = text.rfind(Unit{'>'}, stretch->first) + 1;
    const std::size_t reach = text.size() > TextCutReach ? text.size() - TextCutReach : 0;
    const std::size_t inText = LastCutInText(text, std::max(cut, reach));
    return inText > cut && !isBarred(inText) ? inText : cut;
}
template std::size_t VentleCore::LastSeamlessCut(std::u16string_view) const;
template std::size_t VentleCore::LastSeamlessCut(std::u8string_view) const;

void VentleCore::RefreshWidths() {
    if (options_.convertTwoByte) {
        pairsConverted_ = false;
        return;
    }
    byteWidths_.Refresh(*twoByteRule_);
    // A code page that cannot hold a supplementary character takes its reference.
    pairsConverted_ = !byteWidths_.NeedsMoreThanOneByte(0xD800);
}

void VentleCore::ScanInto(std::u16string_view text, Pass pass, std::u16string& out) {
    OutputBuffer buffer(out);
    ScanText(text, pass, buffer);
    buffer.Flush();
}

template <typename Unit> void VentleCore::ScanText(View<Unit> text, Pass pass, Buffer<Unit>& out) {
    int countdown = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (page_ == Page::BeforeBody)
            FollowTextBeforeBody(text.substr(pos));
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
template <typename Unit>
std::size_t VentleCore::ScanSpecial(View<Unit> rest, Pass pass, int& countdown, Buffer<Unit>& out) {
    // A digit of an escape already in a link target written in the percent
    // form would turn "%20" into "%" "%32" "0": the escape would be lost.
    if (inHrefValue_ && HtmlText::StartsWithPercentEscape(rest))
        countdown = std::max(countdown, 3);
    // The headers of a mailto: target are read as they stand.
    if (inHrefValue_ && rest[0] == u'?')
        mailAddress_ = false;
    // Only a quote may arm: told here, as most special characters are markup.
    const bool quote = rest[0] == u'"' || rest[0] == u'\'';
    if (quote && pass == Pass::Main && !hrefArmed_ && Arms(rest[0]) && EndsWithHrefEquals(out))
        hrefArmed_ = true;
    // The quote that opens an armed link target: no character of a URL scheme
    // takes the percent form, which would make the link relative; the quote
    // itself counts one down. Only the address of a mailto: target may take
    // the percent form at all.
    const bool opensValue = hrefArmed_ && !inHrefValue_;
    const std::size_t used = ScanChar(rest, countdown > 0, out);
    if (opensValue && inHrefValue_)
        countdown =
            std::max(countdown, 1 + static_cast<int>(SchemeOf(rest.substr(used), mailAddress_)));
    return used;
}

// The characters from pos up to the next special one: what ScanChar does with
// each of them, skipping the tests only special characters need. No character
// of the run changes the state that decides whether it is copied, so that is
// read once for the run. Returns where the run ends.
template <typename Unit>
std::size_t VentleCore::ScanRun(View<Unit> text, std::size_t pos, Pass pass, int& countdown,
                                Buffer<Unit>& out) {
    // Only "</" can end raw text, and "<" or ">" change a script's states.
    const bool rawText = CopiesContent() && TracksMarkup();
    const bool copied =
        rawText || (!inHrefValue_ && (options_.onlyConvertHTMLTagElements || tagDepth_ > 0));
    std::size_t end;
    if (copied)
        end = CopyRun(text, pos, out);
    else if (NumericIsDecimal())
        end = EncodeDecimalRun(text, pos, out);
    else if (options_.useHexCode == 1 && OrdinaryForms().drawn)
        end = EncodeMixedLinkRun(text, pos, pass, countdown, out);
    else
        end = EncodeRun(text, pos, pass, countdown, out);
    // An encoding run ends before a special character, the end of the text,
    // or a surrogate pair that takes a reference.
    if constexpr (!IsUtf8(Unit{}))
        if (pairsConverted_ && !copied && end < text.size() && !(KindOf(text[end]) & Special))
            end = EncodePair(text, end, out);
    // An href value taken by the arming keeps its own quote handling.
    if (copied && tagDepth_ > 0 && !hrefArmed_)
        FollowCopiedMarkup(text.substr(pos, end - pos));
    else if (rawText)
        FollowRawDashes(text.substr(pos, end - pos));
    // The prefix countdown covers only the characters of a scheme prefix, a
    // "/" or the digits of a percent escape, none of them special; a run ends
    // before a special character or at the end of the text, so no countdown is
    // left.
    countdown = 0;
    return end;
}

// Copies the characters from pos up to the next special one in one piece,
// without looking at them one by one; returns where they end.
template <typename Unit>
std::size_t VentleCore::CopyRun(View<Unit> text, std::size_t pos, Buffer<Unit>& out) {
    const std::size_t end = NextSpecial(text, pos);
    out.Put(text.substr(pos, end - pos));
    return end;
}

// The form of each character of a run before its numeric reference is
// chosen, as EncodeWith gives it: drawn among all three for the mixed forms
// (no character of a run starts markup), else always the same.
VentleCore::RunForms VentleCore::OrdinaryForms() const {
    using CharRef::Form;
    const bool drawn = options_.encodeType == 2 || options_.encodeType == 4;
    return {drawn, options_.encodeType == 3   ? Form::Kept
                   : options_.encodeType == 0 ? Form::Decimal
                                              : Form::NamedElseDecimal};
}

CharRef::Form VentleCore::RunForms::Next(Random::Session& draws) const {
    return drawn ? static_cast<CharRef::Form>(draws.BelowThree()) : fixed;
}

// A character of two or more bytes of UTF-8 text at pos: copied as it stands
// when it is kept, else handed to encode. Returns its length in bytes.
template <typename Output, typename Encode>
std::size_t VentleCore::PutWide(View<char8_t> text, std::size_t pos, Output& out, Encode encode) {
    const Utf8Char wide = DecodeUtf8(text, pos);
    if (wide.length == 4 || KeptAsItIs(static_cast<char16_t>(wide.code)))
        out.PutShort(text.substr(pos, wide.length));
    else
        encode(static_cast<char16_t>(wide.code));
    return wide.length;
}

// A run whose numeric references are all decimal: every character takes one of
// three ready forms, chosen without a branch on the draw, which no predictor
// could guess.
template <typename Unit>
std::size_t VentleCore::EncodeDecimalRun(View<Unit> text, std::size_t pos, Buffer<Unit>& buffer) {
    const RunForms forms = OrdinaryForms();
    Random::Session draws;
    Run<Unit> out(buffer);
    for (; pos < text.size(); ++pos) {
        const Unit c = text[pos];
        if (KindOf(c) & Special)
            break;
        if constexpr (IsUtf8(Unit{})) {
            if (c >= 0x80) {
                pos += PutWide(text, pos, out,
                               [&](char16_t code) { PutForm(forms.Next(draws), code, out); }) -
                       1;
                continue;
            }
        }
        if (KeptAsItIs(c)) {
            if (pairsConverted_ && IsSurrogate(c))
                break;
            out.Put(c);
        } else {
            PutForm(forms.Next(draws), c, out);
        }
    }
    return pos;
}

// The characters from pos up to the next special one, with the prefix
// countdown followed through them: a two-byte character is kept, any other
// goes to encode(c, kind, countdown). Returns where the run ends.
template <typename Unit, typename Output, typename Encode>
std::size_t VentleCore::CountedRun(View<Unit> text, std::size_t pos, Pass pass, int countdown,
                                   Output& out, Encode encode) {
    for (; pos < text.size(); ++pos) {
        const Unit c = text[pos];
        const std::uint8_t kind = KindOf(c);
        if (kind & Special)
            break;
        if constexpr (IsUtf8(Unit{})) {
            if (c >= 0x80) {
                const std::size_t length =
                    PutWide(text, pos, out, [&](char16_t code) { encode(code, kind, countdown); });
                countdown = std::max(0, countdown - Utf16Units(length));
                pos += length - 1;
                continue;
            }
        }
        if (kind & PrefixStart)
            countdown = PrefixCountdown(text.substr(pos), pass == Pass::NoScript, countdown);
        if (KeptAsItIs(c)) {
            if (pairsConverted_ && IsSurrogate(c))
                break;
            out.Put(c);
        } else {
            encode(c, kind, countdown);
        }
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
template <typename Unit>
std::size_t VentleCore::EncodeMixedLinkRun(View<Unit> text, std::size_t pos, Pass pass,
                                           int countdown, Buffer<Unit>& buffer) {
    using CharRef::Form;
    const bool afterFragment = PercentBarred();
    Random::Session draws;
    Run<Unit> out(buffer);
    return CountedRun(
        text, pos, pass, countdown, out,
        // In the loop, as every character of a link target takes this step.
        [&](char16_t c, std::uint8_t kind, int prefixLeft) __attribute__((always_inline)) {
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

// A supplementary character that the code page cannot hold: one reference of
// its code point, as the form asks (a reference of each half would read as
// two replacement characters). Half a pair is kept as it is.
std::size_t VentleCore::EncodePair(std::u16string_view text, std::size_t pos, OutputBuffer& out) {
    const char16_t high = text[pos];
    const bool paired = high <= 0xDBFF && pos + 1 < text.size() && text[pos + 1] >= 0xDC00 &&
                        text[pos + 1] <= 0xDFFF;
    if (!paired) {
        out.Put(high);
        return pos + 1;
    }
    const bool mixed = options_.encodeType == 2 || options_.encodeType == 4;
    if (options_.encodeType == 3 || (mixed && Random::BelowThree() == 0)) {
        out.Put(text.substr(pos, 2));
        return pos + 2;
    }
    const char32_t code = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
    const int numeric = options_.useHexCode == 3 ? Random::BelowThree() : options_.useHexCode;
    out.Put(CharRef::SupplementaryRef(code, numeric == 2));
    return pos + 2;
}

template <typename Unit>
void VentleCore::PutForm(CharRef::Form form, char16_t c, Run<Unit>& out) const {
    // Looked up, not branched on: the form is drawn.
    form = formOf_[static_cast<int>(form)];
    out.Put([form](char16_t code, Unit* dst) { return CharRef::WriteForm(form, code, dst); }, c);
}

// Any other run where a reference may take the percent form or a drawn
// numeric form: the prefix countdown and the fragment decide for each
// character.
template <typename Unit>
std::size_t VentleCore::EncodeRun(View<Unit> text, std::size_t pos, Pass pass, int countdown,
                                  Buffer<Unit>& out) {
    const bool afterFragment = inHrefValue_ && PercentBarred();
    return CountedRun(text, pos, pass, countdown, out,
                      [&](char16_t c, std::uint8_t, int prefixLeft) {
                          EncodeChar(c, options_.encodeType, prefixLeft > 0 || afterFragment, out);
                      });
}

// What FollowMarkup makes of a copied run inside markup: inside a quoted
// attribute value only the closing quote, which is special, ends it; a
// declaration has no state.
template <typename Unit> void VentleCore::FollowCopiedMarkup(View<Unit> run) {
    if (markup_ == Markup::Comment || markup_ == Markup::CData)
        FollowCommentDashes(run);
    else if (markup_ == Markup::Tag && attribute_ != Attribute::Quoted)
        for (const Unit c : run)
            FollowAttribute(c);
}

// What FollowMarkup makes of a run of a comment or a CDATA section.
template <typename Unit> void VentleCore::FollowCommentDashes(View<Unit> run) {
    // Any other character sets the state to 0: only what follows the last
    // one counts.
    const std::size_t other = FindLastNotOf(run, u"-!]"sv);
    if (other != std::u16string_view::npos) {
        commentState_ = 0;
        run.remove_prefix(other + 1);
    }
    for (const Unit c : run)
        FollowMarkup(c);
}

// The dashes at the end of a run of a script's contents, for its "-->".
template <typename Unit> void VentleCore::FollowRawDashes(View<Unit> run) {
    if (content_ == Content::RawText || content_ == Content::PlainText)
        return;
    const std::size_t other = run.find_last_not_of(Unit{'-'});
    const std::size_t dashes =
        other == View<Unit>::npos ? rawDashes_ + run.size() : run.size() - other - 1;
    rawDashes_ = static_cast<int>(std::min<std::size_t>(dashes, 2));
}

// Whether the quote c may open an href value (the output before it must still
// end with href=).
bool VentleCore::Arms(char16_t c) const {
    bool quote;
    if (IsScriptForm())
        quote = c == u'\'' && options_.convertINQuotes;
    else if (options_.onlyConvertHTMLTagElements)
        quote = c == u'"' && tagDepth_ > 0;
    else
        quote = c == u'"' && options_.convertINQuotes;
    // While markup is tracked, only an attribute value of a tag is a link target.
    if (!quote || !TracksMarkup())
        return quote;
    return tagDepth_ > 0 && markup_ == Markup::Tag && attribute_ == Attribute::BeforeValue;
}

template <typename Unit>
std::size_t VentleCore::ScanChar(View<Unit> rest, bool noPercent, Buffer<Unit>& out) {
    if (InRawText(rest)) {
        if (StartsWith(rest, u"\r\n"sv)) {
            out.PutAscii(options_.lineBreak);
            return 2;
        }
        out.Put(rest[0]);
        return 1;
    }
    // An href value taken by the arming keeps its own quote handling.
    const bool inTag = tagDepth_ > 0 && !hrefArmed_;
    const std::size_t used = EmitChar(rest, noPercent, out);
    if (inTag && tagDepth_ > 0)
        for (const Unit c : rest.substr(0, used))
            FollowMarkup(c);
    return used;
}

// The decision for one special character: each has tests of its own, and
// what none of them takes is encoded as an ordinary character.
template <typename Unit>
std::size_t VentleCore::EmitChar(View<Unit> rest, bool noPercent, Buffer<Unit>& out) {
    const Unit c = rest[0];
    switch (c) {
    case u'\r':
        if (StartsWith(rest, u"\r\n"sv)) {
            AppendLineBreak(out);
            return 2;
        }
        // A browser reads a carriage return alone as a line feed, its reference
        // as a carriage return.
        out.Put(c);
        return 1;
    case u'\'':
    case u'"':
        if (hrefArmed_ && (c == u'"' || IsScriptForm())) {
            ToggleHrefValue();
            out.Put(c);
            return 1;
        }
        break;
    case u'<':
    case u'>':
        // One case for both, which alternate: the jump is then foreseen.
        if (TracksMarkup() && !inHrefValue_) {
            if (const std::size_t used = c == u'<' ? OpenMarkup(rest) : CloseTag(out)) {
                if (used == 1)
                    out.Put(c);
                else
                    out.Put(rest.substr(0, used));
                return used;
            }
        }
        break;
    case u'@':
        // A reference would be another "@" in a tag or attribute name and in
        // CDATA; in a comment or a declaration, which no browser shows, it
        // hides the address as in text.
        if (!inHrefValue_ && (options_.onlyConvertHTMLTagElements ||
                              (TracksMarkup() && tagDepth_ > 0 && KeepsAtSign())))
            out.Put(c);
        else
            EncodeChar(c, 1, PercentBarred(), out);
        return 1;
    case u'#':
        if (!inHrefValue_ && (options_.onlyConvertHTMLTagElements ||
                              (options_.notConvertHTMLTag && tagDepth_ > 0))) {
            out.Put(c);
        } else {
            EncodeChar(c, options_.encodeType, true, out);
            if (hrefArmed_)
                afterFragment_ = true;
        }
        return 1;
    case u'&':
        // A reference already in the page is copied whole, so it keeps its
        // meaning (encoding its "&" would show the reference as text).
        if (TracksMarkup() && (inHrefValue_ || tagDepth_ == 0)) {
            if (const std::size_t length = HtmlText::ReferenceLength(rest, inHrefValue_)) {
                out.Put(rest.substr(0, length));
                return length;
            }
        }
        break;
    }
    EncodeOrdinary(c, noPercent, out);
    return 1;
}

template <typename Unit> void VentleCore::AppendLineBreak(Buffer<Unit>& out) const {
    // A break tag anywhere but in body text would change the page: inside a
    // tag, as text of a textarea, or closing svg content.
    if (!options_.insertBRTag || (TracksMarkup() && !InBodyText())) {
        out.PutAscii(options_.lineBreak);
    } else if (IsScriptForm()) {
        out.PutAscii(u"<br />"sv);
    } else {
        out.PutAscii(options_.lineBreak);
        out.PutAscii(u"<br />"sv);
    }
}

void VentleCore::ToggleHrefValue() {
    if (inHrefValue_) {
        inHrefValue_ = hrefArmed_ = afterFragment_ = mailAddress_ = false;
        attribute_ = Attribute::BeforeName;
    } else {
        inHrefValue_ = true;
    }
}

bool VentleCore::KeptAsItIs(char16_t c) {
    // A browser reads the references of U+0000 and of U+0080 to U+009F as
    // other characters.
    if (c < 0xA0)
        return c >= 0x80 || c == 0;
    // A reference to half a surrogate pair shows as a replacement character.
    if (IsSurrogate(c))
        return true;
    return options_.convertTwoByte ? c >= 0x8000 : byteWidths_.NeedsMoreThanOneByte(c);
}

template <typename Unit>
void VentleCore::EncodeOrdinary(char16_t c, bool noPercent, Buffer<Unit>& out) {
    if (inHrefValue_) {
        if (KeptAsItIs(c))
            PutCode(out, c);
        else
            EncodeChar(c, options_.encodeType, noPercent || PercentBarred(), out);
        return;
    }
    if (options_.onlyConvertHTMLTagElements || tagDepth_ > 0 || KeptAsItIs(c))
        PutCode(out, c);
    else
        EncodeChar(c, options_.encodeType, noPercent, out);
}

template <typename Unit>
void VentleCore::EncodeChar(char16_t c, int encodeType, bool noPercent, Buffer<Unit>& out) {
    EncodeWith(
        c, encodeType, [&](char16_t code) { NumericRef(code, noPercent, out); }, out);
}

// EncodeChar with the numeric references written by numeric(c): a run whose
// numeric form needs no draws passes the decimal writer, which the compiler
// then puts in place of the call.
template <typename Unit, typename Numeric>
void VentleCore::EncodeWith(char16_t c, int encodeType, Numeric numeric, Buffer<Unit>& out) {
    if (encodeType == 3) {
        if (StartsMarkup(c))
            out.Put(CharRef::WriteNamed<Unit>, c);
        else
            PutCode(out, c);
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
                PutCode(out, c);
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
    if ((options_.xhtml && !CharRef::IsXmlName(c)) || out.Put(CharRef::WriteNamed<Unit>, c) == 0)
        numeric(c);
}

// Whether NumericRef writes the decimal form, without a draw.
bool VentleCore::NumericIsDecimal() const {
    return options_.useHexCode != 2 && options_.useHexCode != 3 &&
           !(options_.useHexCode == 1 && inHrefValue_);
}

template <typename Unit>
void VentleCore::NumericRef(char16_t c, bool noPercent, Buffer<Unit>& out) {
    int form = options_.useHexCode == 3 ? Random::BelowThree() : options_.useHexCode;
    if (form == 2) {
        out.Put(CharRef::WriteHex<Unit>, c);
        return;
    }
    if (form == 1 && inHrefValue_) {
        bool percent = Random::BelowTwo() == 1;
        if (noPercent)
            percent = false;
        else if (c == u'@')
            percent = true;
        // Escaping anything else would change what the link means.
        if (percent && MayTakePercentForm(c)) {
            out.Put(CharRef::WritePercent<Unit>, c);
            return;
        }
    }
    out.Put(CharRef::WriteDecimal<Unit>, c);
}

// "<" opens markup only where a browser starts a tag, a comment, a CDATA
// section or a declaration; inside open markup it is part of it. Returns how
// many characters the opening takes (0: none).
template <typename Unit> std::size_t VentleCore::OpenMarkup(View<Unit> rest) {
    if (tagDepth_ > 0 || !OpensMarkupHere(rest))
        return 0;
    const Unit next = rest[1];
    const bool endTag = next == u'/';
    std::size_t opening = 1;
    if (HtmlText::IsAsciiLetter(next) ||
        (endTag && rest.size() > 2 && HtmlText::IsAsciiLetter(rest[2]))) {
        markup_ = Markup::Tag;
        // Every tag is read by name: the HTML elements open around svg or
        // math decide which end tags inside them close them.
        ReadTagName(rest, endTag);
    } else if (StartsWith(rest, u"<!--"sv)) {
        markup_ = Markup::Comment;
        opening = 4;
    } else if (StartsWith(rest, u"<![CDATA["sv) && foreign_.TakesCData()) {
        markup_ = Markup::CData;
        opening = 9;
    } else if (endTag || next == u'!' || next == u'?') {
        markup_ = Markup::Declaration;
    } else {
        return 0;
    }
    ++tagDepth_;
    attribute_ = Attribute::TagName;
    commentState_ = markup_ == Markup::Comment ? CommentStart : 0;
    // The end tag of a title or textarea ends its text.
    content_ = Content::Data;
    return opening;
}

// In the text of a title or textarea only its end tag is markup.
template <typename Unit> bool VentleCore::OpensMarkupHere(View<Unit> rest) const {
    if (rest.size() < 2)
        return false;
    return content_ != Content::RcData || IsEndTagOf(rest, contentEnd_);
}

template <typename Unit> void VentleCore::ReadTagName(View<Unit> rest, bool endTag) {
    endTag_ = endTag;
    const View<Unit> attributes = rest.substr(endTag ? 2 : 1);
    // The name is kept in UTF-16 units, whatever the text's: svg and math
    // elements are told apart by it.
    std::size_t length = 0;
    std::size_t units = 0;
    const auto keep = [this, &units](char16_t c) {
        if (units < tagName_.size())
            tagName_[units] = c;
        ++units;
    };
    for (; length < attributes.size(); ++length) {
        const Unit c = attributes[length];
        if (HtmlText::IsBlank(c) || c == u'/' || c == u'>')
            break;
        if constexpr (IsUtf8(Unit{})) {
            if (c >= 0x80) {
                const Utf8Char wide = DecodeUtf8(attributes, length);
                PutUtf16Units(wide.code, keep);
                length += wide.length - 1;
                continue;
            }
        }
        keep(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c);
    }
    tagNameLength_ = static_cast<std::uint8_t>(std::min(units, tagName_.size()));
    // The attributes are read ahead, while the tag is still in the text.
    htmlEncoding_ = !endTag && foreign_.MadeHtml(TagName(), attributes.substr(length));
}

// The ">" of markup: 1 when it closes it, else 0.
template <typename Unit> std::size_t VentleCore::CloseTag(const Buffer<Unit>& out) {
    // A tag closes itself with "/>", where the "/" ends no attribute value.
    if (markup_ == Markup::Tag)
        selfClosing_ = out.WrittenSize() > 0 && HtmlText::StartsWith(out.Tail(1), u"/"sv) &&
                       attribute_ != Attribute::Unquoted;
    return CloseMarkup() ? 1 : 0;
}

// ">" closes markup only where a browser ends it: not inside a quoted
// attribute value, in a comment only as "-->" or "--!>" (or right after
// "<!--"), and a CDATA section only as "]]>".
bool VentleCore::CloseMarkup() {
    if (tagDepth_ <= 0)
        return false;
    if (markup_ == Markup::Tag && attribute_ == Attribute::Quoted)
        return false;
    if ((markup_ == Markup::Comment || markup_ == Markup::CData) && commentState_ < 2)
        return false;
    --tagDepth_;
    if (tagDepth_ == 0 && markup_ == Markup::Tag)
        TagEnded();
    return true;
}

void VentleCore::FollowMarkup(char16_t c) {
    if (markup_ == Markup::Comment)
        commentState_ = NextCommentState(commentState_, c);
    else if (markup_ == Markup::CData)
        commentState_ = c == u']' ? std::min(commentState_ + 1, 2) : 0;
    else if (markup_ == Markup::Tag)
        FollowAttribute(c);
}

// The tag states of an HTML tokenizer, as far as they decide where a quoted
// attribute value starts and ends.
void VentleCore::FollowAttribute(char16_t c) {
    const bool blank = HtmlText::IsBlank(c);
    switch (attribute_) {
    case Attribute::TagName:
        if (blank || c == u'/')
            attribute_ = Attribute::BeforeName;
        break;
    case Attribute::BeforeName:
        if (!blank && c != u'/')
            attribute_ = Attribute::Name;
        break;
    case Attribute::Name:
        if (c == u'=')
            attribute_ = Attribute::BeforeValue;
        else if (c == u'/')
            attribute_ = Attribute::BeforeName;
        break;
    case Attribute::BeforeValue:
        if (c == u'"' || c == u'\'') {
            attribute_ = Attribute::Quoted;
            attributeQuote_ = c;
        } else if (!blank) {
            attribute_ = Attribute::Unquoted;
        }
        break;
    case Attribute::Quoted:
        if (c == attributeQuote_)
            attribute_ = Attribute::BeforeName;
        break;
    case Attribute::Unquoted:
        if (blank)
            attribute_ = Attribute::BeforeName;
        break;
    }
}

bool VentleCore::KeepsAtSign() const {
    return markup_ == Markup::CData || (markup_ == Markup::Tag && !InAttributeValue());
}

bool VentleCore::InAttributeValue() const {
    return markup_ == Markup::Tag &&
           (attribute_ == Attribute::BeforeValue || attribute_ == Attribute::Quoted ||
            attribute_ == Attribute::Unquoted);
}

// Text that is not blank starts the body where no tag has started it: at the
// start of a page, in the head or after it. The blanks before it do not
// belong to the body, so the test stops at a line break.
template <typename Unit> void VentleCore::FollowTextBeforeBody(View<Unit> rest) {
    if (tagDepth_ > 0 || content_ != Content::Data)
        return;
    const std::size_t text = FindFirstNotOf(rest, u" \t\f\n"sv);
    if (text != std::u16string_view::npos && rest[text] != u'\r' && rest[text] != u'<')
        page_ = Page::Body;
}

// Where a line break is part of the page's flowing text: not in markup, in
// the text of a title or textarea, in svg or math (an HTML integration point
// holds flowing text again), nor where FollowFlow says it is not.
bool VentleCore::InBodyText() const {
    return tagDepth_ <= 0 && content_ == Content::Data && page_ == Page::Body &&
           (flow_.empty() || flow_.back() == u'C') && foreign_.HtmlText();
}

// The contents of raw text elements (script, style and the like) are copied
// unchanged up to their end tag, plaintext to the end: browsers read no
// references there.
template <typename Unit> bool VentleCore::RawTextGoesOn(View<Unit> rest) {
    switch (content_) {
    case Content::PlainText:
        return true;
    case Content::RawText:
        if (!IsEndTagOf(rest, contentEnd_))
            return true;
        content_ = Content::Data;
        return false;
    default:
        return FollowScript(rest);
    }
}

// The states of a script's contents for a special character: inside "<!--"
// a "<script" start tag hides the next "</script>", so that the script ends
// only at the one after it. Returns whether the script goes on.
template <typename Unit> bool VentleCore::FollowScript(View<Unit> rest) {
    const Unit c = rest[0];
    const int dashes = rawDashes_;
    rawDashes_ = 0;
    if (c == u'>' && dashes >= 2)
        content_ = Content::ScriptData;
    if (c != u'<')
        return true;
    const bool endTag = IsEndTagOf(rest, u"script"sv);
    switch (content_) {
    case Content::ScriptData:
        if (StartsWith(rest, u"<!--"sv))
            content_ = Content::ScriptEscaped;
        break;
    case Content::ScriptEscaped:
        if (!endTag && HtmlText::StartsWithTagName(rest.substr(1), u"script"sv))
            content_ = Content::ScriptDoubleEscaped;
        break;
    default:
        if (endTag)
            content_ = Content::ScriptEscaped;
        return true;
    }
    if (!endTag)
        return true;
    content_ = Content::Data;
    return false;
}

// What a tag that has just ended does to the way the text after it is read.
void VentleCore::TagEnded() {
    if (options_.insertBRTag && foreign_.Empty())
        FollowFlow();
    if (foreign_.Tag(TagName(), endTag_, selfClosing_, htmlEncoding_))
        EnterContent();
}

// Where the text of an HTML page flows, for the break tags: not in the head,
// nor after the body, nor between the rows of a table (outside its cells),
// nor in a select list or preformatted text, whose line breaks show already.
void VentleCore::FollowFlow() {
    const std::u16string_view name = TagName();
    const auto popTo = [this](char16_t kind, bool inclusive) {
        const std::size_t at = flow_.find_last_of(kind);
        if (at != std::u16string::npos)
            flow_.resize(inclusive ? at : at + 1);
    };
    if (name == u"html"sv || name == u"head"sv) {
        if (!endTag_)
            page_ = Page::BeforeBody;
        else if (name == u"html"sv)
            page_ = Page::AfterBody;
    } else if (name == u"body"sv) {
        page_ = endTag_ ? Page::AfterBody : Page::Body;
    } else if (page_ == Page::BeforeBody && !endTag_ &&
               !IsOneOf(name, {u"title"sv, u"meta"sv, u"link"sv, u"style"sv, u"script"sv, u"base"sv,
                               u"noscript"sv, u"template"sv, u"basefont"sv, u"bgsound"sv,
                               u"noframes"sv})) {
        // Any other tag starts the body.
        page_ = Page::Body;
    }
    if (name == u"table"sv) {
        if (endTag_)
            popTo(u'T', true);
        else
            flow_ += u'T';
    } else if (IsOneOf(name, {u"td"sv, u"th"sv, u"caption"sv})) {
        // A cell closes the one before it.
        popTo(u'T', false);
        if (!endTag_ && flow_.ends_with(u'T'))
            flow_ += u'C';
    } else if (IsOneOf(name, {u"tr"sv, u"tbody"sv, u"thead"sv, u"tfoot"sv, u"colgroup"sv})) {
        popTo(u'T', false);
    } else if (name == u"select"sv) {
        if (endTag_)
            popTo(u'S', true);
        else
            flow_ += u'S';
    } else if (name == u"pre"sv || name == u"listing"sv) {
        if (endTag_)
            popTo(u'P', true);
        else
            flow_ += u'P';
    }
}

// An HTML start tag that changes how the text after it is read.
void VentleCore::EnterContent() {
    const ElementReading reading = ReadingOf(TagName());
    switch (reading.content) {
    case ElementContent::Markup:
        return;
    case ElementContent::RcData:
        content_ = Content::RcData;
        break;
    case ElementContent::RawText:
        content_ = Content::RawText;
        break;
    case ElementContent::ScriptData:
        content_ = Content::ScriptData;
        break;
    case ElementContent::PlainText:
        content_ = Content::PlainText;
        break;
    }
    contentEnd_ = reading.name;
    rawDashes_ = 0;
}
