#pragma once
// A product's version as the game's records and packages write it: a
// number ("436"), with a patch's letter after it where it has one ("469d").
// Read from files anyone may write, so bounded and checked: anything else
// is no version at all.
#include <optional>
#include <string_view>

namespace base {

struct ProductVersion {
  unsigned long number = 0;
  char letter = 0;  // 'a'..'z', or 0 for none
};

// Blanks around it and one pair of double quotes are allowed; at most nine
// digits, then at most one letter (either case).
std::optional<ProductVersion> ParseProductVersion(std::string_view text);

// Below zero when `a` is older than `b`, zero when the same, above when newer.
// A letter comes after its bare number (469 < 469a < 469b).
int CompareVersions(const ProductVersion& a, const ProductVersion& b);

}  // namespace base
