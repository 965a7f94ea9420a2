#include "core/PageFile.h"

void EncodePageFile(const std::u16string&, const std::u16string&, bool, const std::u16string&,
                    const std::u16string&, const ProgressCallback&) {}
