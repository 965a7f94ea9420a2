#include "ui/common/MGetOSVersion.h"

#include "core/text/Utf.h"

#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace MGetOSVersion {

namespace {

constexpr uint32_t SuiteEnterprise = 0x2;
constexpr uint32_t SuiteTerminal = 0x10;
constexpr uint32_t SuiteEmbedded = 0x40;
constexpr uint32_t SuiteDatacenter = 0x80;
constexpr uint32_t SuitePersonal = 0x200;
constexpr uint32_t SuiteBlade = 0x400;
constexpr uint32_t ArchitectureIA64 = 6;
constexpr uint32_t ArchitectureX64 = 9;

std::u16string Number(long long value) {
    return Utf::FromUtf8(std::to_string(value));
}

std::u16string TwoDigits(uint32_t minor) {
    const std::u16string padded = u"00" + Number(minor);
    return padded.substr(padded.size() - 2);
}

bool Has(const WindowsVersion& v, uint32_t suite) {
    return (v.suiteMask & suite) != 0;
}
bool IsServer(const WindowsVersion& v) {
    return v.productType == 2 || v.productType == 3;
}

std::u16string Upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return text;
}

std::u16string Windows95Name(const WindowsVersion& v, int16_t buildWord) {
    const std::u16string sp = Upper(v.servicePack);
    if (v.minor == 0) {
        if (sp == u" A")
            return u"Windows 95 (Service Pack 1)";
        if (sp == u" B")
            return buildWord == 1111   ? u"Windows 95 (OSR 2.0)"
                   : buildWord == 1212 ? u"Windows 95 (OSR 2.1)"
                                       : u"";
        return sp == u" C" ? u"Windows 95 (OSR 2.5)" : u"Windows 95";
    }
    if (v.minor == 10) {
        if (buildWord == 1998 && sp == u" A")
            return u"Windows 98 (Service Pack 1)";
        return buildWord == 2222 ? u"Windows 98 Second Edition" : u"Windows 98";
    }
    return v.minor == 90 ? u"Windows Me" : u"";
}

std::u16string Windows2000Name(const WindowsVersion& v) {
    if (v.productType == 1)
        return u"Windows 2000 Professional";
    if (!IsServer(v))
        return u"Windows 2000";
    if (Has(v, SuiteDatacenter))
        return u"Windows 2000 DataCenter Server";
    return Has(v, SuiteEnterprise) ? u"Windows 2000 Advanced Server" : u"Windows 2000 Server";
}

std::u16string WindowsXPName(const WindowsVersion& v) {
    if (Has(v, SuitePersonal))
        return std::u16string(u"Windows XP") + (v.mediaCenter      ? u" Media Center Edition"
                                                : v.starterEdition ? u" Starter Edition"
                                                                   : u" Home Edition");
    if (v.productType == 3)
        return u"Windows Server 2003";
    if (v.productType != 1)
        return u"Windows XP";
    const char16_t* edition = v.processorArchitecture == ArchitectureIA64 ? u" 64-Bit Edition"
                              : v.processorArchitecture == ArchitectureX64
                                  ? u" Professional x64 Edition"
                              : Has(v, SuiteEmbedded) ? u" Embedded"
                              : v.tabletPC            ? u" Tablet PC Edition"
                              : v.mediaCenter         ? u" Media Center Edition"
                                                      : u" Professional";
    return std::u16string(u"Windows XP") + edition;
}

std::u16string Server2003Edition(const WindowsVersion& v) {
    const bool datacenter = Has(v, SuiteDatacenter);
    const bool enterprise = Has(v, SuiteEnterprise);
    if (v.processorArchitecture == ArchitectureIA64)
        return datacenter   ? u" Datacenter Edition for Itanium-based Systems"
               : enterprise ? u" Enterprise Edition for Itanium-based Systems"
                            : u"";
    if (v.processorArchitecture == ArchitectureX64 || v.wow64)
        return datacenter           ? u" Datacenter x64 Edition"
               : enterprise         ? u" Enterprise x64 Edition"
               : Has(v, SuiteBlade) ? u" Web x64 Edition"
                                    : u" Standard x64 Edition";
    return enterprise           ? u" Enterprise Edition"
           : datacenter         ? u" Datacenter Edition"
           : Has(v, SuiteBlade) ? u" Web Edition"
                                : u" Standard Edition";
}

std::u16string Server2003Name(const WindowsVersion& v) {
    if (v.productType == 1)
        return u"Windows XP Professional x64 Edition";
    return std::u16string(u"Windows Server 2003") + (v.serverR2 == 1 ? u" R2" : u"") +
           Server2003Edition(v);
}

const char16_t* DesktopSuffix(uint32_t productInfo) {
    switch (productInfo) {
    case 1:
        return u" Ultimate";
    case 2:
        return u" Home Basic";
    case 3:
        return u" Home Premium";
    case 4:
        return u" Enterprise";
    case 5:
        return u" Home Basic N";
    case 6:
        return u" Business";
    case 11:
        return u" Starter";
    case 16:
        return u" Business N";
    case 26:
        return u" Home Premium N";
    case 27:
        return u" Enterprise N";
    case 28:
        return u" Ultimate N";
    default:
        return nullptr;
    }
}

const char16_t* ServerEdition(uint32_t productInfo) {
    switch (productInfo) {
    case 7:
    case 13:
    case 36:
    case 40:
        return u" Standard";
    case 8:
    case 12:
    case 37:
    case 39:
        return u" DataCenter";
    case 10:
    case 14:
    case 15:
    case 38:
    case 41:
        return u" Enterprise";
    case 17:
    case 29:
        return u" Web Server";
    case 18:
        return u" Cluster Server";
    default:
        return nullptr;
    }
}

// Vista and 7: the desktop editions, the servers of the same kernel, and
// the names of what came later.
std::u16string Version6Name(const WindowsVersion& v) {
    const bool seven = v.minor == 1;
    std::u16string name;
    if (v.minor >= 2)
        name = u"Windows 7 Later";
    else if (const char16_t* suffix = DesktopSuffix(v.productInfo))
        name = std::u16string(seven ? u"Windows 7" : u"Windows Vista") + suffix;
    else if (v.productInfo == 19)
        name = u"Windows Home Server";
    else if (const char16_t* edition = ServerEdition(v.productInfo))
        name = std::u16string(seven ? u"Windows Server 2008 R2" : u"Windows Server 2008") +
               edition + (v.wow64 ? u"" : u" Edition");
    else
        name = seven ? u"Windows 2008 R2 later" : u"Windows 2008 later";
    return v.wow64 ? name + u" x64 Edition" : name;
}

std::u16string WindowsNT4Name(const WindowsVersion& v) {
    if (!v.extendedQuery)
        return u"Windows NT";
    const std::u16string number = Number(v.major) + u"." + TwoDigits(v.minor);
    if (v.productType == 1)
        return u"Windows NT Workstation " + number;
    if (IsServer(v))
        return u"Windows NT Server " + number +
               (Has(v, SuiteTerminal) ? u" Terminal Server Edition" : u"");
    return u"Windows NT " + number;
}

std::u16string WindowsNTName(const WindowsVersion& v) {
    if (v.major >= 7)
        return u"Windows Vista later";
    if (v.major == 6)
        return Version6Name(v);
    if (v.major < 5)
        return WindowsNT4Name(v);
    switch (v.minor) {
    case 0:
        return Windows2000Name(v);
    case 1:
        return WindowsXPName(v);
    case 2:
        return Server2003Name(v);
    default:
        return u"Windows 2003 later";
    }
}

// The value of one key of an os-release text, without its quotes.
std::string OsReleaseValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::u16string DescribeWindows(const WindowsVersion& record) {
    WindowsVersion v = record;
    v.servicePack = v.servicePack.substr(0, v.servicePack.find(u'\0'));
    if (v.platform == 1) {
        const int16_t buildWord = int16_t(v.build & 0xFFFF);
        return (v.major == 4 ? Windows95Name(v, buildWord) : u"") + u" Build: " + Number(buildWord);
    }
    if (v.platform != 2)
        return u"";
    std::u16string name = WindowsNTName(v);
    if (!v.servicePack.empty())
        name += u" (" + v.servicePack + u")";
    return name + u" Build: " + Number(v.build);
}

std::u16string DescribeLinux(const std::string& osRelease, const std::string& kernelRelease) {
    std::string name = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (name.empty())
        name = OsReleaseValue(osRelease, "NAME");
    if (name.empty() && kernelRelease.empty())
        return u"";
    if (name.empty())
        name = "Linux";
    return Utf::FromUtf8(kernelRelease.empty() ? name : name + " Build: " + kernelRelease);
}

std::u16string GetOSDescription() {
    std::ifstream file("/etc/os-release");
    if (!file)
        file.open("/usr/lib/os-release");
    std::stringstream osRelease;
    osRelease << file.rdbuf();
    utsname system{};
    const std::string kernel = uname(&system) == 0 ? system.release : "";
    return DescribeLinux(osRelease.str(), kernel);
}

} // namespace MGetOSVersion
