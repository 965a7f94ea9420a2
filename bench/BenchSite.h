#pragma once

// The generated site the site benches run over: 2,000 pages, 200 MB in all,
// one of 2 MB and the rest around the mean, with a mail link every 10 kB.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace BenchSite {

namespace fs = std::filesystem;

inline constexpr int Pages = 2000;
inline constexpr std::size_t SiteBytes = 200'000'000;
inline constexpr std::size_t LargestPage = 2'000'000;

inline const char* const Filler =
    "<div class=\"entry\"><h2>Notes &amp; news</h2>\n"
    "<p>The quick brown fox jumps over the lazy dog. 日本語の文章も少し入ります。\n"
    "Read <a href=\"/notes/\">the notes</a> first.</p>\n"
    "<pre>  code &lt;kept&gt;  </pre><!-- note --></div>\n";
// One block in this many also carries a mail link.
inline constexpr int MailEvery = 40;
inline const char* const Mail =
    "<p>Write to <a href=\"mailto:info@example.com\">info@example.com</a>.</p>\n";

// Page sizes around the mean, the first one the largest, summing to the site's size.
inline std::vector<std::size_t> PageSizes() {
    std::mt19937 random(2026);
    std::vector<double> weights(Pages);
    for (double& weight : weights)
        weight = std::uniform_real_distribution<double>(0.2, 1.8)(random);
    double sum = 0;
    for (int i = 1; i < Pages; ++i)
        sum += weights[i];
    std::vector<std::size_t> sizes(Pages);
    sizes[0] = LargestPage;
    for (int i = 1; i < Pages; ++i)
        sizes[i] = static_cast<std::size_t>(weights[i] / sum * (SiteBytes - LargestPage));
    return sizes;
}

inline void WriteSite(const fs::path& root) {
    const std::vector<std::size_t> sizes = PageSizes();
    const std::string filler = Filler;
    for (int i = 0; i < Pages; ++i) {
        const fs::path folder = root / ("section" + std::to_string(i % 20));
        fs::create_directories(folder);
        std::string page =
            "<html><head><title>Page " + std::to_string(i) + "</title></head><body>\n";
        for (int block = 0; page.size() + filler.size() < sizes[i]; ++block)
            page += block % MailEvery == 0 ? filler + Mail : filler;
        page += "</body></html>\n";
        std::ofstream(folder / ("page" + std::to_string(i) + ".html"), std::ios::binary) << page;
    }
}

inline std::uintmax_t TreeBytes(const fs::path& root) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return bytes;
}

} // namespace BenchSite
