#pragma once
// Packages in the game's format, written for the tests: whole and sound, or
// with a chosen fault. Portable: the native and the Windows-side tests share it.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct UmodFile {
  std::string name;  // as it stands in the directory (Windows-1252 bytes)
  std::string content;
  std::uint32_t flags = 0;
};

// Contents, directory, trailer with the right size and CRC.
std::string WriteUmod(const std::vector<UmodFile>& files);
// A package of these very content and directory bytes, sealed.
std::string WriteRawUmod(const std::string& content, const std::string& directory);
// The engine's compact index, as the directory writes counts and lengths.
std::string Compact(std::int64_t value);

// The demo's package: product "OstvaneDemo", requiring the game, with two
// files, a folder, an ini line and a registry line (never carried out).
std::vector<UmodFile> DemoPackageFiles();
std::string DemoPackage();
// The demo package, its Requires asking for the game at `version` or later.
std::string DemoPackageRequiring(const std::string& version);
// The files the demo's package installs, by path below the game's root.
std::vector<std::pair<std::string, std::string>> DemoPackageInstalls();

// The trailer's fields of a written package.
std::uint32_t DirectoryOffset(const std::string& package);
// Writes a little-endian 32-bit value at `offset`.
void Poke32(std::string& bytes, std::size_t offset, std::uint32_t value);
// Sets the trailer's size and CRC to match the bytes as they now are.
void Reseal(std::string& package);

}  // namespace testsupport
