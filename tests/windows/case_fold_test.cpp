// The program's fold of names against the system's own: CompareStringOrdinal
// told to ignore case, and the upper-case table behind it, unit by unit.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "base/case_fold.h"
#include "platform/win32/unicode.h"

namespace {

bool SystemFindsEqual(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

TEST(CaseFoldAsWindows, PairsOfNames) {
  const char* const pairs[][2] = {
      {"Unreal.ini", "UNREAL.INI"},
      {"[x]", "{x}"},
      {"Caf\xC3\xA9", "CAF\xC3\x89"},                            // é / É
      {"\xC3\x97", "\xC3\xB7"},                                  // × / ÷
      {"\xC5\xB8.unr", "\xC3\xBF.unr"},                          // Ÿ / ÿ
      {"\xC5\xBD\xC5\x92", "\xC5\xBE\xC5\x93"},                  // Ž Œ / ž œ
      {"\xCE\x86\xCE\xA3\xCE\xA9", "\xCE\xAC\xCF\x83\xCF\x89"},  // Ά Σ Ω / ά σ ω
      {"\xCF\x82", "\xCE\xA3"},                                  // final sigma ς / Σ
      {"\xCF\x82", "\xCF\x83"},                                  // ς / σ
      {"\xCE\x9C", "\xCE\xBC"},                                  // Μ / μ
      {"\xD0\xAF\xD0\x81\xD2\x90", "\xD1\x8F\xD1\x91\xD2\x91"},  // Я Ё Ґ / я ё ґ
      {"\xD1\xA0", "\xD1\xA1"},                                  // Ѡ / ѡ
      {"\xC4\xB1", "I"},                                         // dotless ı / I
      {"\xC4\xB1", "i"},                                         // ı / i
      {"i", "\xC4\xB0"},                                         // i / dotted İ
      {"I", "\xC4\xB0"},                                         // I / İ
      {"\xC3\x9F", "\xE1\xBA\x9E"},                              // ß / ẞ
      {"\xC3\x9F", "ss"},                                        // ß / ss
      {"\xC2\xB5", "\xCE\x9C"},                                  // micro sign µ / Μ
      {"\xC2\xB5", "\xCE\xBC"},                                  // µ / μ
      {"\xC5\xBF", "s"},                                         // long ſ / s
      {"\xC7\x85", "\xC7\x84"},                                  // title-case ǅ / Ǆ
      {"\xE2\x84\xAA", "k"},                                     // Kelvin sign / k
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                          // fullwidth Ａ / ａ
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret 𐐀 / 𐐨, surrogate pairs
      {"\xF0\x9E\xA4\x80", "\xF0\x9E\xA4\xA2"},  // Adlam 𞤀 / 𞤢
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " / " + pair[1]);
    std::wstring a = platform::win32::Widen(pair[0]), b = platform::win32::Widen(pair[1]);
    EXPECT_EQ(base::EqualNoCase(pair[0], pair[1]), SystemFindsEqual(a, b));
  }
}

// Every unit: the program's capital is the system's, and the system finds
// the unit and that capital equal.
TEST(CaseFoldAsWindows, EveryUnitsCapital) {
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  auto upcase = reinterpret_cast<Upcase>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  ASSERT_NE(upcase, nullptr);
  int differences = 0;
  for (unsigned u = 1; u < 0x10000; ++u) {
    wchar_t unit = static_cast<wchar_t>(u);
    wchar_t system = upcase(unit);
    wchar_t ours = static_cast<wchar_t>(base::UpcaseUnit(static_cast<char16_t>(u)));
    if (ours != system && ++differences <= 20)
      ADD_FAILURE() << std::hex << "U+" << u << ": the system's capital U+" << unsigned(system)
                    << ", the program's U+" << unsigned(ours);
    if (!SystemFindsEqual(std::wstring(1, unit), std::wstring(1, ours)) && ++differences <= 20)
      ADD_FAILURE() << std::hex << "U+" << u << " and U+" << unsigned(ours)
                    << " are not equal to the system";
  }
}

}  // namespace
