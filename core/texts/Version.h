#pragma once

// The program's one version record: the About box and "--version" show it.
namespace Version {

inline constexpr const char* ProductName = "Ventlecraft Pro";
inline constexpr int Major = 3;
inline constexpr int Minor = 4; // shown with two digits: 3.04
inline constexpr int Revision = 309;

} // namespace Version
