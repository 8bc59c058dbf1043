#pragma once
// A program made for another mod (/make): the released exe's image, byte for
// byte up to the end of its last section, then one block this program reads
// back at start-up: a header, the mod's description, its artwork (a DIB),
// its icon (an .ico file) and, when carried, its package. Windows' loader
// maps only the sections, so the block costs nothing at start, and a code
// signature goes after it, as after any data past the sections.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/input_file.h"

namespace base {

struct CarriedMod {
  std::string description;  // the author's description, as written
  std::vector<std::uint8_t> artwork, icon;
  std::uint64_t packageOffset = 0, packageSize = 0;  // in the program's file; size 0: none
};

struct ProgramImage {
  std::uint64_t end = 0;         // the end of the last section's bytes in the file
  std::uint32_t checksumAt = 0;  // the file offset of the header's checksum
  std::uint32_t securityAt = 0;  // the file offset of the header's signature entry
  std::uint64_t signatureAt = 0, signatureSize = 0;  // 0: not signed
};

// The PE image's own extent; empty when `file` is no PE image this program
// can read.
std::optional<ProgramImage> ReadProgramImage(InputFile& file);

// The block a made program carries; empty when it carries none, or when
// `file` is no PE image; empty too, with `damaged` set, when its block
// fails its check (cut short, other bytes).
std::optional<CarriedMod> ReadCarriedMod(InputFile& file, bool* damaged = nullptr);

// The block's header for these parts, which follow it in this order
// (the package's bytes last, `packageSize` of them).
std::vector<std::uint8_t> CarriedHeader(const std::string& description,
                                        const std::vector<std::uint8_t>& artwork,
                                        const std::vector<std::uint8_t>& icon,
                                        std::uint64_t packageSize);
inline constexpr std::size_t kCarriedHeaderSize = 48;

// The PE header's checksum of a file fed to it in order, its own checksum
// field zero: as the linker writes it and signing tools keep it.
class PeChecksum {
 public:
  void Add(const void* data, std::size_t size);
  std::uint32_t Final() const;

 private:
  std::uint64_t sum_ = 0, length_ = 0;
};

// A part of a file read as a file of its own: the package inside a made program.
class InputWindow : public InputFile {
 public:
  InputWindow(std::unique_ptr<InputFile> file, std::uint64_t offset, std::uint64_t size)
      : file_(std::move(file)), offset_(offset), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    return offset <= size_ && size <= size_ - offset && file_->ReadAt(offset_ + offset, data, size);
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::uint64_t offset_, size_;
};
// The largest parts read back at start (the package is read where it lies).
inline constexpr std::uint32_t kMaxCarriedPart = 4u << 20;

}  // namespace base
