#include "core/batch/RiskCheck.h"

#include "core/batch/AddressRewrite.h"
#include "core/batch/ExposedAddresses.h"
#include "core/batch/HiddenDecoys.h"
#include "core/ocr/LineList.h"
#include "core/ocr/cSearchMA.h"
#include "core/settings/IniEntryCheck.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Texts.h"
#include "engine/Random.h"
#include "engine/VentleCore.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace RiskCheck {
namespace {

std::u16string Number(std::size_t n) {
    return Utf::FromUtf8(std::to_string(n));
}

// The text with its "%1" replaced by the value.
std::u16string Filled(std::u16string text, const std::u16string& value) {
    if (const std::size_t at = text.find(u"%1"); at != std::u16string::npos)
        text.replace(at, 2, value);
    return text;
}

constexpr int MixedForm = 2;
constexpr int ScriptForm = 5;

// A custom replacement by where each occurrence stands: as typed, or
// converted in the form the place allows (as typed where references are not
// read, since the user asked for this very text there).
std::u16string ApplyCustom(const std::u16string& page, const std::u16string& target,
                           const std::u16string& replacement, VentleCore* core, int textType,
                           PlacedRewrite::Passes& passes, bool noScript) {
    std::optional<std::u16string> asText, asOther;
    const auto converted = [&](std::optional<std::u16string>& cache, int type) {
        if (!cache) {
            core->SetOptions(core->Options().InForm(type));
            cache = core->ConvertStrings(replacement, u"");
            if (noScript && type > MixedForm)
                *cache += NoScriptSection(*core, replacement);
        }
        return *cache;
    };
    const auto mend = [&](const PlacedRewrite::Spot& spot) {
        using HtmlPlaces::Kind;
        if (!core || BeyondEncoding(spot))
            return replacement;
        if (spot.region->kind == Kind::Text)
            return converted(asText, textType);
        const std::u16string text = converted(asOther, MixedForm);
        return spot.region->kind == Kind::Value ? SafeForValue(text, spot.region->quote) : text;
    };
    return PlacedRewrite::Rewrite(
        page, {target},
        [&](std::size_t, const PlacedRewrite::Spot& spot) {
            return std::optional(PlacedRewrite::Mend{mend(spot)});
        },
        {}, &passes);
}

} // namespace

std::u16string BeyondRepairNote(std::size_t count) {
    return Filled(GetText(1180), Number(count));
}

std::vector<Entry> Scan(const std::u16string& text) {
    const std::u16string found = cSearchMA().SearchMailAddress(text);
    const std::vector<std::u16string> targets = DistinctLineListItems(found);
    const std::vector<std::size_t> beyond = CountBeyondRepair(text, targets);
    std::map<std::u16string, std::size_t> occurrences;
    for (const std::u16string& address : LineListItems(found))
        ++occurrences[address];
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::u16string display = targets[i] + FoundCause();
        if (beyond[i] > 0)
            display += BeyondRepairNote(beyond[i]);
        // An address no repair reaches anywhere is left unchecked.
        const bool repairable = beyond[i] < occurrences[targets[i]];
        entries.push_back({display, repairable, targets[i], 0, beyond[i] > 0});
    }
    return entries;
}

std::vector<std::u16string> StillPlain(const std::u16string& repaired,
                                       const std::vector<Entry>& entries) {
    std::set<std::u16string> plain;
    for (const Exposed& exposed : ExposedAddresses(repaired, true))
        plain.insert(exposed.address);
    std::vector<std::u16string> still;
    for (const Entry& entry : entries) {
        if (entry.CustomNumber == 0 && (entry.Checked || entry.BeyondRepair) &&
            plain.count(entry.Target) &&
            std::find(still.begin(), still.end(), entry.Target) == still.end())
            still.push_back(entry.Target);
    }
    return still;
}

std::u16string FoundCause() {
    return GetText(1185);
}

std::u16string CustomSuffix() {
    return GetText(1186);
}

std::u16string EditedSuffix() {
    return GetText(1187);
}

std::u16string ScanSummary(std::size_t count) {
    return count == 0 ? GetText(1181) : Filled(GetText(1182), Number(count));
}

cIniControl& CustomStore::Writable() {
    // A store made to be read only is never written.
    return *write_;
}

bool CustomStore::Selected(const std::u16string& target) const {
    return read_.ReadBool(target, u"Selected", false);
}

std::u16string CustomStore::Target(int n) const {
    return n > 0 ? read_.ReadINI(IndexSection, Number(n), u"") : u"";
}

std::u16string CustomStore::Replacement(const std::u16string& target) const {
    return read_.ReadINI(target, u"ConvertStr", u"");
}

bool CustomStore::Converts(const std::u16string& target) const {
    return read_.ReadNumber(target, u"ConvertMode", 0) != 0;
}

std::vector<std::u16string> CustomStore::Targets() const {
    std::vector<std::u16string> targets;
    for (int n = 1;; ++n) {
        std::u16string target = Target(n);
        if (target.empty())
            return targets;
        targets.push_back(std::move(target));
    }
}

int CustomStore::Add(const std::u16string& target, const std::u16string& replacement,
                     bool convert) {
    int n = 1;
    while (!Target(n).empty())
        ++n;
    Write(n, target, replacement, convert);
    return n;
}

void CustomStore::Write(int n, const std::u16string& target, const std::u16string& replacement,
                        bool convert) {
    Writable().WriteINI(IndexSection, Number(n), IniQuoted(target));
    Writable().WriteINI(target, u"ConvertStr", IniQuoted(replacement));
    Writable().WriteINI(target, u"ConvertMode", convert ? u"1" : u"0");
}

void CustomStore::Select(int n, bool selected) {
    const std::u16string target = Target(n);
    if (!target.empty())
        Writable().WriteINI(target, u"Selected", selected ? u"True" : u"False");
}

void CustomStore::SelectAs(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries)
        if (entry.CustomNumber > 0)
            Select(entry.CustomNumber, entry.Checked);
}

void CustomStore::Clear() {
    for (const std::u16string& target : Targets())
        Writable().WriteINI(target, std::nullopt, std::nullopt);
    Writable().WriteINI(IndexSection, std::nullopt, std::nullopt);
}

namespace {

// The form of body text each method writes; an XML page takes no decoys.
int TextForm(Method method, bool xhtml) {
    switch (method) {
    case Method::Normal:
        return MixedForm;
    case Method::HiddenDecoys:
    case Method::ScriptFile: {
        const int form = method == Method::HiddenDecoys ? HiddenDecoysForm : ScriptFileForm;
        return xhtml ? CharacterForm(form) : form;
    }
    default:
        return ScriptForm;
    }
}

} // namespace

std::u16string Repair(const std::u16string& source, const std::vector<Entry>& entries,
                      const RepairOptions& options, std::mt19937& random) {
    const Random::Lend lend(random);
    VentleCore core(EnginePresets::Address(0, options.useHexCode), CodePage::ProgramTwoByteRule());

    std::vector<std::u16string> targets;
    for (const Entry& entry : entries)
        if (entry.Checked && entry.CustomNumber == 0 && !entry.Target.empty())
            targets.push_back(entry.Target);
    const int textType = TextForm(options.method, options.xhtml);
    AddressForms forms;
    forms.textEncodeType = textType;
    if (options.method == Method::Delete)
        forms.removal = DeletionText;
    else
        forms.lookAlike = options.lookAlike;
    forms.scriptStrings = true;
    PlacedRewrite::Passes passes;
    std::u16string text = RewriteAddresses(
        source, targets, core, forms,
        [&](std::size_t t) {
            if (options.status)
                options.status(Filled(GetText(1183), targets[t]));
        },
        &passes);

    if (options.store && !options.store->INIFilename().empty())
        text = ApplyCustomReplacements(std::move(text), *options.store, core, textType, &passes);
    if (options.status)
        options.status(GetText(1184));
    if (!HasHiddenDecoys(textType))
        return text;
    return HiddenDecoys::WithHidingRule(std::move(text), std::nullopt);
}

std::u16string ApplyCustomReplacements(std::u16string page, const cIniControl& store,
                                       VentleCore& core, int textEncodeType,
                                       PlacedRewrite::Passes* passes, bool noScript) {
    const CustomStore custom(store);
    PlacedRewrite::Passes own;
    if (!passes)
        passes = &own;
    for (const std::u16string& target : custom.Targets())
        if (custom.Selected(target))
            page = ApplyCustom(page, target, custom.Replacement(target),
                               custom.Converts(target) ? &core : nullptr, textEncodeType, *passes,
                               noScript);
    return page;
}

std::optional<FileStamp> StampOf(const std::u16string& path) {
    std::error_code error;
    const std::filesystem::path native = mPath::ToNative(path);
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(native, error);
    if (error)
        return std::nullopt;
    stamp.time = std::filesystem::last_write_time(native, error);
    if (error)
        return std::nullopt;
    return stamp;
}

} // namespace RiskCheck
