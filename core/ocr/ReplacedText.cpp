#include "core/ocr/ReplacedText.h"

#include <string>

ResultTooLarge::ResultTooLarge(std::size_t limit)
    : std::length_error("the result would exceed " + std::to_string(limit) + " bytes"),
      limit_(limit) {}

ReplacedText::ReplacedText(std::u16string_view text, std::size_t limit)
    : size_(text.size()), limit_(limit) {
    Add(segments_, text, false);
}

// Neighbours of one kind are joined: an open text is searched in one piece.
void ReplacedText::Add(std::vector<Segment>& segments, std::u16string_view text, bool inserted) {
    if (text.empty())
        return;
    if (!segments.empty() && segments.back().inserted == inserted)
        segments.back().text.append(text);
    else
        segments.push_back({std::u16string(text), inserted});
}

bool ReplacedText::ReplaceAll(std::u16string_view find, std::u16string_view replacement) {
    if (find.empty())
        return false;
    std::size_t first = 0;
    while (first < segments_.size() &&
           (segments_[first].inserted || segments_[first].text.find(find) == std::u16string::npos))
        ++first;
    if (first == segments_.size())
        return false;

    // The segments from the first match on are built anew; those before it
    // stay where they are, so a pass that fails leaves the text untouched.
    std::vector<Segment> rebuilt;
    std::size_t size = size_;
    for (std::size_t i = first; i < segments_.size(); ++i) {
        const Segment& segment = segments_[i];
        if (segment.inserted) {
            Add(rebuilt, segment.text, true);
            continue;
        }
        const std::u16string_view text = segment.text;
        std::size_t tail = 0;
        for (std::size_t hit = text.find(find); hit != text.npos; hit = text.find(find, tail)) {
            size = size - find.size() + replacement.size();
            if (size > limit_)
                throw ResultTooLarge(limit_);
            Add(rebuilt, text.substr(tail, hit - tail), false);
            Add(rebuilt, replacement, true);
            tail = hit + find.size();
        }
        Add(rebuilt, text.substr(tail), false);
    }
    segments_.resize(first);
    for (auto& segment : rebuilt) {
        if (!segments_.empty() && segments_.back().inserted == segment.inserted)
            segments_.back().text += segment.text;
        else
            segments_.push_back(std::move(segment));
    }
    size_ = size;
    return true;
}

bool ReplacedText::Contains(std::u16string_view find) const {
    for (const auto& segment : segments_)
        if (!segment.inserted && segment.text.find(find) != std::u16string::npos)
            return true;
    return false;
}

std::u16string ReplacedText::Text() const {
    std::u16string text;
    text.reserve(size_);
    for (const auto& segment : segments_)
        text += segment.text;
    return text;
}
