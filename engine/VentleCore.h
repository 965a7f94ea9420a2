#pragma once

#include "engine/CharRef.h"
#include "engine/EngineOptions.h"
#include "engine/ForeignContent.h"
#include "engine/OutputBuffer.h"
#include "engine/Random.h"
#include "engine/TwoByteRule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The encoding engine: rewrites a text into HTML character references, or into
// a script that writes it in pieces, so that a browser shows the same text while
// address harvesters reading the source no longer find it.
class VentleCore {
public:
    // twoByte answers what convertTwoByte off leaves unconverted: the
    // characters that need more than one byte in the output's code page.
    explicit VentleCore(const EngineOptions& options = {}, const TwoByteRule& twoByte = Utf8Rule());

    const EngineOptions& Options() const { return options_; }
    // New options for the next conversion; where the scanner is in the text
    // stays as it was.
    void SetOptions(const EngineOptions& options) {
        options_ = options;
        options_.encodeType = CharacterForm(options.encodeType);
        formOf_[static_cast<int>(CharRef::Form::NamedElseDecimal)] =
            options.xhtml ? CharRef::Form::XmlNamedElseDecimal : CharRef::Form::NamedElseDecimal;
    }

    // Resets the boolean options and the href arming, keeps EncodeType,
    // UseHexCode, whether the page is XHTML, its line break and the markup
    // position, and seeds the random generator.
    void InitializeProperty();

    // Converts text; in the script forms a non-empty NoScriptStr adds a
    // <noscript> section with that text converted as well.
    std::u16string ConvertStrings(const std::u16string& text, const std::u16string& NoScriptStr);
    // The same handed to sink in consecutive parts as it is made, so that a
    // long result need never be whole in memory (the script forms hand on
    // their whole script at once).
    using Sink = std::function<void(std::u16string_view)>;
    void ConvertStrings(std::u16string_view text, const std::u16string& NoScriptStr,
                        const Sink& sink);

    // ConvertStrings for UTF-8 text, which must be valid UTF-8, in the forms
    // without a script and with convertTwoByte on: the same result in UTF-8,
    // without ever making the UTF-16 text.
    using Utf8Sink = std::function<void(std::u8string_view)>;
    void ConvertUtf8(std::u8string_view text, const Utf8Sink& sink);
    // Whether ConvertUtf8 takes the current options.
    bool ConvertsUtf8() const { return !IsScriptForm() && options_.convertTwoByte; }

    // Where a long text may be cut between two conversions (ConvertUtf8, or
    // ConvertStrings in the forms without a script) that then make of its
    // parts what one conversion makes of the whole: the last such place in
    // text, which starts where the conversion began or the last cut was made;
    // 0 when there is none. The current options must stay for both parts.
    template <typename Unit> std::size_t LastSeamlessCut(std::basic_string_view<Unit> text) const;

    // What a script form's no-script section holds for text (the reference
    // form of the same options), without the section's tags.
    std::u16string NoScriptText(const std::u16string& text);

private:
    friend struct VentleCoreTestAccess;

    // The kind of markup open while tagDepth_ is above 0.
    enum class Markup { Tag, Declaration, Comment, CData };
    // What the text outside markup is to a browser: text whose references it
    // reads (Data, and RcData, where no tag but the end tag counts), or text
    // copied as it stands (from RawText on), in the script element with the
    // states of its "<!--" sections.
    enum class Content : std::uint8_t {
        Data,
        RcData,
        RawText,
        ScriptData,
        ScriptEscaped,
        ScriptDoubleEscaped,
        PlainText
    };
    // Where inside a tag the scanner is, as far as attribute values go.
    enum class Attribute { TagName, BeforeName, Name, BeforeValue, Quoted, Unquoted };
    enum class Pass { Main, NoScript };

    bool IsScriptForm() const { return options_.encodeType > 2 && !options_.xhtml; }
    bool TracksMarkup() const {
        return options_.notConvertHTMLTag || options_.onlyConvertHTMLTagElements;
    }
    bool KeptAsItIs(char16_t c);
    void RefreshWidths();
    std::size_t EncodePair(std::u16string_view text, std::size_t pos, OutputBuffer& out);
    bool PercentBarred() const { return afterFragment_ || !mailAddress_; }

    // The scan is written once for both kinds of text: Unit is char16_t for
    // UTF-16, char8_t for UTF-8, in and out alike.
    template <typename Unit> using View = std::basic_string_view<Unit>;
    template <typename Unit> using Buffer = BasicOutputBuffer<Unit>;
    template <typename Unit> using Run = BasicOutputRun<Unit>;

    void ScanInto(std::u16string_view text, Pass pass, std::u16string& out);
    template <typename Unit> void ScanText(View<Unit> text, Pass pass, Buffer<Unit>& out);
    // The steps of the scan for each run and each special character, put in
    // place in ScanText: as calls they would cost a tenth of a page's time.
    template <typename Unit>
    [[gnu::always_inline]] inline std::size_t ScanSpecial(View<Unit> rest, Pass pass,
                                                          int& countdown, Buffer<Unit>& out);
    template <typename Unit>
    [[gnu::always_inline]] inline std::size_t ScanRun(View<Unit> text, std::size_t pos, Pass pass,
                                                      int& countdown, Buffer<Unit>& out);
    template <typename Unit>
    std::size_t CopyRun(View<Unit> text, std::size_t pos, Buffer<Unit>& out);
    struct RunForms {
        bool drawn;
        CharRef::Form fixed;
        CharRef::Form Next(Random::Session& draws) const;
    };
    RunForms OrdinaryForms() const;
    template <typename Unit>
    std::size_t EncodeDecimalRun(View<Unit> text, std::size_t pos, Buffer<Unit>& out);
    template <typename Unit>
    std::size_t EncodeMixedLinkRun(View<Unit> text, std::size_t pos, Pass pass, int countdown,
                                   Buffer<Unit>& out);
    template <typename Unit>
    [[gnu::always_inline]] inline void PutForm(CharRef::Form form, char16_t c,
                                               Run<Unit>& out) const;
    template <typename Unit>
    std::size_t EncodeRun(View<Unit> text, std::size_t pos, Pass pass, int countdown,
                          Buffer<Unit>& out);
    template <typename Output, typename Encode>
    [[gnu::always_inline]] inline std::size_t PutWide(View<char8_t> text, std::size_t pos,
                                                      Output& out, Encode encode);
    template <typename Unit, typename Output, typename Encode>
    std::size_t CountedRun(View<Unit> text, std::size_t pos, Pass pass, int countdown, Output& out,
                           Encode encode);
    template <typename Unit> void FollowCopiedMarkup(View<Unit> run);
    template <typename Unit> void FollowCommentDashes(View<Unit> run);
    bool Arms(char16_t c) const;
    template <typename Unit>
    [[gnu::always_inline]] inline std::size_t ScanChar(View<Unit> rest, bool noPercent,
                                                       Buffer<Unit>& out);
    template <typename Unit>
    [[gnu::always_inline]] inline std::size_t EmitChar(View<Unit> rest, bool noPercent,
                                                       Buffer<Unit>& out);
    template <typename Unit> void AppendLineBreak(Buffer<Unit>& out) const;
    void ToggleHrefValue();
    template <typename Unit> void EncodeOrdinary(char16_t c, bool noPercent, Buffer<Unit>& out);
    template <typename Unit>
    void EncodeChar(char16_t c, int encodeType, bool noPercent, Buffer<Unit>& out);
    template <typename Unit, typename Numeric>
    void EncodeWith(char16_t c, int encodeType, Numeric numeric, Buffer<Unit>& out);
    bool NumericIsDecimal() const;
    template <typename Unit> void NumericRef(char16_t c, bool noPercent, Buffer<Unit>& out);

    template <typename Unit> std::size_t OpenMarkup(View<Unit> rest);
    template <typename Unit> bool OpensMarkupHere(View<Unit> rest) const;
    template <typename Unit> void ReadTagName(View<Unit> rest, bool endTag);
    template <typename Unit> std::size_t CloseTag(const Buffer<Unit>& out);
    bool CloseMarkup();
    // Follows an open comment, CDATA section or tag by one character.
    [[gnu::always_inline]] inline void FollowMarkup(char16_t c);
    // Inlined in the loop over a tag's characters, as it once was by itself.
    [[gnu::always_inline]] inline void FollowAttribute(char16_t c);
    template <typename Unit> bool InRawText(View<Unit> rest) {
        return CopiesContent() && TracksMarkup() && RawTextGoesOn(rest);
    }
    template <typename Unit> bool RawTextGoesOn(View<Unit> rest);
    template <typename Unit> bool FollowScript(View<Unit> rest);
    template <typename Unit> void FollowRawDashes(View<Unit> run);
    bool InAttributeValue() const;
    bool KeepsAtSign() const;
    bool InBodyText() const;
    bool CopiesContent() const { return content_ >= Content::RawText; }
    // No name the scanner knows is as long as the buffer: a longer one is
    // told from all of them by its first characters.
    std::u16string_view TagName() const { return {tagName_.data(), tagNameLength_}; }

    void TagEnded();
    void FollowFlow();
    template <typename Unit> void FollowTextBeforeBody(View<Unit> rest);
    void EnterContent();

    EngineOptions options_;
    // The form each form of a run is written in: XHTML knows fewer names.
    std::array<CharRef::Form, 4> formOf_{CharRef::Form::Kept, CharRef::Form::Decimal,
                                         CharRef::Form::NamedElseDecimal, CharRef::Form::Percent};
    // Only read while ConvertTwoByte is off.
    const TwoByteRule* twoByteRule_;
    ByteWidths byteWidths_;
    // The code page cannot hold supplementary characters.
    bool pairsConverted_ = false;

    // Scanner state; it carries over from one ConvertStrings call to the next.
    int tagDepth_ = 0;
    bool inHrefValue_ = false;
    bool hrefArmed_ = false;
    bool afterFragment_ = false;

    // Where in the markup the scanner is; it carries over like tagDepth_.
    Markup markup_ = Markup::Tag;
    Attribute attribute_ = Attribute::TagName;
    char16_t attributeQuote_ = 0;
    // Where a comment may end (NextCommentState), or the brackets before the
    // end of a CDATA section.
    int commentState_ = 0;
    // The tag being read: its name in lower case, whether it ends an element,
    // whether it closes itself ("/>"), and the attribute read ahead for the
    // elements that need one (annotation-xml, font).
    std::array<char16_t, 16> tagName_{};
    std::uint8_t tagNameLength_ = 0;
    bool endTag_ = false;
    bool selfClosing_ = false;
    bool htmlEncoding_ = false;
    Content content_ = Content::Data;
    // The end tag name that ends RcData or RawText.
    std::u16string_view contentEnd_;
    // The dashes before the current character in a script's contents.
    int rawDashes_ = 0;
    // The svg and math content open around the scanner.
    ForeignContent foreign_{true};
    // Where the flowing text of a page is, followed while break tags are
    // inserted: the part of the page, and the open tables (T) with their
    // cells (C), select lists (S) and preformatted texts (P), innermost last.
    enum class Page : std::uint8_t { Body, BeforeBody, AfterBody };
    Page page_ = Page::Body;
    std::u16string flow_;
    // The scanner is in the address of a mailto: link target (before its
    // "?"), the only part of a URL whose characters may take the percent
    // form: a mail program decodes it, while any other URL would be another
    // string to scripts, selectors and crawlers.
    bool mailAddress_ = false;
};
