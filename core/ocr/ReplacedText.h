#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Replace-all passes would make a text longer than the limit set for it.
class ResultTooLarge : public std::length_error {
public:
    explicit ResultTooLarge(std::size_t limit);
    std::size_t Limit() const { return limit_; }

private:
    std::size_t limit_;
};

// A text that replace-all passes change one after another. What a pass puts
// in is never searched again, by that pass or by a later one: a replacement
// that holds its own target cannot make the text grow from pass to pass, and
// no pass can undo or rework what an earlier one made.
class ReplacedText {
public:
    static constexpr std::size_t NoLimit = static_cast<std::size_t>(-1);

    // The text, all of it open to the passes; limit: the length (in UTF-16
    // units) the passes may not take it past.
    explicit ReplacedText(std::u16string_view text = {}, std::size_t limit = NoLimit);

    // Every occurrence of find in the text that no pass put in replaced by
    // replacement, left to right and non-overlapping; an empty find changes
    // nothing. False when there was none. Throws ResultTooLarge, and leaves
    // the text as it was, when the result would be longer than the limit.
    bool ReplaceAll(std::u16string_view find, std::u16string_view replacement);

    // True when find stands in the text that no pass put in.
    bool Contains(std::u16string_view find) const;

    std::size_t Size() const { return size_; }
    std::u16string Text() const;

private:
    struct Segment {
        std::u16string text;
        bool inserted; // put in by a pass, never searched again
    };
    static void Add(std::vector<Segment>& segments, std::u16string_view text, bool inserted);

    std::vector<Segment> segments_; // never two open ones side by side
    std::size_t size_ = 0;
    std::size_t limit_;
};
