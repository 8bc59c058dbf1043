/*
 * Works out which DLL names an exe depends on, then puts a marking DLL under such names in a
 * folder and sees which were picked up. The names come from the exe's PE import table and from a
 * fixed list of DLLs bound at run time, with the known DLLs taken out. While a PlantedDlls object
 * lives, this process's WINEDLLOVERRIDES carries its entries, so programs must be started within
 * that life to inherit them.
 */
#include "testing/driver/planted_dlls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/unicode.h"
#include "testing/driver/sandbox.h"

namespace driver {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The DLLs the wizard binds at first use; each must stand in the exe.
constexpr const char* kBoundAtFirstUse[] = {"comctl32.dll", "uxtheme.dll", "shell32.dll",
                                            "oleacc.dll", "oleaut32.dll"};
constexpr const char* kKnownDlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll",
                                      "ole32.dll",    "msvcrt.dll", "shlwapi.dll", "comdlg32.dll",
                                      "imm32.dll",    "rpcrt4.dll"};

// Wide literals lie in the exe as UTF-16LE, so each ASCII character is followed by a zero byte:
// "ab" is sought as 61 00 62 00. The match is exact, so the caller passes bytes already in lower
// case.
bool HoldsUtf16(const std::string& bytes, const std::string& text) {
  std::string wide;
  for (char c : text) wide += {c, '\0'};
  return bytes.find(wide) != std::string::npos;
}

}  // namespace

std::vector<std::string> StaticImports(const std::string& exe) {
  std::string bytes = ReadTextFile(exe);
  // A field beyond the end of the file reads as 0, so a cut-off exe leads to an empty or shorter
  // list.
  auto u32 = [&](std::size_t at) -> DWORD {
    DWORD value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  auto u16 = [&](std::size_t at) -> WORD {
    WORD value = 0;
    if (at + 2 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 2);
    return value;
  };
  std::vector<std::string> names;
  std::size_t pe = u32(0x3c);
  // The 24 bytes are the 4-byte signature and the 20-byte file header; the optional header follows
  // them. The explicit length 4 keeps the two zero bytes in the compared string.
  if (pe + 24 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return names;
  std::size_t optional = pe + 24;
  WORD sections = u16(pe + 6), optionalSize = u16(pe + 20);
  bool wide = u16(optional) == 0x20b;  // PE32+
  // The import entry is the second 8-byte data directory. The directories start at 96 in PE32 and
  // at 112 in PE32+, which gives 104 and 120.
  DWORD importRva = u32(optional + (wide ? 120 : 104));
  std::size_t table = optional + optionalSize;
  // Turns an address in the loaded image into a file offset through the 40-byte section headers.
  // With a section at address 0x2000 and raw data at 0x600, 0x2010 becomes 0x610. An address in no
  // section gives the file size, which ends the loop below and makes the name search fail.
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < sections; ++i) {
      std::size_t s = table + i * 40u;
      DWORD address = u32(s + 12), size = std::max(u32(s + 8), u32(s + 16)), raw = u32(s + 20);
      if (rva >= address && rva < address + size) return raw + (rva - address);
    }
    return bytes.size();
  };
  // Each import descriptor takes 20 bytes with the name's address at 12; a zero there marks the
  // end of the table.
  for (std::size_t d = fileOffset(importRva); d + 20 <= bytes.size(); d += 20) {
    DWORD nameRva = u32(d + 12);
    if (!nameRva) break;
    std::size_t at = fileOffset(nameRva);
    std::size_t end = bytes.find('\0', at);
    if (end == std::string::npos) break;
    names.push_back(Lower(bytes.substr(at, end - at)));
  }
  return names;
}

std::vector<std::string> DllsToPlant(const std::string& exe) {
  std::string bytes = Lower(ReadTextFile(exe));
  std::vector<std::string> names = StaticImports(exe);
  for (const char* name : kBoundAtFirstUse) {
    // A name the exe no longer holds means this list is out of date.
    EXPECT_TRUE(HoldsUtf16(bytes, name)) << name << " is not named in " << exe;
    names.push_back(name);
  }
  // std::unique drops only neighbouring duplicates, so the list must be sorted first. A DLL both
  // imported and bound at first use then appears once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) {
                               return std::find_if(std::begin(kKnownDlls), std::end(kKnownDlls),
                                                   [&](const char* known) {
                                                     return name == known;
                                                   }) != std::end(kKnownDlls);
                             }),
              names.end());
  return names;
}

PlantedDlls::PlantedDlls(const std::string& folder, std::vector<std::string> names)
    : folder_(folder), names_(std::move(names)) {
  std::string overrides;
  for (const std::string& name : names_) {
    CopyTo(TestProgramFolder() + "\\planted_dll.dll", folder_ + "\\" + name);
    // Cuts the four characters of ".dll", so each name must end in such an extension. "a.dll" and
    // "b.dll" become "a,b", and with the suffix below "a,b=n,b": native first, then builtin.
    overrides += (overrides.empty() ? "" : ",") + name.substr(0, name.size() - 4);
  }
  wchar_t before[1024] = L"";
  DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", before, 1024);
  previous_ = length && length < 1024 ? platform::win32::Narrow(std::wstring(before, length)) : "";
  overrides += "=n,b";
  if (!previous_.empty()) overrides += ";" + previous_;
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES", platform::win32::Widen(overrides).c_str());
}

PlantedDlls::~PlantedDlls() {
  // A null value removes the variable, so a run that began without overrides ends without them.
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES",
                          previous_.empty() ? nullptr : platform::win32::Widen(previous_).c_str());
}

std::vector<std::string> PlantedDlls::Loaded() const {
  std::vector<std::string> loaded;
  // A load is known by the marker file <name>.loaded in the folder, so ask while the folder still
  // exists.
  for (const std::string& name : names_)
    if (FileExists(folder_ + "\\" + name + ".loaded")) loaded.push_back(name);
  return loaded;
}

}  // namespace driver
