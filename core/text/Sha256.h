#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 of a byte string, for the hash sources of a Content-Security-Policy.
namespace Sha256 {

std::array<std::uint8_t, 32> Digest(std::string_view bytes);

// The digest in standard base64 with its padding.
std::string Base64Digest(std::string_view bytes);

} // namespace Sha256
