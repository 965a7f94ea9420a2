#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Whether the code page a converted text will be stored in needs more than one
// byte for a character: what the ConvertTwoByte option asks. The engine owns the
// question; whoever knows the code page answers it.
class TwoByteRule {
public:
    virtual ~TwoByteRule() = default;
    // Changes whenever the answers may change (the code page's name).
    virtual std::string Identity() const = 0;
    virtual bool NeedsMoreThanOneByte(char16_t c) const = 0;
};

// The rule of UTF-8, where everything beyond ASCII takes more than one byte:
// the engine's answer when no other rule is given.
class Utf8TwoByteRule final : public TwoByteRule {
public:
    std::string Identity() const override { return "UTF-8"; }
    bool NeedsMoreThanOneByte(char16_t c) const override { return c >= 0x80; }
};

const TwoByteRule& Utf8Rule();

// A rule's answers for a caller that asks character after character (the
// engine asks for each one it converts): each answer is remembered until the
// rule's identity changes.
class ByteWidths {
public:
    // Takes the rule's identity, forgetting the answers when it changed.
    void Refresh(const TwoByteRule& rule);
    bool NeedsMoreThanOneByte(char16_t c) {
        std::uint8_t& known = (*widths_)[c];
        if (known == Unknown)
            known = rule_->NeedsMoreThanOneByte(c) ? MoreThanOne : One;
        return known == MoreThanOne;
    }

private:
    enum : std::uint8_t { Unknown, One, MoreThanOne };

    const TwoByteRule* rule_ = nullptr;
    std::string identity_;
    std::unique_ptr<std::array<std::uint8_t, 0x10000>> widths_;
};
