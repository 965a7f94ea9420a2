#include "core/batch/AddressRewrite.h"

#include "core/batch/HiddenDecoys.h"
#include "core/text/Utf.h"
#include "engine/HtmlText.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <algorithm>
#include <map>
#include <numeric>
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

// What an occurrence becomes, told without making it: an occurrence of one
// recipe becomes the same text wherever it stands.
struct Recipe {
    enum class Form {
        Removal,
        WithoutAtSign,
        WithoutAttribute,
        LinkData,
        DecoyLinkTarget,
        DecoyLinkAddress,
        LinkTarget,
        InValue,
        WithDecoys,
        WithNoScript,
        Converted,
    };
    explicit Recipe(Form form, std::size_t target = 0, int type = 0, bool lookAlike = false,
                    char16_t quote = 0, std::u16string scheme = {}, std::u16string name = {})
        : form(form), target(target), type(type), lookAlike(lookAlike), quote(quote),
          scheme(std::move(scheme)), name(std::move(name)) {}

    Form form;
    std::size_t target;
    int type;
    bool lookAlike;
    char16_t quote;
    std::u16string scheme;
    // The name of the link target's attribute as the page wrote it.
    std::u16string name;

    auto operator<=>(const Recipe&) const = default;

    Mend::Span Span() const {
        switch (form) {
        case Form::WithoutAttribute:
        case Form::LinkData:
            return Mend::Span::Attribute;
        case Form::DecoyLinkTarget:
        case Form::LinkTarget:
            return Mend::Span::Value;
        case Form::DecoyLinkAddress:
            return Mend::Span::ValueStart;
        default:
            return Mend::Span::Occurrence;
        }
    }
};

// Tells the recipe of each occurrence in a page, from where it stands.
class AddressPlacing {
public:
    AddressPlacing(std::u16string_view page, const std::vector<std::u16string>& targets,
                   const AddressForms& forms)
        : page_(page), targets_(targets), forms_(forms) {}

    std::optional<Recipe> operator()(std::size_t target, const Spot& spot) {
        using Form = Recipe::Form;
        if (forms_.only && !forms_.only(spot))
            return std::nullopt;
        if (BeyondEncoding(spot)) {
            if (Removable(spot))
                return Recipe{Form::Removal};
            if ((forms_.scriptStrings || forms_.jsonStrings) && !forms_.removal &&
                InScriptLiteral(page_, spot, targets_[target].size(), literals_) &&
                (forms_.scriptStrings || literals_.isJson))
                return Recipe{Form::WithoutAtSign, target};
            return std::nullopt;
        }
        const HtmlPlaces::Region& region = *spot.region;
        if (forms_.removal)
            return Recipe{spot.linkTarget ? Form::WithoutAttribute : Form::Removal};
        const bool decoys = HasHiddenDecoys(forms_.textEncodeType);
        if (spot.linkTarget && forms_.textEncodeType == ScriptFileForm) {
            const std::size_t nameEnd = page_.find_first_of(u"= \t\r\n\f", region.attributeStart);
            return Recipe{Form::LinkData,
                          target,
                          0,
                          false,
                          region.quote,
                          spot.scheme,
                          std::u16string(page_.substr(region.attributeStart,
                                                      nameEnd - region.attributeStart))};
        }
        if (spot.linkTarget && decoys)
            return Recipe{Form::DecoyLinkTarget, target, 0, false, region.quote, spot.scheme};
        // The header fields after the address stay as they are, and the
        // addresses in them take their own forms; the script file restores
        // no such link (its target reaches the mail program all the same).
        if (spot.linkAddress && decoys)
            return Recipe{Form::DecoyLinkAddress, target, 0, false, region.quote, spot.scheme};
        if (spot.linkTarget)
            return Recipe{Form::LinkTarget, target, 0, false, region.quote, spot.scheme};
        const bool lookAlike = forms_.lookAlike && ReadByAPerson(region);
        if (region.kind == Kind::Value)
            return Recipe{Form::InValue, target, 0, lookAlike, region.quote};
        if (region.kind == Kind::Text && decoys)
            return Recipe{Form::WithDecoys, target, 0, lookAlike};
        const int type = region.kind == Kind::Text ? forms_.textEncodeType
                                                   : WithoutScript(forms_.textEncodeType);
        if (type > MixedForm && forms_.noScript)
            return Recipe{Form::WithNoScript, target, type, lookAlike};
        return Recipe{Form::Converted, target, type, lookAlike};
    }

private:
    // Removal reaches script and style too: the user asked for the text to go.
    bool Removable(const Spot& spot) const {
        return forms_.removal && spot.region && spot.region->kind == Kind::Raw;
    }

    std::u16string_view page_;
    const std::vector<std::u16string>& targets_;
    const AddressForms& forms_;
    ScriptLiteralCache literals_;
};

// Makes the text of each recipe, drawing what it draws the first time a
// text is made and keeping it: a recipe made again draws nothing.
class AddressMender {
public:
    AddressMender(const std::vector<std::u16string>& targets, VentleCore& core,
                  const AddressForms& forms)
        : targets_(targets), core_(core), forms_(forms) {}

    Mend operator()(const Recipe& recipe) {
        using Form = Recipe::Form;
        const std::size_t target = recipe.target;
        switch (recipe.form) {
        case Form::Removal:
            return Mend{*forms_.removal};
        case Form::WithoutAtSign:
            return Mend{ScriptLiterals::WithoutAtSign(targets_[target])};
        case Form::WithoutAttribute:
            return Mend{u"", Mend::Span::Attribute};
        case Form::LinkData:
            return Mend{WithLinkData(recipe), Mend::Span::Attribute};
        case Form::DecoyLinkTarget:
        case Form::DecoyLinkAddress:
            return Mend{DecoyLinkTarget(target, recipe.scheme, recipe.quote), recipe.Span()};
        case Form::LinkTarget:
            return Mend{LinkTarget(target, recipe.scheme, recipe.quote), Mend::Span::Value};
        case Form::InValue:
            return Mend{InValue(target, recipe.lookAlike, recipe.quote)};
        case Form::WithDecoys:
            return Mend{WithDecoys(target, recipe.lookAlike)};
        case Form::WithNoScript:
            return Mend{WithNoScript(target, recipe.type, recipe.lookAlike)};
        case Form::Converted:
            break;
        }
        return Mend{Converted(target, recipe.type, recipe.lookAlike)};
    }

private:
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
    std::u16string WithLinkData(const Recipe& recipe) {
        const char16_t quote = recipe.quote ? recipe.quote : u'"';
        if (!pageKey_)
            pageKey_ = static_cast<unsigned char>(1 + Random::Below(255));
        return recipe.name + u"=" + quote + DecoyLinkTarget(recipe.target, recipe.scheme, quote) +
               quote + u" " + std::u16string(HiddenDecoys::LinkDataName) + u"=\"" +
               HiddenDecoys::LinkData(targets_[recipe.target], *pageKey_) + u"\"";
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

    const std::vector<std::u16string>& targets_;
    VentleCore& core_;
    const AddressForms& forms_;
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
    AddressPlacing placing(page, targets, forms);
    AddressMender mender(targets, core, forms);
    return PlacedRewrite::Planned(
        page, targets,
        [&](std::size_t target, const Spot& spot) -> std::optional<Mend> {
            const std::optional<Recipe> recipe = placing(target, spot);
            if (!recipe)
                return std::nullopt;
            return mender(*recipe);
        },
        turn, passes);
}

struct WindowedAddressRewrite::Made {
    Made(const std::vector<std::u16string>& targets, VentleCore& core, const AddressForms& forms)
        : targets(targets), forms(forms), mender(targets, core, forms), turnOf(targets.size()),
          found(targets.size()) {
        // The turn of each target, as the whole-page rewrite takes them.
        std::vector<std::size_t> order(targets.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return targets[a].size() > targets[b].size();
        });
        for (std::size_t turn = 0; turn < order.size(); ++turn)
            turnOf[order[turn]] = turn;
    }

    // Where a recipe is first made by the whole-page rewrite, and how often.
    struct Seen {
        std::size_t turn;
        std::size_t start;
        std::size_t count = 0;
    };

    // Counts an occurrence; whether its recipe is new.
    bool Saw(const Recipe& recipe, std::size_t target, std::size_t start) {
        const auto [at, added] = seen.try_emplace(recipe, Seen{turnOf[target], start});
        ++at->second.count;
        return added;
    }
    std::pair<std::size_t, std::size_t> FirstTurn(const Recipe& recipe) const {
        const Seen& first = seen.at(recipe);
        return {first.turn, first.start};
    }

    // A window rewritten up to its cut, each occurrence's mend told by
    // mend(recipe, target, where in the page it starts); the result to sink
    // when one is given.
    template <typename MakeMend>
    std::optional<HtmlPlaces::Cut> Plan(std::u16string_view text, std::size_t base,
                                        const HtmlPlaces::ReadingState& state, std::size_t before,
                                        const MakeMend& mend,
                                        const std::function<void(std::u16string_view)>* sink) {
        // The recipes are told from the text before the cut, which holds
        // every region they read.
        AddressPlacing placing(text, targets, forms);
        auto planned = PlacedRewrite::PlannedToCut(
            text, targets,
            [&](std::size_t target, const Spot& spot) -> std::optional<Mend> {
                const std::optional<Recipe> recipe = placing(target, spot);
                if (!recipe)
                    return std::nullopt;
                return mend(*recipe, target, base + spot.start);
            },
            [&](std::size_t target) { found[target] = true; }, state, before);
        if (!planned)
            return std::nullopt;
        if (sink)
            planned->first.WriteTo(*sink);
        return std::move(planned->second);
    }

    const std::vector<std::u16string>& targets;
    const AddressForms& forms;
    AddressMender mender;
    std::vector<std::size_t> turnOf;
    std::vector<bool> found;
    std::map<Recipe, Seen> seen;
    std::map<Recipe, Mend> made;
    // The last text WriteAsMade made, and whether it made each after the
    // one before in the order of the turns.
    const Recipe* last = nullptr;
    bool inTurn = true;
};

WindowedAddressRewrite::WindowedAddressRewrite(const std::vector<std::u16string>& targets,
                                               VentleCore& core, const AddressForms& forms)
    : made_(std::make_unique<Made>(targets, core, forms)) {}
WindowedAddressRewrite::~WindowedAddressRewrite() = default;

std::optional<HtmlPlaces::Cut>
WindowedAddressRewrite::WriteAsMade(std::u16string_view text, std::size_t base,
                                    const HtmlPlaces::ReadingState& state, std::size_t before,
                                    const std::function<void(std::u16string_view)>& sink) {
    Made& made = *made_;
    return made.Plan(
        text, base, state, before,
        [&](const Recipe& recipe, std::size_t target, std::size_t start) {
            if (made.Saw(recipe, target, start)) {
                const Recipe& added = made.made.emplace(recipe, made.mender(recipe)).first->first;
                made.inTurn = made.inTurn &&
                              (!made.last || made.FirstTurn(*made.last) < made.FirstTurn(added));
                made.last = &added;
            }
            return made.made.at(recipe);
        },
        &sink);
}

bool WindowedAddressRewrite::MadeInTurn() const {
    return made_->inTurn;
}

std::optional<HtmlPlaces::Cut> WindowedAddressRewrite::See(std::u16string_view text,
                                                           std::size_t base,
                                                           const HtmlPlaces::ReadingState& state,
                                                           std::size_t before) {
    Made& made = *made_;
    // Only the spans of the mends matter here: they decide which later
    // occurrences overlap one taken.
    return made.Plan(
        text, base, state, before,
        [&](const Recipe& recipe, std::size_t target, std::size_t start) {
            made.Saw(recipe, target, start);
            return Mend{u"", recipe.Span()};
        },
        nullptr);
}

void WindowedAddressRewrite::Draw() {
    Made& made = *made_;
    std::vector<const Recipe*> order;
    for (const auto& [recipe, seen] : made.seen)
        order.push_back(&recipe);
    std::sort(order.begin(), order.end(), [&](const Recipe* a, const Recipe* b) {
        return made.FirstTurn(*a) < made.FirstTurn(*b);
    });
    for (const Recipe* recipe : order)
        made.made.emplace(*recipe, made.mender(*recipe));
}

void WindowedAddressRewrite::Write(std::u16string_view window,
                                   const HtmlPlaces::ReadingState& state,
                                   const std::function<void(std::u16string_view)>& sink) {
    Made& made = *made_;
    made.Plan(
        window, 0, state, window.size(),
        [&](const Recipe& recipe, std::size_t, std::size_t) { return made.made.at(recipe); },
        &sink);
}

void WindowedAddressRewrite::Turns(const std::function<void(std::size_t)>& turn) const {
    const Made& made = *made_;
    std::vector<std::size_t> held;
    for (std::size_t target = 0; target < made.targets.size(); ++target)
        if (made.found[target])
            held.push_back(target);
    std::sort(held.begin(), held.end(),
              [&](std::size_t a, std::size_t b) { return made.turnOf[a] < made.turnOf[b]; });
    for (const std::size_t target : held)
        turn(target);
}

std::size_t WindowedAddressRewrite::MostGrowth() const {
    std::size_t growth = 0;
    for (const auto& [recipe, seen] : made_->seen)
        growth += seen.count * made_->made.at(recipe).text.size();
    return growth;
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

bool InScriptLiteral(std::u16string_view page, const Spot& spot, std::u16string::size_type length,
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
