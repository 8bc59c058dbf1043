#pragma once
// Names equal but for case, as Windows finds them (NTFS, and
// CompareStringOrdinal told to ignore case): each UTF-16 unit is replaced by
// its capital from one fixed table, and nothing else is done. So "ÿ" is "Ÿ"
// and "я" is "Я", but "ı" is not "I", "ς" is not "Σ", "ß" is not "ẞ", and a
// character beyond U+FFFF, two units that have no capitals, is only itself.
#include <string>

namespace base {

// The capital Windows gives one UTF-16 unit; a unit without one is its own.
char16_t UpcaseUnit(char16_t unit);

// One character as names are compared: two are equal but for case exactly
// when their folds are equal. A capital folds to the small letter that the
// table pairs with it, so that folded names sort as they always have (an
// underscore before the letters) and keys made of them stay as they were.
char32_t FoldCase(char32_t c);

// Equal but for case, character for character as FoldCase sees them (names, keys).
bool EqualNoCase(const std::string& a, const std::string& b);

// The name with every character folded: two names are EqualNoCase exactly
// when their folded names are equal (a key for sets and sorted lookups).
std::string FoldedName(const std::string& name);

}  // namespace base
