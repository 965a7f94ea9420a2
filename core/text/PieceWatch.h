#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Follows a text handed on in pieces: whether what holds finds (a text of at
// most longest units) stands in it so far, one that crosses from one piece
// into the next too.
class PieceWatch {
public:
    PieceWatch(bool (*holds)(std::u16string_view), std::size_t longest)
        : holds_(holds), longest_(longest) {}

    bool Sees(std::u16string_view piece) {
        // One that crosses into the piece from the text before it.
        tail_ += piece.substr(0, longest_ - 1);
        seen_ = seen_ || holds_(tail_) || holds_(piece);
        if (piece.size() >= longest_ - 1)
            tail_.assign(piece.substr(piece.size() - (longest_ - 1)));
        else if (tail_.size() >= longest_)
            tail_.erase(0, tail_.size() - (longest_ - 1));
        return seen_;
    }

private:
    bool (*holds_)(std::u16string_view);
    std::size_t longest_;
    // The end of the text so far, where one may have begun.
    std::u16string tail_;
    bool seen_ = false;
};
