/*
 * Parses version text such as 469d into a number and a lower-case letter, and orders two such
 * versions, number first.
 */
#include "base/product_version.h"

namespace base {

std::optional<ProductVersion> ParseProductVersion(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  ProductVersion version;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // Nine digits reach 999999999 at most, which fits a 32-bit unsigned long; a tenth could
    // overflow it.
    if (digits == 9) return std::nullopt;
    version.number = version.number * 10 + static_cast<unsigned long>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::string_view rest = text.substr(digits);
  if (rest.size() > 1) return std::nullopt;
  if (rest.size() == 1) {
    char c = rest.front();
    // Folding the case makes 469D and 469d compare equal.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return std::nullopt;
    version.letter = c;
  }
  return version;
}

int CompareVersions(const ProductVersion& a, const ProductVersion& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  // No letter is 0, below 'a', so 469 comes before 469a.
  if (a.letter != b.letter) return a.letter < b.letter ? -1 : 1;
  return 0;
}

}  // namespace base
