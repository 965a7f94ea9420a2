#pragma once

#include "engine/VentleCore.h"
#include "tests/support/HtmlDecode.h"

#include <string>
#include <string_view>

// Reads the engine's private scanner state for the tests.
struct VentleCoreTestAccess {
    static int TagDepth(const VentleCore& core) { return core.tagDepth_; }
    static bool InHrefValue(const VentleCore& core) { return core.inHrefValue_; }
    static bool HrefArmed(const VentleCore& core) { return core.hrefArmed_; }
};

namespace EngineTest {

using HtmlDecode::DecodeReferences;

using Options = EngineOptions;

// One conversion on a fresh engine, without a no-script text.
std::u16string Convert(const Options& options, const std::u16string& text);

// The text a script of the engine writes: the document.write strings joined as
// JavaScript reads them. Records a test failure when the script is malformed
// or a string holds what JavaScript or HTML would not read as written.
std::u16string JoinDocumentWrites(std::u16string_view script);

// How many times needle stands in text.
std::size_t Count(std::u16string_view text, std::u16string_view needle);

} // namespace EngineTest
