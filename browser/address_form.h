#pragma once
// The forms in which the navigation filter compares addresses with blocked
// fragments. A server reads an address after decoding it, so the filter does
// the same before it looks: one normal form per address, and the same rules
// for every fragment, so that "/%66orbidden/", "/forbidden%2Findex.html",
// "//forbidden/" and "xn--bcher-kva.example" are seen as "/forbidden/" and
// "bücher.example".

#include <string>
#include <string_view>
#include <vector>

namespace zefa {

// Addresses the browser may load: the web ("http:" and "https:", in any
// letter case) and the two empty documents a page may put in a frame
// ("about:blank", "about:srcdoc"). Everything else ("file:", "data:",
// "ftp:", ...) is refused whatever the blocked list says.
bool IsWebAddress(std::string_view address);
// "about:blank" and "about:srcdoc": nothing is fetched, nothing is shown.
bool IsEmptyDocument(std::string_view address);

// The test strings of a web address, without its scheme: the host in the form
// the engine reports (ASCII, "xn--" labels) and, when it differs, in its
// Unicode form. In both the scheme and host are in small letters; the whole
// text is compared without regard to the case of Latin, Greek and Cyrillic
// letters; every percent-escape is decoded once; in the path repeated slashes
// are one and "." and ".." segments are resolved. Each string ends in exactly
// one "/", so a fragment naming a folder ("/forbidden/") also matches the
// folder itself ("/forbidden"). Anything but a web address has none.
std::vector<std::string> AddressTestStrings(std::string_view address);

// A blocked fragment in the same form: blanks at either end, a leading
// "http://" or "https://" (any case) and a leading "www." dropped, escapes
// decoded, repeated slashes one, letters folded, "xn--" labels decoded.
// Empty when nothing is left to look for.
std::string FragmentTestString(std::string_view fragment);

// The pieces, for the tests.
std::string PercentDecoded(std::string_view text);
std::string FoldedCase(std::string_view utf8);
// One label in the ASCII form of an international name ("xn--bcher-kva"),
// decoded to UTF-8 ("bücher"); the label itself when it is not one.
std::string UnicodeLabel(std::string_view label);

}  // namespace zefa
