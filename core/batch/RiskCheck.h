#pragma once

#include "core/batch/PlacedRewrite.h"
#include "core/settings/cIniControl.h"

class VentleCore;

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The risk checker's scan and repair without any window: the findings of a
// page, the custom replacement store and the repaired text.
namespace RiskCheck {

// The display suffixes of the entry kinds, in the current language.
std::u16string FoundCause();
std::u16string CustomSuffix();
std::u16string EditedSuffix();
// What replaces a deleted text; a browser shows the sentence in brackets.
inline constexpr char16_t DeletionText[] =
    u"&lt;&#32;情報保護のため、この部分の情報は削除されました。&#32;&gt;";
// The index section of the custom replacement store.
inline constexpr char16_t IndexSection[] = u"CustomConvertTexts";

// One entry of the findings list.
struct Entry {
    std::u16string Display;
    bool Checked = false;
    // The text the repair looks for; for a custom entry the store's target.
    std::u16string Target;
    // 0, or the entry's number in the custom replacement store.
    int CustomNumber = 0;
    // A found address some of whose occurrences no repair reaches.
    bool BeyondRepair = false;
};

// The display suffix of a found address some of whose occurrences no repair
// reaches (count of them).
std::u16string BeyondRepairNote(std::size_t count);

// The repair of each entry: the mixed form, a script form, deletion, or the
// forms with hidden decoys (references and decoys; and the script file).
enum class Method { Normal = 0, Script = 1, Delete = 2, HiddenDecoys = 3, ScriptFile = 4 };

// One entry per distinct address, in the order of first occurrence (letter
// case counts), checked. An address some of whose occurrences stand where no
// repair reaches (code of a script, style, inside a tag name) says so in its
// display text; one that no repair reaches anywhere is left unchecked.
std::vector<Entry> Scan(const std::u16string& text);

// The addresses of the entries the repair was to protect (checked, or
// found beyond repair), without a custom replacement, that the repaired
// page still shows in plain characters, in list order.
std::vector<std::u16string> StillPlain(const std::u16string& repaired,
                                       const std::vector<Entry>& entries);

// The results text of the scan for that many entries.
std::u16string ScanSummary(std::size_t count);

// The custom replacement store: numbered targets under IndexSection and a
// section per target with "ConvertStr", "ConvertMode" and "Selected".
// Targets and replacements are written in double quotes, so that their
// outer blanks survive.
class CustomStore {
public:
    explicit CustomStore(cIniControl& ini) : read_(ini), write_(&ini) {}
    // A store only read.
    explicit CustomStore(const cIniControl& ini) : read_(ini) {}

    // The target under number n; empty when there is none.
    std::u16string Target(int n) const;
    std::u16string Replacement(const std::u16string& target) const;
    bool Converts(const std::u16string& target) const;
    // Every target, in number order.
    std::vector<std::u16string> Targets() const;

    // Stores a new entry under the lowest free number and gives the number.
    int Add(const std::u16string& target, const std::u16string& replacement, bool convert);
    // Stores an edited entry under its number.
    void Write(int n, const std::u16string& target, const std::u16string& replacement,
               bool convert);
    void Select(int n, bool selected);
    // The "Selected" key of every custom entry of the list from its check.
    void SelectAs(const std::vector<Entry>& entries);
    // Forgets every entry.
    void Clear();

    bool Selected(const std::u16string& target) const;

private:
    cIniControl& Writable();

    const cIniControl& read_;
    cIniControl* write_ = nullptr;
};

// The selected replacements of a store applied to the page in store order,
// each occurrence by where it stands: a replacement to be converted takes
// the form textEncodeType in body text and the mixed form where no script can
// stand; where references are not read (script, style, inside a tag name) and
// for a replacement used as typed, the replacement goes in as typed. No
// replacement is looked for in what an earlier one put in, nor in what the
// passes before it put in (passes: as for PlacedRewrite::Rewrite). With
// noScript, a script form in body text is followed by its no-script section.
std::u16string ApplyCustomReplacements(std::u16string page, const cIniControl& store,
                                       VentleCore& core, int textEncodeType,
                                       PlacedRewrite::Passes* passes = nullptr,
                                       bool noScript = false);

struct RepairOptions {
    Method method = Method::Script;
    short useHexCode = 1;
    // The look-alike step, or empty when the defence is off.
    std::function<std::u16string(const std::u16string&)> lookAlike;
    // The custom replacements, or null.
    const cIniControl* store = nullptr;
    // The page is read as XML: the decoy forms take the reference form.
    bool xhtml = false;
    // Told what is being done, for a progress label.
    std::function<void(const std::u16string&)> status;
};

// The page with every checked entry repaired by the method (entries without
// a custom number) and then the selected custom replacements of the store
// applied, in store order; in the decoy forms with the rule that hides the
// decoys (and the script element) in its head, as a single page of the
// address encoder gets them. The draws come from random, whose state moves on.
std::u16string Repair(const std::u16string& source, const std::vector<Entry>& entries,
                      const RepairOptions& options, std::mt19937& random);

// What tells that a file changed since it was read: its size and time.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FileStamp&) const = default;
};
// The file's stamp now; nothing when it cannot be had.
std::optional<FileStamp> StampOf(const std::u16string& path);

} // namespace RiskCheck
