#include "core/batch/AddressRewrite.h"

#include "core/batch/HiddenDecoys.h"
#include "core/text/Utf.h"
#include "engine/HtmlText.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <map>
#include <tuple>

using HtmlPlaces::Kind;
using PlacedRewrite::Mend;
using PlacedRewrite::Spot;

bool ReadByAPerson(const HtmlPlaces::Region& region) {
    switch (region.kind) {
    case Kind::Text:
    case Kind::ReadText:
        return true;
    case Kind::Value:
        return region.attribute == u"title" || region.attribute == u"alt";
    default:
        return false;
    }
}

namespace {

constexpr int MixedForm = 2;

// The form of text where no script can stand.
int WithoutScript(int encodeType) {
    return encodeType > MixedForm ? MixedForm : encodeType;
}

class AddressMender {
public:
    AddressMender(const std::u16string& page, const std::vector<std::u16string>& targets,
                  VentleCore& core, const AddressForms& forms)
        : page_(page), targets_(targets), core_(core), forms_(forms) {}

    std::optional<Mend> operator()(std::size_t target, const Spot& spot) {
        if (forms_.only && !forms_.only(spot))
            return std::nullopt;
        if (BeyondEncoding(spot)) {
            if (Removable(spot))
                return Mend{*forms_.removal};
            if ((forms_.scriptStrings || forms_.jsonStrings) && !forms_.removal &&
                InScriptLiteral(page_, spot, targets_[target].size(), literals_) &&
                (forms_.scriptStrings || literals_.isJson))
                return Mend{ScriptLiterals::WithoutAtSign(targets_[target])};
            return std::nullopt;
        }
        const HtmlPlaces::Region& region = *spot.region;
        if (forms_.removal) {
            if (spot.linkTarget)
                return Mend{u"", Mend::Span::Attribute};
            return Mend{*forms_.removal};
        }
        const bool decoys = HasHiddenDecoys(forms_.textEncodeType);
        if (spot.linkTarget && forms_.textEncodeType == ScriptFileForm)
            return Mend{WithLinkData(target, spot, region), Mend::Span::Attribute};
        if (spot.linkTarget && decoys)
            return Mend{DecoyLinkTarget(target, spot.scheme, region.quote), Mend::Span::Value};
        // The header fields after the address stay as they are, and the
        // addresses in them take their own forms; the script file restores
        // no such link (its target reaches the mail program all the same).
        if (spot.linkAddress && decoys)
            return Mend{DecoyLinkTarget(target, spot.scheme, region.quote), Mend::Span::ValueStart};
        if (spot.linkTarget)
            return Mend{LinkTarget(target, spot.scheme, region.quote), Mend::Span::Value};
        const bool lookAlike = forms_.lookAlike && ReadByAPerson(region);
        if (region.kind == Kind::Value)
            return Mend{InValue(target, lookAlike, region.quote)};
        if (region.kind == Kind::Text && decoys)
            return Mend{WithDecoys(target, lookAlike)};
        const int type = region.kind == Kind::Text ? forms_.textEncodeType
                                                   : WithoutScript(forms_.textEncodeType);
        if (type > MixedForm && forms_.noScript)
            return Mend{WithNoScript(target, type, lookAlike)};
        return Mend{Converted(target, type, lookAlike)};
    }

private:
    // Removal reaches script and style too: the user asked for the text to go.
    bool Removable(const Spot& spot) const {
        return forms_.removal && spot.region && spot.region->kind == Kind::Raw;
    }

    // The converted value of href="mailto:A", in the original quote, with
    // "mailto:" in the page's own letters.
    std::u16string LinkTarget(std::size_t target, const std::u16string& scheme, char16_t quote) {
        return Cached({target, -1, false, quote, scheme}, [&] {
            core_.SetOptions(core_.Options().InForm(MixedForm));
            const std::u16string tag =
                core_.ConvertStrings(u"<a href=\"" + scheme + targets_[target] + u"\">", u"");
            // The value between the quotes that follow "href=".
            const std::size_t open = tag.find(u'"');
            const std::size_t close = tag.rfind(u'"');
            return SafeForValue(tag.substr(open + 1, close - open - 1), quote);
        });
    }

    std::u16string DecoyLinkTarget(std::size_t target, const std::u16string& scheme,
                                   char16_t quote) {
        constexpr int decoyTarget = -3;
        return Cached({target, decoyTarget, false, quote, scheme}, [&] {
            return SafeForValue(HiddenDecoys::LinkTarget(scheme, targets_[target]), quote);
        });
    }

    // The target in the reference form, for readers without scripts, and
    // the address hidden in the data attribute the script file reads; the
    // attribute's name as the page wrote it.
    std::u16string WithLinkData(std::size_t target, const Spot& spot,
                                const HtmlPlaces::Region& region) {
        const char16_t quote = region.quote ? region.quote : u'"';
        const std::size_t nameEnd = page_.find_first_of(u"= \t\r\n\f", region.attributeStart);
        const std::u16string name =
            page_.substr(region.attributeStart, nameEnd - region.attributeStart);
        if (!pageKey_)
            pageKey_ = static_cast<unsigned char>(1 + Random::Below(255));
        return name + u"=" + quote + DecoyLinkTarget(target, spot.scheme, quote) + quote + u" " +
               std::u16string(HiddenDecoys::LinkDataName) + u"=\"" +
               HiddenDecoys::LinkData(targets_[target], *pageKey_) + u"\"";
    }

    std::u16string WithDecoys(std::size_t target, bool lookAlike) {
        return Cached({target, HiddenDecoysForm, lookAlike, 0, u""}, [&] {
            return HiddenDecoys::InText(lookAlike ? LookAlike(target) : targets_[target], core_);
        });
    }

    // The mixed form made safe for an attribute value in the quote.
    std::u16string InValue(std::size_t target, bool lookAlike, char16_t quote) {
        constexpr int valueForm = -2;
        return Cached({target, valueForm, lookAlike, quote, u""},
                      [&] { return SafeForValue(Converted(target, MixedForm, lookAlike), quote); });
    }

    std::u16string Converted(std::size_t target, int type, bool lookAlike) {
        return Cached({target, type, lookAlike, 0, u""}, [&] {
            core_.SetOptions(core_.Options().InForm(type));
            return core_.ConvertStrings(lookAlike ? LookAlike(target) : targets_[target], u"");
        });
    }

    // The script and, right after it with nothing between that a reader
    // would read as a blank, the same text for readers without scripts.
    std::u16string WithNoScript(std::size_t target, int type, bool lookAlike) {
        constexpr int noScriptForms = -10;
        return Converted(target, type, lookAlike) +
               Cached({target, noScriptForms - type, lookAlike, 0, u""}, [&] {
                   core_.SetOptions(core_.Options().InForm(type));
                   return NoScriptSection(core_, lookAlike ? LookAlike(target) : targets_[target]);
               });
    }

    // One look-alike form per target, as one run of the step would give.
    const std::u16string& LookAlike(std::size_t target) {
        auto found = lookAlikes_.find(target);
        if (found == lookAlikes_.end())
            found = lookAlikes_.emplace(target, forms_.lookAlike(targets_[target])).first;
        return found->second;
    }

    using Key = std::tuple<std::size_t, int, bool, char16_t, std::u16string>;
    template <typename Make> std::u16string Cached(const Key& key, Make make) {
        auto found = cache_.find(key);
        if (found == cache_.end())
            found = cache_.emplace(key, make()).first;
        return found->second;
    }

    const std::u16string& page_;
    const std::vector<std::u16string>& targets_;
    VentleCore& core_;
    const AddressForms& forms_;
    ScriptLiteralCache literals_;
    std::map<std::size_t, std::u16string> lookAlikes_;
    std::map<Key, std::u16string> cache_;
    // The key of the script-file form's link data, one for the page.
    std::optional<unsigned char> pageKey_;
};

} // namespace

bool BeyondEncoding(const Spot& spot) {
    return !spot.region || spot.region->kind == Kind::Raw || spot.region->kind == Kind::Markup;
}

std::u16string RewriteAddresses(const std::u16string& page,
                                const std::vector<std::u16string>& targets, VentleCore& core,
                                const AddressForms& forms,
                                const std::function<void(std::size_t)>& turn,
                                PlacedRewrite::Passes* passes) {
    return PlannedAddressRewrite(page, targets, core, forms, turn, passes).Text(passes);
}

PlacedRewrite::Rewritten PlannedAddressRewrite(const std::u16string& page,
                                               const std::vector<std::u16string>& targets,
                                               VentleCore& core, const AddressForms& forms,
                                               const std::function<void(std::size_t)>& turn,
                                               PlacedRewrite::Passes* passes) {
    AddressMender mender(page, targets, core, forms);
    return PlacedRewrite::Planned(
        page, targets, [&](std::size_t target, const Spot& spot) { return mender(target, spot); },
        turn, passes);
}

std::u16string
PlaceLookAlikes(const std::u16string& page, const std::vector<std::u16string>& targets,
                const std::function<std::u16string(const std::u16string&)>& lookAlike,
                PlacedRewrite::Passes* passes) {
    std::map<std::size_t, std::u16string> alike;
    return PlacedRewrite::Rewrite(
        page, targets,
        [&](std::size_t target, const Spot& spot) {
            if (!spot.region || !ReadByAPerson(*spot.region))
                return std::optional<Mend>();
            auto found = alike.find(target);
            if (found == alike.end())
                found = alike.emplace(target, lookAlike(targets[target])).first;
            return std::optional<Mend>(Mend{spot.region->kind == Kind::Value
                                                ? SafeForValue(found->second, spot.region->quote)
                                                : found->second});
        },
        {}, passes);
}

std::u16string NoScriptSection(VentleCore& core, const std::u16string& text) {
    return u"<noscript>" + core.NoScriptText(text) + u"</noscript>";
}

bool InScriptLiteral(const std::u16string& page, const Spot& spot, std::u16string::size_type length,
                     ScriptLiteralCache& literals) {
    if (!spot.region || spot.region->kind != Kind::Raw)
        return false;
    const HtmlPlaces::Region& script = *spot.region;
    if (literals.scriptStart != script.start) {
        literals.scriptStart = script.start;
        literals.isScript = ScriptLiterals::IsScriptContent(page, script.start);
        literals.isJson = ScriptLiterals::IsJsonContent(page, script.start);
        literals.spans = literals.isScript
                             ? ScriptLiterals::LiteralSpans(std::u16string_view(page).substr(
                                   script.start, script.end - script.start))
                             : std::vector<ScriptLiterals::Span>{};
    }
    return literals.isScript && ScriptLiterals::Holds(literals.spans, spot.start - script.start,
                                                      spot.start - script.start + length);
}

std::vector<std::size_t> CountBeyondRepair(const std::u16string& page,
                                           const std::vector<std::u16string>& targets) {
    std::vector<std::size_t> counts(targets.size());
    ScriptLiteralCache literals;
    PlacedRewrite::Rewrite(page, targets, [&](std::size_t target, const Spot& spot) {
        if (BeyondEncoding(spot) && !InScriptLiteral(page, spot, targets[target].size(), literals))
            ++counts[target];
        return std::optional<Mend>();
    });
    return counts;
}

std::u16string SafeForValue(const std::u16string& text, char16_t quote) {
    const auto ends = [quote](char16_t c) {
        if (quote)
            return c == quote;
        return HtmlText::IsBlank(c) || c == u'"' || c == u'\'' || c == u'<' || c == u'>' ||
               c == u'=' || c == u'`';
    };
    std::u16string safe;
    for (char16_t c : text) {
        if (ends(c))
            safe += u"&#" + Utf::FromUtf8(std::to_string(static_cast<int>(c))) + u";";
        else
            safe += c;
    }
    return safe;
}
