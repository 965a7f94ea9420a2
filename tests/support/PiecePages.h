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

// Pieces after which the parser's state is hard to tell from a little way
// back, for reading a page's steps from near a place.
inline const char16_t* const StatePieces[] = {
    u"<a title=\"x>y\" href='a>b' data=c\"d>",
    u"<a b = \"x@y.jp\">",
    u"<div  class=\"e\" a==b c=' >' d=\"",
    u"\" '",
    u"x=\"",
    u"<!--!>",
    u"<!--->",
    u"--!>",
    u"-->",
    u"<!-- <!-- x@y.jp -- > --!>",
    u"<!x@y.jp>",
    u"</ x@y.jp>",
    u"<? x > y ?>",
    u"<script>if (a</scr) b = '</scri'; x@y.jp</script >",
    u"<SCRIPT><!--<script></script>--></SCRIPT>",
    u"<style>a>b{}</sty</STYLE>",
    u"<title>a<b>x@y.jp</title",
    u"<iframe>x@y.jp</iframe>",
    u"<noframes><p>x@y.jp</noframes>",
    u"<longername data-a=\"1\" data-b=\"2\" data-c=\"3\" data-d=\"4\" data-e=\"5\">",
    u"<p>x@y.jp</p>",
    u">",
    u"<svg><script>a < b && x@y.jp</script></svg>",
};

inline std::u16string RandomPage(std::mt19937& random) {
    std::u16string page;
    const int pieces = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < pieces; ++i)
        page +=
            Pieces[std::uniform_int_distribution<std::size_t>(0, std::size(Pieces) - 1)(random)];
    return page;
}

// A page of both kinds of pieces.
inline std::u16string RandomStatePage(std::mt19937& random) {
    std::u16string page;
    const std::size_t kinds = std::size(Pieces) + std::size(StatePieces);
    const int pieces = std::uniform_int_distribution<int>(1, 60)(random);
    for (int i = 0; i < pieces; ++i) {
        const std::size_t piece = std::uniform_int_distribution<std::size_t>(0, kinds - 1)(random);
        page += piece < std::size(Pieces) ? Pieces[piece] : StatePieces[piece - std::size(Pieces)];
    }
    return page;
}

} // namespace testpages
