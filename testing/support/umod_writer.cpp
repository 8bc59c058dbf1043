/*
 * Writes packages as file contents, then a directory, then a 20-byte trailer of five 32-bit
 * fields. WriteUmod builds the directory from a file list, while WriteRawUmod takes its bytes as
 * given; both leave size and CRC at zero for Reseal to fill in. A test that changes bytes
 * afterwards calls Reseal again if the package is to stay consistent. The demo functions feed one
 * fixed file list through the same writer.
 */
#include "testing/support/umod_writer.h"

#include "base/umod_package.h"

namespace testsupport {

namespace {

std::uint32_t Peek32(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  // Reads from the highest byte down; the unsigned cast keeps bytes from 0x80 up from being
  // sign-extended into the value.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

// The first byte holds the sign in bit 7, a "more follows" flag in bit 6 and the low six bits;
// later bytes hold seven bits each, with bit 7 as the flag. For -300 the low six bits are 0x2C and
// 4 remains, so the bytes are 0xEC 0x04.
void PutCompact(std::string& out, std::int64_t value) {
  std::uint64_t v =
      value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  unsigned char first = static_cast<unsigned char>((value < 0 ? 0x80 : 0) | (v & 0x3f));
  v >>= 6;
  if (v) first |= 0x40;
  out += static_cast<char>(first);
  while (v) {
    unsigned char b = static_cast<unsigned char>(v & 0x7f);
    v >>= 7;
    if (v) b |= 0x80;
    out += static_cast<char>(b);
  }
}

}  // namespace

std::string WriteUmod(const std::vector<UmodFile>& files) {
  std::string out, directory;
  PutCompact(directory, static_cast<std::int64_t>(files.size()));
  for (const UmodFile& file : files) {
    // The length counts the terminating zero that follows the name.
    PutCompact(directory, static_cast<std::int64_t>(file.name.size() + 1));
    directory += file.name;
    directory += '\0';
    // The file's offset is the size of the contents so far, so it must be taken before this file's
    // content is appended.
    Put32(directory, static_cast<std::uint32_t>(out.size()));
    Put32(directory, static_cast<std::uint32_t>(file.content.size()));
    Put32(directory, file.flags);
    out += file.content;
  }
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  Put32(out, base::kUmodMagic);
  Put32(out, directoryOffset);
  Put32(out, 0);  // size and CRC: set by Reseal
  Put32(out, 1);
  Put32(out, 0);
  Reseal(out);
  return out;
}

// Neither part is checked, so a test can pass a malformed directory and still get a matching size
// and CRC.
std::string WriteRawUmod(const std::string& content, const std::string& directory) {
  std::string out = content + directory;
  Put32(out, base::kUmodMagic);
  Put32(out, static_cast<std::uint32_t>(content.size()));
  Put32(out, 0);
  Put32(out, 1);
  Put32(out, 0);
  Reseal(out);
  return out;
}

std::string Compact(std::int64_t value) {
  std::string out;
  PutCompact(out, value);
  return out;
}

std::uint32_t DirectoryOffset(const std::string& package) {
  // The directory offset is the trailer's second field: 4 bytes into its 20, so 16 from the end.
  return Peek32(package, package.size() - 16);
}

void Poke32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

// Needs a package that already ends in a trailer. The size covers the whole package, but the CRC
// only the bytes before the trailer, so writing the size does not disturb it.
void Reseal(std::string& package) {
  std::size_t body = package.size() - base::kUmodTrailerSize;
  Poke32(package, body + 8, static_cast<std::uint32_t>(package.size()));
  Poke32(package, body + 16, ~base::UmodCrc(base::kUmodCrcStart, package.data(), body));
}

std::vector<UmodFile> DemoPackageFiles() {
  std::string map(3000, '\0');
  // Stepping by 7 runs through all 256 byte values before repeating (3, 10, 17 and so on), so the
  // map holds zeros, line ends and high bytes that text handling would damage.
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>(i * 7 + 3);
  return {
      {"System\\OstvaneDemo.u", std::string("Quellfront:Ostvane code ") + std::string(500, 'u')},
      {"Maps\\OST-Kallomere.unr", map},
      {"System\\Kallomere.ini", "[URL]\r\nMap=OST-Kallomere.unr\r\n"},
      {"System\\Manifest.ini",
       "[Setup]\r\nProduct=OstvaneDemo\r\nVersion=100\r\nArchive=OstvaneDemo.umod\r\n"
       "Requires=OstvaneRequiresUT\r\nGroup=SetupGroup\r\nGroup=OstvaneGroup\r\n\r\n"
       "[OstvaneRequiresUT]\r\nProduct=UnrealTournament\r\nVersion=400\r\n\r\n"
       "[SetupGroup]\r\nCopy=(Src=System\\Manifest.int,Master=System\\Manifest.int,Size=80,"
       "Flags=3)\r\nBackup=System\\Manifest.ini\r\n\r\n"
       "[OstvaneGroup]\r\nFile=(Src=System\\OstvaneDemo.u,Size=524)\r\n"
       "File=(Src=Maps\\OST-Kallomere.unr,Size=3000)\r\nFile=(Src=System\\Kallomere.ini)\r\n"
       "Folder=Ostvane\\Saves\r\n"
       "AddIni=System\\UnrealTournament.ini,Engine.GameEngine.ServerPackages=OstvaneDemo\r\n"
       "WinRegistry=HKEY_LOCAL_MACHINE\\Software\\Ostvane\\Folder=%DestPath%\r\n",
       3},
      {"System\\Manifest.int",
       "[Setup]\r\nLocalProduct=Quellfront:Ostvane Demo\r\nDeveloper=Ostvane team\r\n", 3},
  };
}

std::string DemoPackage() { return WriteUmod(DemoPackageFiles()); }

// Files with flags are left out, which drops Manifest.ini and Manifest.int and keeps the other
// three.
std::vector<std::pair<std::string, std::string>> DemoPackageInstalls() {
  std::vector<std::pair<std::string, std::string>> installs;
  for (const UmodFile& file : DemoPackageFiles())
    if (file.flags == 0) installs.push_back({file.name, file.content});
  return installs;
}

std::string DemoPackageRequiring(const std::string& version) {
  std::vector<UmodFile> files = DemoPackageFiles();
  for (auto& file : files) {
    // The product line is part of the search, so the package's own Version=100 stays as it is. The
    // manifest may change length, which is why the package is written anew and not patched.
    const std::string from = "Product=UnrealTournament\r\nVersion=400";
    std::size_t at = file.content.find(from);
    if (at != std::string::npos)
      file.content.replace(at, from.size(), "Product=UnrealTournament\r\nVersion=" + version);
  }
  return WriteUmod(files);
}

}  // namespace testsupport
