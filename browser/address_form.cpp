/*
 * Turns web addresses and blocked fragments into normal text forms that can be compared with each
 * other. AddressTestStrings drops the scheme, cuts the rest into host, path and tail at the
 * delimiters as given, and only then decodes each part, so an escaped delimiter cannot move a
 * boundary. It yields one string, or two when the host has decodable "xn--" labels.
 * FragmentTestString sends a fragment through the same decoding, slash and label helpers. The
 * functions keep no state between calls.
 */
#include "address_form.h"

#include <cstdint>
#include <optional>

#include "platform/core/path.h"

namespace zefa {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// The result -1 marks a character that is no hex digit, so a caller must test both halves of an
// escape before combining them.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point is not checked here. DecodePunycode rejects surrogates and values above 0x10FFFF
// before it calls this. As an example, 0xFC gives 0xC3 (0xC0 | 3) and 0xBC (0x80 | 0x3C).
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point at `at` and its length in bytes; nullopt for a byte that
// starts no well-formed sequence (it is then kept as it is).
std::optional<std::pair<std::uint32_t, std::size_t>> DecodeUtf8(std::string_view s, std::size_t at) {
  // Plain char may be signed, in which case bytes from 0x80 up would be negative and fail the
  // range tests below.
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return std::make_pair(std::uint32_t{b0}, std::size_t{1});
  std::size_t length = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the text is refused before its missing bytes could be read.
  if (length == 0 || at + length > s.size()) return std::nullopt;
  // The lead byte holds 5, 4 or 3 bits of the value for lengths 2, 3 and 4, and each later byte
  // adds six. For 0xC3 0xBC this gives 3, then 3 * 64 + 0x3C = 0xFC.
  std::uint32_t cp = b0 & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[at + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  return std::make_pair(cp, length);
}

// Capitals to small letters in the Latin, Greek and Cyrillic blocks that
// names of sites and folders use.
std::uint32_t FoldCodePoint(std::uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp < 0xC0) return cp;
  // 0xD7 is the multiplication sign, which lies among the capitals but has no small letter.
  if (cp <= 0xDE) return cp == 0xD7 ? cp : cp + 0x20;
  // Pairs start on an even code point here, so setting the low bit turns 0x100 into 0x101 and
  // leaves 0x101 alone.
  if (cp >= 0x100 && cp <= 0x137) return cp | 1;
  // Here pairs start on an odd code point instead, so 0x139 becomes 0x13A and even values are
  // already small.
  if (cp >= 0x139 && cp <= 0x148) return (cp & 1) ? cp + 1 : cp;
  if (cp >= 0x14A && cp <= 0x177) return cp | 1;
  // The small letter of this capital lies back in the Latin-1 block, apart from its neighbours.
  if (cp == 0x178) return 0xFF;
  if (cp >= 0x179 && cp <= 0x17E) return (cp & 1) ? cp + 1 : cp;
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  return cp;
}

// RFC 3492 decoding of the part after "xn--"; nullopt when it is not valid.
std::optional<std::string> DecodePunycode(std::string_view input) {
  constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  // The checks below keep i, w and n at or under this limit, so the 32-bit sums and products
  // cannot wrap.
  constexpr std::uint32_t kMax = 0x7FFFFFFF;
  // Works out the bias for the next number from the size of the last one, so that the digit
  // thresholds suit numbers of similar size. The first delta is damped far more than later ones.
  const auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  const auto digit = [](char c) -> std::uint32_t {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
    return kBase;
  };
  // Holds code points, not bytes, because the insert positions in the encoding count characters.
  std::vector<std::uint32_t> output;
  std::size_t in = 0;
  // The last hyphen divides the plain ASCII characters from the encoded numbers, since the plain
  // part may contain hyphens itself. Without a hyphen everything is encoded.
  const std::size_t delimiter = input.rfind('-');
  if (delimiter != std::string_view::npos) {
    for (std::size_t j = 0; j < delimiter; ++j) {
      if (static_cast<unsigned char>(input[j]) >= 0x80) return std::nullopt;
      output.push_back(static_cast<unsigned char>(input[j]));
    }
    in = delimiter + 1;
  }
  std::uint32_t n = 128, i = 0, bias = 72;
  while (in < input.size()) {
    const std::uint32_t oldi = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return std::nullopt;
      const std::uint32_t d = digit(input[in++]);
      if (d >= kBase || d > (kMax - i) / w) return std::nullopt;
      i += d * w;
      // The threshold runs from 1 to 26, and a digit below it ends the number. The subtraction
      // cannot go below zero because k is above bias when it is reached.
      const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (d < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - oldi, points, oldi == 0);
    if (i / points > kMax - n) return std::nullopt;
    // The number holds both the step in code point and the insert position. For "bcher-kva" the
    // digits 10, 21 and 0 give i = 10 + 21 * 35 = 745. With 6 points, n becomes 128 + 124 = 252
    // ("ü") and i becomes 1, which makes "bücher".
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, n);
    // The next insertion counts from just after this character.
    ++i;
  }
  std::string utf8;
  for (std::uint32_t cp : output) AppendUtf8(utf8, cp);
  return utf8;
}

// Each piece between separators that is an "xn--" label, decoded.
std::string UnicodeLabels(std::string_view text, std::string_view separators) {
  std::string out;
  std::size_t start = 0;
  // The test allows start to equal the size, so an empty last piece is handled too; the step past
  // the end then stops the loop. Separators are copied unchanged.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    out += UnicodeLabel(text.substr(start, end - start));
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

// A decoded path with repeated slashes made one and dot segments resolved,
// as a server resolves it before it looks up the file.
std::string NormalPath(std::string_view path) {
  // An empty path stays empty; ClosedWithSlash then supplies the slash after the host.
  if (path.empty()) return std::string();
  // These views point into path, so they hold only while the caller's text lives.
  std::vector<std::string_view> kept;
  bool endsInFolder = path.back() == '/';
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    const bool last = end >= path.size();
    if (segment == ".") {
      endsInFolder = endsInFolder || last;
    } else if (segment == "..") {
      // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
      if (!kept.empty()) kept.pop_back();
      // A dot segment at the end names a folder, so "/a/b/.." gives "/a/".
      endsInFolder = endsInFolder || last;
    } else if (!segment.empty()) {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out = "/";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += '/';
    out += kept[k];
  }
  // With no segments left the result is already "/", and another slash would double it.
  if (endsInFolder && !kept.empty()) out += '/';
  return out;
}

std::string CollapsedSlashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

// Exactly one "/" at the end.
std::string ClosedWithSlash(std::string text) {
  if (!text.empty() && text.back() == '/') text.pop_back();
  text += '/';
  return text;
}

}  // namespace

bool IsEmptyDocument(std::string_view address) {
  return platform::EqualsNoCase(address, "about:blank") || platform::EqualsNoCase(address, "about:srcdoc");
}

// The scheme is whatever stands before the first colon, so text without a colon is refused. The
// "about:" documents pass only when the whole address matches.
bool IsWebAddress(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, colon);
  return platform::EqualsNoCase(scheme, "http") || platform::EqualsNoCase(scheme, "https") || IsEmptyDocument(address);
}

// Makes one pass and does not look at its own output again, so "%2541" gives "%41" and not "A". An
// incomplete or malformed escape is kept as written.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string FoldedCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto decoded = DecodeUtf8(utf8, i);
    if (!decoded) {
      // A byte that cannot be decoded is copied alone, and decoding resumes at the next byte.
      out += utf8[i++];
      continue;
    }
    AppendUtf8(out, FoldCodePoint(decoded->first));
    i += decoded->second;
  }
  return out;
}

std::string UnicodeLabel(std::string_view label) {
  if (label.size() <= 4 || !platform::StartsWithNoCase(label, "xn--")) return std::string(label);
  std::optional<std::string> decoded = DecodePunycode(label.substr(4));
  // Folding comes after decoding because the encoded characters may be capitals that were hidden
  // until now. A label that fails to decode is returned unchanged.
  return decoded ? FoldedCase(*decoded) : std::string(label);
}

std::vector<std::string> AddressTestStrings(std::string_view address) {
  std::string_view rest;
  if (platform::StartsWithNoCase(address, kHttp)) {
    rest = address.substr(kHttp.size());
  } else if (platform::StartsWithNoCase(address, kHttps)) {
    rest = address.substr(kHttps.size());
  } else {
    return {};
  }
  // The parts are told apart on the address as the engine gave it: an
  // encoded "?" or "#" is part of the path.
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = rest.substr(authorityEnd);
  const std::size_t pathEnd = std::min(tail.find_first_of("?#"), tail.size());
  // Decoding comes first so that escaped dots and slashes count as real ones: "/a/%2E%2E/b"
  // becomes "/a/../b" and then "/b".
  const std::string path = NormalPath(CollapsedSlashes(PercentDecoded(tail.substr(0, pathEnd))));
  const std::string after = PercentDecoded(tail.substr(pathEnd));

  const std::string host = FoldedCase(PercentDecoded(authority));
  std::vector<std::string> forms = {ClosedWithSlash(host + path + FoldedCase(after))};
  // The host's own part lies after any user name and before any port.
  const std::size_t at = host.rfind('@');
  // The last "@" ends the user part, which is carried over without label decoding.
  const std::size_t nameStart = at == std::string::npos ? 0 : at + 1;
  std::size_t nameEnd = host.size();
  // A bracket opens an IPv6 address, whose colons do not introduce a port, so such a host is not
  // cut at one.
  if (host.find('[', nameStart) == std::string::npos) {
    const std::size_t colon = host.find(':', nameStart);
    if (colon != std::string::npos) nameEnd = colon;
  }
  const std::string unicode = host.substr(0, nameStart) +
                              UnicodeLabels(std::string_view(host).substr(nameStart, nameEnd - nameStart), ".") +
                              host.substr(nameEnd);
  // A host with nothing to decode gives the same text twice, and the second copy is left out.
  if (unicode != host) forms.push_back(ClosedWithSlash(unicode + path + FoldedCase(after)));
  return forms;
}

std::string FragmentTestString(std::string_view fragment) {
  while (!fragment.empty() && (fragment.front() == ' ' || fragment.front() == '\t')) fragment.remove_prefix(1);
  while (!fragment.empty() && (fragment.back() == ' ' || fragment.back() == '\t')) fragment.remove_suffix(1);
  if (platform::StartsWithNoCase(fragment, kHttp)) {
    fragment.remove_prefix(kHttp.size());
  } else if (platform::StartsWithNoCase(fragment, kHttps)) {
    fragment.remove_prefix(kHttps.size());
  }
  if (platform::StartsWithNoCase(fragment, "www.")) fragment.remove_prefix(4);
  // A fragment may cover any part of an address, so labels end at every delimiter listed here and
  // not just at dots.
  return UnicodeLabels(FoldedCase(CollapsedSlashes(PercentDecoded(fragment))), "./:@?#");
}

}  // namespace zefa
