#include "core/batch/MailtoRemoval.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/HtmlPlaces.h"
#include "core/ocr/LineList.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/CodePage.h"
#include "core/text/TextFile.h"
#include "engine/HtmlText.h"
#include "engine/VentleCore.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using HtmlPlaces::Tag;

bool ContainsMailto(std::u16string_view text) {
    for (std::size_t at = text.find(u':'); at != text.npos; at = text.find(u':', at + 1))
        if (at >= 6 && HtmlText::StartsWithIgnoringCase(text.substr(at - 6), u"mailto:"))
            return true;
    return false;
}

// Whether an attribute value is a mailto: target, blanks before it aside.
bool IsMailtoValue(std::u16string_view value) {
    while (!value.empty() && HtmlText::IsBlank(value.front()))
        value.remove_prefix(1);
    return HtmlText::StartsWithIgnoringCase(value, u"mailto:");
}

// The mailto targets that stay in the page once its mail links are gone:
// the author's link (<link rev="made" href="mailto:...">) and a form's
// action. Their addresses are encoded as the address encoder encodes them,
// and the page goes to output as it is rewritten.
void WriteWithEncodedMailTargets(const std::u16string& page, const BatchOptions& batch, bool xhtml,
                                 TextFileWriter& output) {
    const std::vector<std::u16string> targets =
        DistinctLineListItems(cSearchMA().SearchMailAddress(page));
    if (targets.empty()) {
        output.Write(page);
        return;
    }
    const int encodeType = batch.encodeType;
    EngineOptions options = EnginePresets::Address(encodeType, static_cast<short>(batch.hexCode));
    options.xhtml = xhtml;
    VentleCore core(options, CodePage::ProgramTwoByteRule());
    AddressForms forms;
    forms.textEncodeType = encodeType;
    forms.only = [&page](const PlacedRewrite::Spot& spot) {
        const HtmlPlaces::Region* value = spot.region;
        if (!value || value->kind != HtmlPlaces::Kind::Value)
            return false;
        const bool kept = (value->element == u"link" && value->attribute == u"href") ||
                          (value->element == u"form" && value->attribute == u"action");
        return kept && IsMailtoValue(std::u16string_view(page).substr(value->start,
                                                                      value->end - value->start));
    };
    PlannedAddressRewrite(page, targets, core, forms).WriteTo([&output](std::u16string_view piece) {
        output.Write(piece);
    });
}

bool IsMailLink(std::u16string_view page, const Tag& tag) {
    if (tag.endTag || tag.name != u"a")
        return false;
    // The first href of a tag is the one the browser follows.
    for (const Tag::Attribute& attribute : tag.attributes) {
        if (attribute.name != u"href")
            continue;
        return attribute.hasValue &&
               IsMailtoValue(
                   page.substr(attribute.valueStart, attribute.valueEnd - attribute.valueStart));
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

// A mail link: its opening tag from start to textStart, its text up to
// textEnd, and where the page goes on after it (after its closing tag).
struct MailLink {
    std::size_t start = 0;
    std::size_t textStart = 0;
    std::size_t textEnd = 0;
    std::size_t resume = 0;
    // The span opener that keeps the link's other attributes.
    std::u16string span;
    // Whether another link tag ends the text, which the span then closes
    // before.
    bool ended = false;
};

// The mail links of the page, in order. A link ends where the next link tag
// stands: its end tag, or the start of another link, which the parser takes
// as the end of this one. Only link tags are looked at, and none is kept.
std::vector<MailLink> MailLinks(std::u16string_view page) {
    std::vector<MailLink> links;
    std::optional<MailLink> open;
    HtmlPlaces::ForEachRegion(
        page, [](const HtmlPlaces::Region&) {},
        [&](const Tag& tag) {
            if (tag.name != u"a")
                return;
            if (open) {
                open->textEnd = tag.start;
                open->ended = true;
                open->resume = tag.endTag ? tag.end : tag.start;
                links.push_back(std::move(*open));
                open.reset();
                if (tag.endTag)
                    return;
            }
            if (IsMailLink(page, tag))
                open = MailLink{tag.start, tag.end, 0, 0, SpanOpener(page, tag), false};
        });
    if (open) {
        open->textEnd = open->resume = page.size();
        links.push_back(std::move(*open));
    }
    return links;
}

// The link texts with the look-alike step on what a person reads of them
// (their text, title and alt values) and nothing else, taken in one walk of
// the page's regions that keeps none of them.
std::vector<std::u16string>
ProtectedTexts(std::u16string_view page, const std::vector<MailLink>& links,
               const std::function<std::u16string(const std::u16string&)>& ocrStep) {
    std::vector<std::u16string> texts(links.size());
    std::size_t next = 0;
    HtmlPlaces::ForEachRegion(page, [&](const HtmlPlaces::Region& region) {
        // A region of markup can run through the texts of several links.
        for (std::size_t l = next; l < links.size() && links[l].textStart < region.end; ++l) {
            const std::size_t from = std::max(region.start, links[l].textStart);
            const std::size_t to = std::min(region.end, links[l].textEnd);
            if (from < to) {
                const std::u16string piece(page.substr(from, to - from));
                if (!ReadByAPerson(region))
                    texts[l] += piece;
                else if (region.kind == HtmlPlaces::Kind::Value)
                    texts[l] += SafeForValue(ocrStep(piece), region.quote);
                else
                    texts[l] += ocrStep(piece);
            }
            if (links[l].textEnd <= region.end && l == next)
                ++next;
        }
    });
    return texts;
}

} // namespace

std::u16string
RemoveMailtoLinks(const std::u16string& page,
                  const std::function<std::u16string(const std::u16string&)>& ocrStep,
                  const ProgressCallback& progress) {
    const std::vector<MailLink> links = MailLinks(page);
    const std::vector<std::u16string> texts =
        ocrStep ? ProtectedTexts(page, links, ocrStep) : std::vector<std::u16string>();
    std::u16string out;
    // Taking the links out makes the page shorter, the look-alikes seldom longer.
    out.reserve(page.size());
    std::size_t copied = 0;
    for (std::size_t l = 0; l < links.size(); ++l) {
        const MailLink& link = links[l];
        out.append(page, copied, link.start - copied);
        out += link.span;
        if (ocrStep)
            out += texts[l];
        else
            out.append(page, link.textStart, link.textEnd - link.textStart);
        if (link.ended && !link.span.empty())
            out += u"</span>";
        copied = link.resume;
        if (progress)
            progress(copied, page.size());
    }
    out.append(page, copied);
    return out;
}

void RemoveMailtoLinksInFile(const std::u16string& source, const std::u16string& destination,
                             const BatchOptions& options, const ProgressCallback& progress) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    TextFormat format;
    std::u16string text =
        ReadPageFile(paths.Source, BatchFiles::ReadingOfPage(paths.Source), &format);
    // An empty page has no link to remove either: the destination gets its copy.
    if (!ContainsMailto(text)) {
        BatchFiles::CopyOver(paths);
        return;
    }
    const BatchFiles::RepeatableDraws draws(text, options.ocrDefence ? "/ORM" : "/RM",
                                            options.seed);
    std::unique_ptr<cOCREngine> ocr;
    std::function<std::u16string(const std::u16string&)> ocrStep;
    // How much longer the look-alikes have made the page so far.
    std::ptrdiff_t growth = 0;
    if (options.ocrDefence) {
        ocr = BatchFiles::OcrEngine(options);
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
    const bool xhtml = BatchFiles::IsXhtmlPage(paths.Source, text);
    const std::u16string removed =
        BatchFiles::WithinLimit(paths, [&] { return RemoveMailtoLinks(text, ocrStep, progress); });
    // Only the page without its links is held while it is rewritten and written.
    std::u16string().swap(text);
    TextFileWriter output(paths.Destination, &format, true);
    WriteWithEncodedMailTargets(removed, options, xhtml, output);
    output.Commit();
}
