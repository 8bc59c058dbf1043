#pragma once
// Explorer's order of names: case-insensitive, runs of digits by their value.
// One rule for every name, so a sort with it is a strict weak ordering.
#include <string>
#include <vector>

namespace base {

// Negative, zero or positive. Zero only for identical texts: names that the
// rule finds equal ("a01", "A1") are ordered by their bytes.
int NaturalCompare(const std::string& a, const std::string& b);
inline bool NaturalLess(const std::string& a, const std::string& b) {
  return NaturalCompare(a, b) < 0;
}

// Sorts names by NaturalLess, each name's place worked out once rather than at
// every comparison: a folder of tens of thousands of names sorts in a fraction
// of the time.
void SortNatural(std::vector<std::string>& names);

// Simple case folding of one code point to lower case (Latin, Greek, Cyrillic).
char32_t FoldCase(char32_t c);
// Equal but for case, character for character as FoldCase sees them (names, keys).
bool EqualNoCase(const std::string& a, const std::string& b);
// The name with every character folded: two names are EqualNoCase exactly
// when their folded names are equal (a key for sets and sorted lookups).
std::string FoldedName(const std::string& name);

}  // namespace base
