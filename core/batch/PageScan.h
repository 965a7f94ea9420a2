#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// What the check of a page's plain addresses asks of every byte of a UTF-8
// page, told in one pass over the bytes as it is moved on to each address:
// the line, column and UTF-16 unit where it stands, whether the bytes are
// UTF-8, whether an opt-out marker's word may stand in them, and where each
// "<" stands that HtmlPlaces::MaySwitch.
namespace RiskCheck {

class PageScan {
public:
    explicit PageScan(std::string_view page) : page_(page) {}

    // On to the byte at `to`, which is never the LF of a CR LF, in page
    // order. A line ends at CR LF, CR or LF.
    void MoveTo(std::size_t to);
    // 1-based, counted in characters, as ExposedAddresses counts them.
    std::size_t Line() const { return line_; }
    std::size_t Column() const { return column_; }
    // The UTF-16 unit where the byte moved to stands.
    std::size_t Unit() const { return unit_; }

    // The "<" that MaySwitch among the bytes passed since the last Forget.
    const std::vector<std::size_t>& Switches() const { return switches_; }
    void ForgetSwitches() { switches_.clear(); }

    // Reads the rest of the page: whether all of its bytes are UTF-8 and no
    // marker word ("email_off", "ventlecraft:", in any letters) stands in
    // them, which only the whole parse of the page answers for.
    bool PlainPage();

    // How many UTF-16 units the bytes from one place of a UTF-8 page to
    // another make.
    static std::size_t UnitsOf(std::string_view page, std::size_t from, std::size_t to);

private:
    // What a pass of the bytes from at_ to `to` keeps: with count, the
    // lines, columns, units and switches too.
    template <bool count> void Pass(std::size_t to);
    void Sign(std::size_t at);

    std::string_view page_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
    std::size_t unit_ = 0;
    bool marker_ = false;
    std::vector<std::size_t> switches_;
};

} // namespace RiskCheck
