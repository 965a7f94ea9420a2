#pragma once

// Small pages made of pieces whose places in the page depend on what stands
// before them: for tests that compare two ways of reading a page's places.

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace testpages {

// Pieces whose places depend on what stands before them.
inline const char16_t* const Pieces[] = {
    u"a@b.jp ",
    u"<p>",
    u"</p>",
    u"<a href=\"mailto:x@y.jp\">",
    u"<a href='x@y.jp' title=x@y.jp>",
    u"</a>",
    u"<img alt=\"a > b\"/>",
    u"<!-- x@y.jp -->",
    u"<!-->",
    u"<!DOCTYPE html>",
    u"<?x?>",
    u"</ title=\"x\">",
    u"<script>var a = 'x@y.jp';</script>",
    u"<script><!--<script>x</script>-->",
    u"</script>",
    u"<style>p { }</style>",
    u"<title>x@y.jp &amp;</title>",
    u"<textarea>x@y.jp</textarea>",
    u"<select><option>x@y.jp</option></select>",
    u"<option value=v>",
    u"<noscript>",
    u"</noscript>",
    u"<template>",
    u"<svg>",
    u"<svg/>",
    u"</svg>",
    u"<![CDATA[x@y.jp]]>",
    u"<xmp>",
    u"</xmp>",
    u"&amp;",
    u"&#64;",
    u"a < b",
    u"\r\n",
    u"<P TITLE = \r\n x@y.jp>",
};

inline std::u16string RandomPage(std::mt19937& random) {
    std::u16string page;
    const int pieces = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < pieces; ++i)
        page +=
            Pieces[std::uniform_int_distribution<std::size_t>(0, std::size(Pieces) - 1)(random)];
    return page;
}

} // namespace testpages
