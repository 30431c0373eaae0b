#include "substring_automaton.h"

#include <algorithm>

namespace zefa {

void SubstringAutomaton::Build(std::vector<std::string> strings) {
  std::sort(strings.begin(), strings.end());
  strings.erase(std::unique(strings.begin(), strings.end()), strings.end());

  label_.assign(1, 0);
  flags_.assign(1, 0);
  sibling_.assign(1, kNone);
  root_.fill(kNone);

  // Sorted input builds the trie in depth-first order: the nodes of a string
  // that are not shared with the one before it are new, and each new child is
  // its parent's last so far.
  std::vector<std::uint32_t> path = {0};           // path[d]: node of the first d bytes
  std::vector<std::uint32_t> lastChild = {kNone};  // lastChild[d]: latest child of path[d]
  std::string_view previous;
  for (const std::string& s : strings) {
    if (s.empty()) continue;
    std::size_t shared = 0;
    while (shared < previous.size() && shared < s.size() && previous[shared] == s[shared]) ++shared;
    path.resize(shared + 1);
    lastChild.resize(shared + 1);
    for (std::size_t d = shared; d < s.size(); ++d) {
      const auto node = static_cast<std::uint32_t>(label_.size());
      const auto byte = static_cast<std::uint8_t>(s[d]);
      label_.push_back(byte);
      flags_.push_back(0);
      sibling_.push_back(kNone);
      const std::uint32_t parent = path[d];
      if (lastChild[d] != kNone) {
        sibling_[lastChild[d]] = node;
      } else {
        flags_[parent] |= kHasChild;
      }
      if (parent == 0) root_[byte] = node;
      lastChild[d] = node;
      path.push_back(node);
      lastChild.push_back(kNone);
    }
    flags_[path[s.size()]] |= kMatch;
    previous = s;
  }

  // Failure links, breadth first; a node matches when any string ends there
  // or at a node its failure chain reaches.
  fail_.assign(label_.size(), 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(label_.size());
  for (std::uint32_t c : root_) {
    if (c != kNone) queue.push_back(c);
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t u = queue[head];
    if ((flags_[u] & kHasChild) == 0) continue;
    for (std::uint32_t v = u + 1; v != kNone; v = sibling_[v]) {
      std::uint32_t f = fail_[u];
      std::uint32_t next = Child(f, label_[v]);
      while (next == kNone && f != 0) {
        f = fail_[f];
        next = Child(f, label_[v]);
      }
      fail_[v] = next == kNone ? 0 : next;
      if (flags_[fail_[v]] & kMatch) flags_[v] |= kMatch;
      queue.push_back(v);
    }
  }
}

std::uint32_t SubstringAutomaton::Child(std::uint32_t node, std::uint8_t byte) const {
  if (node == 0) return root_[byte];
  if ((flags_[node] & kHasChild) == 0) return kNone;
  std::uint32_t c = node + 1;
  while (c != kNone && label_[c] < byte) c = sibling_[c];
  return c != kNone && label_[c] == byte ? c : kNone;
}

bool SubstringAutomaton::OccursIn(std::string_view text) const {
  if (Empty()) return false;
  std::uint32_t state = 0;
  for (char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    std::uint32_t next = Child(state, byte);
    while (next == kNone && state != 0) {
      state = fail_[state];
      next = Child(state, byte);
    }
    state = next == kNone ? 0 : next;
    if (flags_[state] & kMatch) return true;
  }
  return false;
}

}  // namespace zefa
