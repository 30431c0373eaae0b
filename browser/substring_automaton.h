#pragma once
// A set of byte strings that answers one question fast: does any of them
// occur in a given text? It is an Aho-Corasick automaton, built once from the
// whole set, so that a test costs one pass over the text however many strings
// the set holds.
//
// The trie is kept in depth-first order with parallel arrays (a node's first
// child, if it has one, is the node right after it; the others follow through
// sibling links in ascending byte order), which keeps a node at ten bytes:
// a million strings of a few dozen bytes stay within some tens of megabytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zefa {

class SubstringAutomaton {
 public:
  // Empty strings are ignored (they would occur in every text).
  void Build(std::vector<std::string> strings);
  bool Empty() const { return label_.size() <= 1; }
  // True when one of the strings occurs in `text`.
  bool OccursIn(std::string_view text) const;
  std::size_t NodeCount() const { return label_.size(); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::uint8_t kHasChild = 1;
  static constexpr std::uint8_t kMatch = 2;

  std::uint32_t Child(std::uint32_t node, std::uint8_t byte) const;

  // Per node; node 0 is the root.
  std::vector<std::uint8_t> label_;
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint32_t> sibling_;
  std::vector<std::uint32_t> fail_;
  // The root's children by byte, for the step that most texts take most.
  std::array<std::uint32_t, 256> root_{};
};

}  // namespace zefa
