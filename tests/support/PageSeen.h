#pragma once

// What a browser shows of a page, for tests that must show that a rewritten
// page looks the same as its source: the tree the HTML5 parser builds after
// the engine's scripts have written their text.

#include "core/text/Utf.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HtmlDecode.h"
#include "tests/support/HtmlTree.h"

#include <sstream>
#include <string>

namespace PageSeen {

// The no-script section right after one of the engine's scripts, which ends
// at end: its length (0 when there is none).
inline std::size_t NoScriptAfter(const std::u16string& text, std::size_t end) {
    const std::u16string open = u"<noscript>", close = u"</noscript>";
    if (text.compare(end, open.size(), open) != 0)
        return 0;
    return text.find(close, end) + close.size() - end;
}

// The page with each of the engine's scripts replaced by what it writes, as
// the parser reads a page whose inline scripts write text. With
// noScriptAfter, a no-script section right after a script is the engine's
// own, which a browser that runs scripts does not show.
inline std::u16string RunScripts(std::u16string text, bool noScriptAfter = false) {
    const std::u16string head = u"<script type=\"text/javascript\">";
    const std::u16string tail = u"</script>";
    for (std::size_t at = text.find(head); at != text.npos; at = text.find(head, at)) {
        std::size_t end = text.find(tail, at) + tail.size();
        const std::u16string written = EngineTest::JoinDocumentWrites(text.substr(at, end - at));
        if (noScriptAfter)
            end += NoScriptAfter(text, end);
        text.replace(at, end - at, written);
        at += written.size();
    }
    return text;
}

// The page as a browser without scripts reads it: each of the engine's
// scripts gone, and the no-script section after it read as page text.
inline std::u16string WithoutScripts(std::u16string text) {
    const std::u16string head = u"<script type=\"text/javascript\">";
    const std::u16string tail = u"</script>";
    for (std::size_t at = text.find(head); at != text.npos; at = text.find(head, at)) {
        const std::size_t end = text.find(tail, at) + tail.size();
        const std::size_t section = NoScriptAfter(text, end);
        const std::u16string shown = section == 0 ? u"" : text.substr(end + 10, section - 10 - 11);
        text.replace(at, end + section - at, shown);
        at += shown.size();
    }
    return text;
}

// The parsed tree after the scripts ran, with the references of comments and
// the percent escapes of mail addresses in link targets read too; every other
// attribute, URLs included, stands as its exact string.
inline std::string Seen(const std::u16string& text, bool noScriptAfter = false) {
    std::istringstream lines(
        HtmlTree::Dump(RunScripts(text, noScriptAfter), HtmlTree::Reading::AsShown));
    std::string seen;
    for (std::string line; std::getline(lines, line);) {
        std::u16string wide = Utf::FromUtf8(line);
        if (wide.find(u"<!-- ") != wide.npos)
            wide = HtmlDecode::DecodeReferences(wide, false);
        seen += Utf::ToUtf8(wide) + "\n";
    }
    return seen;
}

} // namespace PageSeen
