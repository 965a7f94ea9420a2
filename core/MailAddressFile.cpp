#include "core/MailAddressFile.h"

void EncodeMailAddressesInFile(const std::u16string&, const std::u16string&, const std::u16string&,
                               bool, const std::u16string&, const std::u16string&,
                               const ProgressCallback&) {}
