#pragma once

#include <cstdint>
#include <string>

// The description of the running operating system that the About box shows.
namespace MGetOSVersion {

// What the Windows version queries report; the naming rules below are a pure
// function of it.
struct WindowsVersion {
    bool extendedQuery = true; // the extended record was available
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platform = 2; // 1: the 95 family, 2: the NT family
    std::u16string servicePack;
    uint32_t suiteMask = 0;
    uint32_t productType = 1;           // 1 workstation, 2 domain controller, 3 server
    uint32_t processorArchitecture = 0; // 6 IA-64, 9 x64
    uint32_t productInfo = 0;           // the product type of version 6 systems
    bool wow64 = false;                 // a 32-bit process on a 64-bit system
    bool mediaCenter = false;
    bool starterEdition = false;
    bool tabletPC = false;
    int serverR2 = 0;
};

// The Windows name, service pack and build of a version record.
std::u16string DescribeWindows(const WindowsVersion& version);

// This platform's description: PRETTY_NAME of the os-release text, " Build: "
// and the kernel release; empty when neither is known.
std::u16string DescribeLinux(const std::string& osRelease, const std::string& kernelRelease);

// The running system's description; empty when it cannot be found out.
std::u16string GetOSDescription();

} // namespace MGetOSVersion
