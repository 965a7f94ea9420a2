#include "core/CodePage.h"

namespace CodePage {

// Stand-in until the code page layer exists: the UTF-8 rule.
bool NeedsMoreThanOneByte(char16_t c) { return c >= 0x80; }

} // namespace CodePage
