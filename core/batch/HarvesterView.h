#pragma once

#include "core/ocr/cSearchMA.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a harvester that decodes the page reads where a plain search finds
// nothing: the page with its references and escapes decoded, and the hex
// forms of a well-known CDN's e-mail protection. Addresses found this way
// are protected only weakly.
namespace HarvesterView {

// A text with where each of its units came from in the page.
struct Mapped {
    std::u16string text;
    // One more than the text's units: from[i] is where unit i starts in the
    // page, from[text.size()] where the last one ends.
    std::vector<std::size_t> from;
};

// The page with its numeric character references (with or without ";"),
// the named ones of address characters ("&commat;", "&period;",
// "&lowbar;"), percent escapes of ASCII characters and JSON's "\uXXXX" of
// ASCII characters decoded; every other unit stands as it is. Nothing when
// nothing of the page decodes.
std::optional<Mapped> Decoded(std::u16string_view page);

// A hex form of the CDN protection: where its hex digits stand in the page
// and the text they hide (a key byte, then each byte of the text XORed
// with it).
struct HiddenText {
    std::size_t start = 0;
    std::size_t end = 0;
    std::u16string text;
};

// Every "data-cfemail" value and "/cdn-cgi/l/email-protection#" fragment
// of the page, in page order.
std::vector<HiddenText> CloudflareForms(std::u16string_view page);

// The page with the leading "@" of each handle ("@alice@example.social")
// made a blank, so that the address search, which takes no address right
// after an "@", finds the handle's address part; nothing when the page
// holds no handle.
std::optional<std::u16string> HandlesOpened(std::u16string_view page);
// cSearchMA::AddressPlaces of a page's UTF-8 bytes with their handles
// opened, found without a copy in one walk.
std::vector<cSearchMA::Place> OpenedAddressPlaces(std::string_view bytes);

// Whether what the address search found is a mail address and not a name
// that merely holds an "@": its domain needs a dot and a last label of two
// or more letters (or an internationalised "xn--" one) that is not the
// extension of a resource file ("logo@2x.png"). Package versions
// ("pkg@1.2.3") and words such as "Tetr@pod" fail on that. A handle such as
// "@alice@example.social" passes: a harvester takes its address part.
bool IsAddress(std::u16string_view address);

} // namespace HarvesterView
