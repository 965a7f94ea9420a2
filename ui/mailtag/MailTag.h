#pragma once

#include <string>

// The plain, unconverted mail link of an address. Every text goes in exactly
// as typed: nothing is escaped or trimmed.
namespace MailTag {

// "<a href="mailto:ADDRESS"" [" class="STYLE""] ">" SHOWN "</a>"; the class
// attribute only when style is not empty.
std::u16string Build(const std::u16string& address, const std::u16string& shown,
                     const std::u16string& style = u"");

// The detailed dialog may continue: an address, and a link text or the
// address shown as the link text.
bool CanContinue(const std::u16string& address, bool showAddress, const std::u16string& linkText);

} // namespace MailTag
