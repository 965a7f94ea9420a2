#pragma once

#include <functional>
#include <string>

// Opening documents and addresses through the desktop: a file opens in the
// program the desktop associates with its type, a web address in the browser,
// a mailto: address in the mail program.
namespace Desktop {

bool Open(const std::u16string& target);

// Tests: replaces what Open does (a recorder); an empty function restores it.
void SetOpenerForTests(std::function<bool(const std::u16string&)> opener);

} // namespace Desktop
