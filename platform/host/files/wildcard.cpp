#include <string>
#include <vector>

#include "platform/core/path.h"
#include "platform/files.h"

namespace platform {
namespace {

// The file system matches against an expression in which the old DOS rules
// have their own symbols; a pattern is turned into one before matching.
enum : char {
  kDosStar = '<',  // any run that does not take the name's last '.'
  kDosQm = '>',    // one character, or none at a '.' or at the end
  kDosDot = '"',   // a '.', or nothing at the end of the name
};

std::string ToExpression(std::string_view pattern) {
  std::string expr;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == '?') {
      expr.push_back(kDosQm);
    } else if (c == '*' && next == '.') {
      expr.push_back(kDosStar);
    } else if (c == '.' && (next == '?' || next == '*' || i + 1 == pattern.size())) {
      expr.push_back(kDosDot);
    } else {
      char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      expr.push_back(up);
    }
  }
  return expr;
}

}  // namespace

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  const std::string expr = ToExpression(pattern);
  const std::string upper = ToUpperAscii(name);
  const std::size_t lastDot = upper.rfind('.');
  const std::size_t P = expr.size(), N = upper.size();
  // can[p][n]: expr[p..] matches upper[n..]. Filled from the end, so every
  // pattern takes at most (P+1)*(N+1) steps, however many stars it holds.
  std::vector<char> can((P + 1) * (N + 1), 0);
  auto at = [&](std::size_t p, std::size_t n) -> char& { return can[p * (N + 1) + n]; };
  at(P, N) = 1;
  for (std::size_t p = P; p-- > 0;) {
    for (std::size_t n = N + 1; n-- > 0;) {
      const char e = expr[p];
      bool ok = false;
      switch (e) {
        case '*': ok = at(p + 1, n) || (n < N && at(p, n + 1)); break;
        case kDosStar: {
          // May take characters up to, not including, the name's last dot.
          bool mayTake = n < N && (lastDot == std::string::npos || n < lastDot);
          ok = at(p + 1, n) || (mayTake && at(p, n + 1));
          break;
        }
        case kDosQm:
          if (n == N || upper[n] == '.')
            ok = at(p + 1, n);
          else
            ok = at(p + 1, n + 1);
          break;
        case kDosDot: ok = (n < N && upper[n] == '.' && at(p + 1, n + 1)) || (n == N && at(p + 1, n)); break;
        default: ok = n < N && upper[n] == e && at(p + 1, n + 1); break;
      }
      at(p, n) = ok ? 1 : 0;
    }
  }
  return at(0, 0) != 0;
}

}  // namespace platform
