#include "core/batch/MailtoRemoval.h"

#include "core/batch/BatchFiles.h"
#include "core/text/TextFile.h"

namespace {

constexpr std::u16string_view MailtoTarget = u"href=\"mailto:";
constexpr std::u16string_view LinkEnd = u"</a>";
constexpr std::size_t None = std::u16string::npos;

// "<a" opens a link only as a whole element name: abbr, area and the like do not count.
bool OpensLink(const std::u16string& text, std::size_t at) {
    if (at + 2 >= text.size())
        return false;
    const char16_t next = text[at + 2];
    return next == u' ' || next == u'>' || next == u'\r' || next == u'\n';
}

// Searches that only ever move forward remember their last hit, so that a long
// page with few mail links is not searched again to its end for every link.
class ForwardSearch {
public:
    ForwardSearch(const std::u16string& text, std::u16string_view pattern, bool linkStart = false)
        : text_(text), pattern_(pattern), linkStart_(linkStart) {}

    std::size_t From(std::size_t from) {
        if (hit_ == None && searched_ && from >= searchedFrom_)
            return None;
        if (searched_ && hit_ != None && hit_ >= from)
            return hit_;
        searched_ = true;
        searchedFrom_ = from;
        hit_ = text_.find(pattern_, from);
        while (linkStart_ && hit_ != None && !OpensLink(text_, hit_))
            hit_ = text_.find(pattern_, hit_ + 1);
        return hit_;
    }

private:
    const std::u16string& text_;
    std::u16string_view pattern_;
    bool linkStart_;
    bool searched_ = false;
    std::size_t searchedFrom_ = 0;
    std::size_t hit_ = None;
};

// The span that keeps a mail link's other attributes, from its opening tag;
// empty when the link has none.
std::u16string SpanOpener(std::u16string tag) {
    std::u16string kept;
    for (std::size_t blank = tag.find(u' '); blank != None; blank = tag.find(u' ')) {
        kept += tag.substr(0, blank);
        tag.erase(0, blank + 1);
        if (kept == u"<a")
            kept.clear();
        // Up to and including the first quote, then up to and including the next:
        // name, "=" and the quoted value.
        std::u16string attribute;
        for (int quote = 0; quote < 2; ++quote) {
            const std::size_t q = tag.find(u'"');
            const std::size_t length = q == None ? 0 : q + 1;
            attribute += tag.substr(0, length);
            tag.erase(0, length);
        }
        if (!attribute.starts_with(u"href="))
            kept += u" " + attribute;
    }
    return kept.empty() ? u"" : u"<span" + kept + u">";
}

class LinkRemover {
public:
    LinkRemover(const std::u16string& text,
                const std::function<std::u16string(const std::u16string&)>& ocrStep,
                const ProgressCallback& progress)
        : text_(text), ocrStep_(ocrStep), progress_(progress), links_(text, u"<a", true),
          mailtos_(text, MailtoTarget), closers_(text, LinkEnd) {}

    std::u16string Run() {
        while (!RestEmpty()) {
            const std::size_t link = links_.From(pos_);
            if (link == None)
                break;
            out_ += TakeRest(link);
            const std::size_t close = text_.find(u'>', pos_);
            const std::size_t mailto = mailtos_.From(pos_);
            if (mailto == None)
                break;
            if (close != None && mailto < close)
                RemoveLink(close);
            else
                CopyElement();
            if (progress_)
                progress_(pos_, text_.size());
        }
        out_ += TakeRest(text_.size());
        return std::move(out_);
    }

private:
    bool RestEmpty() const { return prefix_.empty() && pos_ >= text_.size(); }

    // The rest up to a position of the text, the pending "</span>" in front.
    std::u16string TakeRest(std::size_t end) {
        std::u16string part = prefix_ + text_.substr(pos_, end - pos_);
        prefix_.clear();
        pos_ = end;
        return part;
    }

    std::u16string Protected(const std::u16string& linkText) const {
        return ocrStep_ ? ocrStep_(linkText) : linkText;
    }

    void CopyElement() {
        const std::size_t closer = closers_.From(pos_);
        out_ += TakeRest(closer == None ? text_.size() : closer + LinkEnd.size());
    }

    void RemoveLink(std::size_t tagClose) {
        std::u16string span = SpanOpener(TakeRest(tagClose + 1));
        for (;;) {
            const std::size_t nextLink = links_.From(pos_);
            const std::size_t closer = closers_.From(pos_);
            if (closer != None && (nextLink == None || closer < nextLink)) {
                out_ += span + Protected(TakeRest(closer));
                pos_ += LinkEnd.size();
                CloseSpan(span);
                return;
            }
            if (closer != None) {
                // Another link starts inside this one's text: keep up to the first "</a>".
                out_ += span + Protected(TakeRest(closer + LinkEnd.size()));
                CloseSpan(span);
                span.clear();
                continue;
            }
            out_ += span + Protected(TakeRest(nextLink == None ? text_.size() : nextLink));
            if (nextLink != None)
                CloseSpan(span);
            return;
        }
    }

    void CloseSpan(const std::u16string& span) {
        if (!span.empty())
            prefix_ = u"</span>";
    }

    const std::u16string& text_;
    const std::function<std::u16string(const std::u16string&)>& ocrStep_;
    const ProgressCallback& progress_;
    ForwardSearch links_;
    ForwardSearch mailtos_;
    ForwardSearch closers_;
    std::u16string out_;
    std::u16string prefix_; // a "</span>" that belongs in front of the rest
    std::size_t pos_ = 0;   // where the rest starts in the text
};

} // namespace

std::u16string
RemoveMailtoLinks(const std::u16string& page,
                  const std::function<std::u16string(const std::u16string&)>& ocrStep,
                  const ProgressCallback& progress) {
    return LinkRemover(page, ocrStep, progress).Run();
}

void RemoveMailtoLinksInFile(const std::u16string& source, const std::u16string& destination,
                             bool ocrDefence, const std::u16string& dictionaryFile,
                             const std::u16string& customStringsFile,
                             const ProgressCallback& progress) {
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    TextFormat format;
    const std::u16string text = ReadTextFile(paths.Source, &format);
    // An empty page has no link to remove either: the destination gets its copy.
    if (text.find(MailtoTarget) == None) {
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
