// A mod's description, an artwork and a made program's block, on any bytes:
// no overrun, and a description read as sound names a mod whose every name
// is within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/made_program.h"
#include "base/mod_description.h"

namespace {

class Bytes : public base::InputFile {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) return false;
    std::memcpy(out, data_ + offset, size);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  base::ModDescription out;
  if (base::ReadModDescription(text, out).empty()) {
    const base::ModIdentity& mod = out.identity;
    if (mod.name.empty() || mod.name.size() > 64 || mod.shortName.size() > 32 ||
        mod.ini.size() > 64 || mod.package.size() > 64 || mod.artwork.size() || !out.artwork.line)
      std::abort();
    for (char c : mod.shortName + mod.ini + mod.package)
      if (c == '\\' || c == '/' || c == ':' || c == ' ') std::abort();
  }
  std::vector<std::uint8_t> bytes(data, data + size), dib;
  if (base::CheckArtwork(bytes, dib).empty() && dib.size() < 40) std::abort();
  base::CheckIcon(bytes);
  Bytes file(data, size);
  bool damaged = false;
  auto carried = base::ReadCarriedMod(file, &damaged);
  if (carried && (damaged || carried->packageOffset + carried->packageSize > size)) std::abort();
  return 0;
}
