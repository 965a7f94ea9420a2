#include "core/batch/MailtoRemoval.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/HtmlPlaces.h"
#include "core/text/TextFile.h"
#include "engine/HtmlText.h"

#include <algorithm>

namespace {

using HtmlPlaces::Tag;

bool ContainsMailto(std::u16string_view text) {
    for (std::size_t at = text.find(u':'); at != text.npos; at = text.find(u':', at + 1))
        if (at >= 6 && HtmlText::StartsWithIgnoringCase(text.substr(at - 6), u"mailto:"))
            return true;
    return false;
}

bool IsMailLink(std::u16string_view page, const Tag& tag) {
    if (tag.endTag || tag.name != u"a")
        return false;
    // The first href of a tag is the one the browser follows.
    for (const Tag::Attribute& attribute : tag.attributes) {
        if (attribute.name != u"href")
            continue;
        std::u16string_view value =
            page.substr(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
        while (!value.empty() && HtmlText::IsBlank(value.front()))
            value.remove_prefix(1);
        return attribute.hasValue && HtmlText::StartsWithIgnoringCase(value, u"mailto:");
    }
    return false;
}

// The span that keeps a mail link's other attributes as they were written;
// empty when the link has none.
std::u16string SpanOpener(std::u16string_view page, const Tag& tag) {
    std::u16string kept;
    for (const Tag::Attribute& attribute : tag.attributes)
        if (attribute.name != u"href")
            kept += u" " +
                    std::u16string(page.substr(attribute.start, attribute.end - attribute.start));
    return kept.empty() ? u"" : u"<span" + kept + u">";
}

// The link text from start to end, with the look-alike step on what a
// person reads of it (its text, title and alt values) and nothing else.
std::u16string LinkText(std::u16string_view page, const std::vector<HtmlPlaces::Region>& regions,
                        std::size_t start, std::size_t end,
                        const std::function<std::u16string(const std::u16string&)>& ocrStep) {
    if (!ocrStep)
        return std::u16string(page.substr(start, end - start));
    std::u16string text;
    auto region =
        std::upper_bound(regions.begin(), regions.end(), start,
                         [](std::size_t at, const HtmlPlaces::Region& r) { return at < r.start; });
    if (region != regions.begin())
        --region;
    for (std::size_t at = start; at < end; ++region) {
        const std::size_t to = std::min(region->end, end);
        const std::u16string piece(page.substr(at, to - at));
        if (ReadByAPerson(*region))
            text += region->kind == HtmlPlaces::Kind::Value
                        ? SafeForValue(ocrStep(piece), region->quote)
                        : ocrStep(piece);
        else
            text += piece;
        at = to;
    }
    return text;
}

} // namespace

// A link ends where the next link tag stands: its end tag, or the start of
// another link, which the parser takes as the end of this one.
std::u16string
RemoveMailtoLinks(const std::u16string& page,
                  const std::function<std::u16string(const std::u16string&)>& ocrStep,
                  const ProgressCallback& progress) {
    const HtmlPlaces::Parsed parsed = HtmlPlaces::Parse(page);
    const std::vector<Tag>& tags = parsed.tags;
    std::u16string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!IsMailLink(page, tags[i]))
            continue;
        std::size_t next = i + 1;
        while (next < tags.size() && tags[next].name != u"a")
            ++next;
        const bool ended = next < tags.size();
        const bool closed = ended && tags[next].endTag;
        const std::size_t textEnd = ended ? tags[next].start : page.size();
        const std::u16string span = SpanOpener(page, tags[i]);
        out.append(page, copied, tags[i].start - copied);
        out += span + LinkText(page, parsed.regions, tags[i].end, textEnd, ocrStep);
        if (ended && !span.empty())
            out += u"</span>";
        copied = closed ? tags[next].end : textEnd;
        i = closed ? next : next - 1;
        if (progress)
            progress(copied, page.size());
    }
    out.append(page, copied);
    return out;
}

void RemoveMailtoLinksInFile(const std::u16string& source, const std::u16string& destination,
                             bool ocrDefence, const std::u16string& dictionaryFile,
                             const std::u16string& customStringsFile,
                             const ProgressCallback& progress) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    TextFormat format;
    const std::u16string text = ReadTextFile(paths.Source, &format);
    // An empty page has no link to remove either: the destination gets its copy.
    if (!ContainsMailto(text)) {
        BatchFiles::CopyOver(paths);
        return;
    }
    std::unique_ptr<cOCREngine> ocr;
    std::function<std::u16string(const std::u16string&)> ocrStep;
    // How much longer the look-alikes have made the page so far.
    std::ptrdiff_t growth = 0;
    if (ocrDefence) {
        ocr = BatchFiles::OcrEngine(dictionaryFile, customStringsFile);
        const std::size_t limit = BatchFiles::ResultLimit(text.size());
        ocrStep = [&ocr, &growth, &text, limit](const std::u16string& linkText) {
            std::u16string result;
            ocr->Execute_OCR_step(linkText, result);
            growth += static_cast<std::ptrdiff_t>(result.size()) -
                      static_cast<std::ptrdiff_t>(linkText.size());
            if (static_cast<std::ptrdiff_t>(text.size()) + growth >
                static_cast<std::ptrdiff_t>(limit))
                throw ResultTooLarge(limit);
            return result;
        };
    }
    const std::u16string result =
        BatchFiles::WithinLimit(paths, [&] { return RemoveMailtoLinks(text, ocrStep, progress); });
    WriteTextFile(paths.Destination, result, &format, true);
}
