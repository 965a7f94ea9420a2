#include "engine/TwoByteRule.h"

void ByteWidths::Refresh(const TwoByteRule& rule) {
    std::string identity = rule.Identity();
    if (!widths_)
        widths_ = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    else if (&rule != rule_ || identity != identity_)
        widths_->fill(Unknown);
    rule_ = &rule;
    identity_ = std::move(identity);
}

const TwoByteRule& Utf8Rule() {
    static const Utf8TwoByteRule rule;
    return rule;
}
