#pragma once
// A mod's description, as its author writes it for /make: a small UTF-8 ini
// file whose [Mod] section names the mod and its files, and whose
// [Texts.<two letters>] sections give the mod's own words for the texts that
// name it. Every value is bounded and checked; each mistake is told with its
// line and what is allowed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/mod_identity.h"

namespace base {

// The largest description read.
inline constexpr std::size_t kMaxDescriptionSize = 64u << 10;
// The page's artwork, as the built-in one: width and height at 96 dpi.
inline constexpr int kArtworkWidth = 500, kArtworkHeight = 350;
// The largest icon file carried.
inline constexpr std::size_t kMaxIconSize = 256u << 10;
// The most images an icon file may have.
inline constexpr std::size_t kMaxIconImages = 16;

struct ModDescription {
  ModIdentity identity;  // its artwork and icon are read by the caller
  struct FileValue {
    std::string path;  // as written: relative to the description
    int line = 0;      // 0: not given
  };
  FileValue artwork, icon, embed;
};

struct DescriptionMistake {
  int line;  // 1 and up; 0 for the file as a whole
  std::string what;
};

// Reads the text of a description; empty when it is sound. `out` holds
// what could be read either way.
std::vector<DescriptionMistake> ReadModDescription(std::string_view text, ModDescription& out);

// A .bmp file of the page's artwork: uncompressed, 8 or 24 bits a pixel,
// 500 by 350, rows bottom up. Empty when it is, with its DIB (header,
// palette, rows, as the program paints it) in `dib`; else what is wrong.
std::string CheckArtwork(const std::vector<std::uint8_t>& bmp, std::vector<std::uint8_t>& dib);
// An .ico file: its directory, at most 16 images, each a bitmap or a PNG
// image within the file. Empty when it is.
std::string CheckIcon(const std::vector<std::uint8_t>& ico);

// "line 7: ..." for the log and the box.
std::string MistakeText(const DescriptionMistake& mistake);

}  // namespace base
