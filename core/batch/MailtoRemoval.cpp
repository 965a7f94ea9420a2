#include "core/batch/MailtoRemoval.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/HtmlPlaces.h"
#include "core/batch/PageWindows.h"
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

// The mail links taken out of a page read window by window, each from a
// cut, and the rest handed to out as it is read: the same text as
// RemoveMailtoLinks, the look-alike step drawing in the same order. A link
// stays open from one window into the next; its text is written as it
// comes, the tag that ends it (any link tag) telling where.
class WindowedRemoval {
public:
    WindowedRemoval(const std::function<std::u16string(const std::u16string&)>& ocrStep,
                    const ProgressCallback& progress, std::size_t pageSize,
                    const std::function<void(std::u16string_view)>& out)
        : ocrStep_(ocrStep), progress_(progress), pageSize_(pageSize), out_(out) {}

    // The window that starts base units into the page, read from state.
    void Take(std::u16string_view window, std::size_t base, const HtmlPlaces::ReadingState& state) {
        window_ = window;
        base_ = base;
        HtmlPlaces::ForEachRegion(
            window, [this](const HtmlPlaces::Region& region) { InLinkText(region); },
            [this](const Tag& tag) { AtTag(tag); }, &state);
        CopyTo(window.size());
    }

    // The page has ended.
    void Finish() {
        if (open_ && progress_)
            progress_(pageSize_, pageSize_);
    }

private:
    // A region of an open link's text, with the look-alike step where a
    // person reads it; a link tag's values are none: it ends the text.
    void InLinkText(const HtmlPlaces::Region& region) {
        if (!open_ || !ocrStep_ || region.kind == HtmlPlaces::Kind::Markup ||
            (region.kind == HtmlPlaces::Kind::Value && region.element == u"a"))
            return;
        CopyTo(region.start);
        const std::u16string piece(window_.substr(region.start, region.end - region.start));
        if (!ReadByAPerson(region))
            out_(piece);
        else if (region.kind == HtmlPlaces::Kind::Value)
            out_(SafeForValue(ocrStep_(piece), region.quote));
        else
            out_(ocrStep_(piece));
        copied_ = base_ + region.end;
    }

    void AtTag(const Tag& tag) {
        if (tag.name != u"a")
            return;
        if (open_) {
            CopyTo(tag.start);
            if (!span_.empty())
                out_(u"</span>");
            copied_ = base_ + (tag.endTag ? tag.end : tag.start);
            open_ = false;
            if (progress_)
                progress_(copied_, pageSize_);
            if (tag.endTag)
                return;
        }
        if (IsMailLink(window_, tag)) {
            CopyTo(tag.start);
            span_ = SpanOpener(window_, tag);
            out_(span_);
            copied_ = base_ + tag.end;
            open_ = true;
        }
    }

    // The window as it stands up to to.
    void CopyTo(std::size_t to) {
        const std::size_t from = copied_ - base_;
        if (to > from)
            out_(window_.substr(from, to - from));
        copied_ = std::max(copied_, base_ + to);
    }

    const std::function<std::u16string(const std::u16string&)>& ocrStep_;
    const ProgressCallback& progress_;
    std::size_t pageSize_;
    const std::function<void(std::u16string_view)>& out_;
    std::u16string_view window_;
    std::size_t base_ = 0;
    // Where in the page the text handed out ends.
    std::size_t copied_ = 0;
    bool open_ = false;
    std::u16string span_;
};

// The look-alike step of each link text, within the result's limit for a
// page of that size; growth tells how much longer it has made the page.
std::function<std::u16string(const std::u16string&)>
LookAlikeStep(cOCREngine& ocr, std::size_t pageSize, std::ptrdiff_t& growth) {
    const std::size_t limit = BatchFiles::ResultLimit(pageSize);
    return [&ocr, &growth, pageSize, limit](const std::u16string& linkText) {
        std::u16string result;
        ocr.Execute_OCR_step(linkText, result);
        growth += static_cast<std::ptrdiff_t>(result.size()) -
                  static_cast<std::ptrdiff_t>(linkText.size());
        if (static_cast<std::ptrdiff_t>(pageSize) + growth > static_cast<std::ptrdiff_t>(limit))
            throw ResultTooLarge(limit);
        return result;
    };
}

// The page's mail links taken out as it is read window by window, never
// whole in memory: false, with nothing written, where it asks for the
// whole-page reading: it does not decode (that reading tells why), its look-
// alikes follow a caller's seed, mail targets stay in it once its links are
// out (which the address rewrite encodes), it has no cut in the most units of
// a window or grows past the limit.
bool RemovedInWindows(const BatchFiles::Paths& paths, const BatchOptions& options,
                      const ProgressCallback& progress, const WindowSizes& sizes) {
    const PageReading reading = BatchFiles::ReadingOfPage(paths.Source);
    std::optional<ScannedPage> scan;
    try {
        scan = ScanPage(paths.Source, reading, options.ocrDefence ? "/ORM" : "/RM", options.seed,
                        sizes);
    } catch (const FileError&) {
        return false;
    }
    if (!scan)
        return false;
    // An empty page has no link to remove either: the destination gets its copy.
    if (!scan->mailto) {
        BatchFiles::CopyOver(paths);
        return true;
    }
    BatchFiles::RepeatableDraws draws(scan->hash);
    // The whole page's look-alikes are drawn again from the start.
    if (options.ocrDefence && !draws.Restart())
        return false;
    std::unique_ptr<cOCREngine> ocr;
    std::function<std::u16string(const std::u16string&)> ocrStep;
    std::ptrdiff_t growth = 0;
    if (options.ocrDefence) {
        ocr = BatchFiles::OcrEngine(options);
        ocrStep = LookAlikeStep(*ocr, scan->size, growth);
    }
    TextFileWriter output(paths.Destination, &scan->format, true);
    MailtoWatch targets;
    bool kept = false;
    const std::function<void(std::u16string_view)> out = [&](std::u16string_view piece) {
        kept = targets.Sees(piece);
        if (!kept)
            output.Write(piece);
    };
    WindowedRemoval removal(ocrStep, progress, scan->size, out);
    PageWindows windows(paths.Source, reading, sizes);
    std::size_t base = 0;
    const auto cutting = [&](std::u16string_view text, const HtmlPlaces::ReadingState& state,
                             std::size_t before) {
        std::optional<HtmlPlaces::Cut> cut = before < text.size()
                                                 ? HtmlPlaces::LastCut(text, state, before)
                                                 : HtmlPlaces::Cut{text.size(), {}};
        if (cut) {
            removal.Take(text.substr(0, cut->at), base, state);
            base += cut->at;
        }
        return cut;
    };
    try {
        for (PageWindows::Read read; (read = windows.Next(cutting)) != PageWindows::Read::End;)
            if (read == PageWindows::Read::Uncut || kept)
                return false;
    } catch (const ResultTooLarge&) {
        return false;
    }
    if (kept)
        return false;
    removal.Finish();
    output.Commit();
    return true;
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
    RemoveMailtoLinksReading(source, destination, options, progress, WindowSizes{});
}

void RemoveMailtoLinksReading(const std::u16string& source, const std::u16string& destination,
                              const BatchOptions& options, const ProgressCallback& progress,
                              const std::optional<WindowSizes>& windows) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    if (windows && paths.Source != u"-" && paths.Destination != u"-" &&
        RemovedInWindows(paths, options, progress, *windows))
        return;
    TextFormat format;
    std::u16string text =
        ReadPageFile(paths.Source, BatchFiles::ReadingOfPage(paths.Source), &format);
    // An empty page has no link to remove either: the destination gets its copy.
    if (!HoldsMailto(text)) {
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
        ocrStep = LookAlikeStep(*ocr, text.size(), growth);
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
