#pragma once

#include "core/text/TextFile.h"
#include "engine/VentleCore.h"

#include <cstddef>
#include <string_view>

// The pieces in which the whole-page encoder converts a page, one engine
// call at a time, and where they go.
namespace PagePieces {

// The length a piece reaches before it may end.
inline constexpr std::size_t Step = 1 << 20;

// Where a piece of a step-wise conversion may start: right after a line
// break. The engine's state carries over from one call to the next; a line
// break leaves no reference, prefix or "href=" half read, as long as the next
// line does not itself begin with an "h" (the engine only arms on a quote
// after at least six characters of its own call).
template <typename Unit> bool IsPieceStart(std::basic_string_view<Unit> text, std::size_t at) {
    return at >= 2 && at < text.size() && text[at - 2] == '\r' && text[at - 1] == '\n' &&
           text[at] != 'h' && text[at] != 'H';
}

// Where the engine's output goes to a file written in UTF-8: its UTF-8 scan
// writes it straight there.
inline VentleCore::Utf8Sink Utf8Writer(TextFileWriter& output) {
    return [&output](std::u8string_view part) {
        output.WriteUtf8({reinterpret_cast<const char*>(part.data()), part.size()});
    };
}

} // namespace PagePieces
