#pragma once

#include "core/batch/BatchOptions.h"
#include "core/batch/PageWindows.h"
#include "core/batch/Progress.h"
#include "engine/EngineOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Rewrites every mail address of an HTML file: inside mailto link targets, as
// whole attribute values and as plain text, optionally with the look-alike
// defence first and the custom replacements of a settings file ("-S") after,
// in the output form the options give.
// A relative source is taken against the current folder, a relative
// destination against the source's folder; the destination may be the source.
// Empty optional files are not given. Throws FileError; the destination is then
// left as it was. progress is told the addresses done of all addresses.
// In the forms with hidden decoys, a page that holds decoys gets the rule
// that hides them and, in the script-file form, the script element (see
// HiddenDecoys::WithHidingRule for treeRoot); a single page's script file is
// written beside it. Returns whether the written page holds decoys.
// Where nothing follows the address rewrite (no custom replacements or
// strings, no decoys, files named), a page is read a window at a time and is
// never whole in memory.
bool EncodeMailAddressesInFile(const std::u16string& source, const std::u16string& destination,
                               const BatchOptions& options, const ProgressCallback& progress = {},
                               const std::optional<std::u16string>& treeRoot = std::nullopt);
// The same with windows of the sizes given, or none to read the page whole:
// the result is the same.
bool EncodeMailAddressesReading(const std::u16string& source, const std::u16string& destination,
                                const BatchOptions& options,
                                const std::optional<WindowSizes>& windows);

// The whole-page encoding (as EncodePageFile) of a page whose addresses are
// first rewritten as EncodeMailAddressesInFile rewrites them in a form with
// hidden decoys: the decoys stay inside the addresses, the rest of the page
// is encoded around them. Returns whether the written page holds decoys.
bool EncodePageFileWithDecoys(const std::u16string& source, const std::u16string& destination,
                              const BatchOptions& options, const ProgressCallback& progress = {},
                              const std::optional<std::u16string>& treeRoot = std::nullopt);

// A piece of a page (a mail link) in a form with hidden decoys: its
// addresses rewritten as EncodeMailAddressesInFile rewrites them, with the
// look-alike step when the options ask for it, then every other character
// converted around them with the options around; the rule that hides the
// decoys and, in the script-file form, the script element stand in front.
std::u16string WithDecoysAround(const std::u16string& html, const BatchOptions& options,
                                const EngineOptions& around);

// Where the script file of a single page in the script-file form stands:
// beside the page.
std::u16string ScriptFileBeside(const std::u16string& page);
// Writes the script file beside the page when its html, as written there,
// loads it (the script-file form); leaves one that is already as it should be.
void WriteScriptFileFor(const std::u16string& page, const std::u16string& html);

// The page with the occurrences of the addresses that start where given
// rewritten as EncodeMailAddressesInFile rewrites them, without the
// look-alike step and the custom replacements, in the output form of the
// options; every other character stays as it stands.
std::u16string ProtectAddressesAt(const std::u16string& page,
                                  const std::vector<std::pair<std::size_t, std::u16string>>& at,
                                  const BatchOptions& options, bool xhtml);
