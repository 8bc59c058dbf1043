#include "base/natural_order.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/case_fold.h"
#include "base/utf8.h"

namespace base {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int NaturalCompare(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  int zeros = 0;  // the first difference in leading zeros, a tie-break
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t si = i, sj = j;
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t zi = i - si, zj = j - sj;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      int digits = a.compare(i, ei - i, b, j, ej - j);
      if (digits) return digits < 0 ? -1 : 1;
      if (!zeros && zi != zj) zeros = zi < zj ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    // A run of digits sorts where its first digit would.
    char32_t ca = FoldCase(NextCodePoint(a, i));
    char32_t cb = FoldCase(NextCodePoint(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  if (zeros) return zeros;
  int bytes = a.compare(b);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

namespace {

// A name's place in the order as bytes: each character folded, each run of
// digits as a mark that sorts where any digit would, its length without
// leading zeros, then those digits; each element in UTF-8's own encoding,
// whose byte order is the order of the values, so that plain comparison of
// two keys orders as NaturalCompare does but for the names it finds equal.
// False for a name with a character that decodes to a digit from more than
// one byte, which the mark cannot stand for.
bool AppendNaturalKey(const std::string& s, std::string& keys) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      while (i < s.size() && s[i] == '0') ++i;
      std::size_t start = i;
      while (i < s.size() && IsDigit(s[i])) ++i;
      AppendUtf8(keys, U'0');
      AppendUtf8(keys, static_cast<char32_t>(i - start));
      keys.append(s, start, i - start);
      continue;
    }
    char32_t c = FoldCase(NextCodePoint(s, i));
    if (c >= U'0' && c <= U'9') return false;
    AppendUtf8(keys, c);
  }
  return true;
}

}  // namespace

void SortNatural(std::vector<std::string>& names) {
  // Every key in one buffer, found by where it starts: one allocation, and
  // keys that lie close together for the comparisons.
  std::string keys;
  keys.reserve(names.size() * 16);
  std::vector<std::size_t> starts(names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    starts[i] = keys.size();
    if (!AppendNaturalKey(names[i], keys)) {
      // A name no key stands for: every key left empty, and NaturalCompare
      // orders them all (the same sort below, one copy of its code).
      keys.clear();
      std::fill(starts.begin(), starts.end(), 0);
      break;
    }
  }
  starts[names.size()] = keys.size();
  auto key = [&](std::size_t i) {
    return std::string_view(keys.data() + starts[i], starts[i + 1] - starts[i]);
  };
  // The names of one folder often share their start ("folder 1", "folder
  // 2"...): each key's eight bytes after what all share, as a number whose
  // order is theirs, settle nearly every comparison without reading the keys.
  std::size_t shared = names.empty() ? 0 : key(0).size();
  for (std::size_t i = 1; i < names.size() && shared > 0; ++i) {
    std::string_view first = key(0).substr(0, shared), other = key(i);
    std::size_t n = std::min(first.size(), other.size()), k = 0;
    while (k < n && first[k] == other[k]) ++k;
    shared = k;
  }
  struct Entry {
    std::uint64_t head;  // a key shorter than eight bytes is padded with zeros
    std::size_t index;
  };
  std::vector<Entry> order(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view rest = key(i).substr(shared);
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k)
      head = head << 8 | (k < rest.size() ? static_cast<unsigned char>(rest[k]) : 0u);
    order[i] = {head, i};
  }
  std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    int byKey = key(a.index).compare(key(b.index));
    if (byKey) return byKey < 0;
    return NaturalCompare(names[a.index], names[b.index]) < 0;
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Entry& entry : order) sorted.push_back(std::move(names[entry.index]));
  names.swap(sorted);
}

}  // namespace base
