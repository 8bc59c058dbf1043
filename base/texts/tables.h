#pragma once
// The languages' tables: each the texts in TextId order from AppTitle on,
// each ended by a NUL, packed (raw deflate) at about a third of their size;
// Russian and Greek in their code page. English also as written (kEnglish),
// which only the tests compare the packed one with: the exe holds it packed.
#include <cstddef>

#include "base/texts.h"

namespace base::texts {

extern const TextTable kEnglish;

struct PackedTable {
  const unsigned char* data;
  std::size_t size;
  std::size_t unpackedSize;
  // Packed in a Windows code page: its letters 0x80-0xFF; else UTF-8.
  const char16_t* upperHalf;
};
extern const PackedTable kPackedEnglish, kGerman, kFrench, kItalian, kSpanish, kPortuguese,
    kRussian, kDutch, kCatalan, kGreek;
// A language's packed table.
const PackedTable* PackedOf(Language language);

}  // namespace base::texts
