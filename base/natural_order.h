#pragma once
// Explorer's order of names: case-insensitive as Windows compares names
// (base/case_fold.h), runs of digits by their value. One rule for every
// name, so a sort with it is a strict weak ordering.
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

}  // namespace base
