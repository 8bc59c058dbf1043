// A program's manifest read from any bytes: no read outside the file, a
// manifest only within its bound, and the execution level asked of any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/pe_manifest.h"

namespace {

class Bytes : public base::InputFile {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > size_ || size > size_ - offset) std::abort();  // the reader checks first
    for (std::size_t i = 0; i < size; ++i) static_cast<uint8_t*>(out)[i] = data_[offset + i];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, size);
  base::ProgramManifest read = base::ReadProgramManifest(file);
  if (read.manifest.size() > base::kMaxManifestSize || read.manifest.size() > size) std::abort();
  if (!read.readable && (read.hasManifest || read.fault.empty())) std::abort();
  base::RequestsExecutionLevel(read.manifest);
  base::RequestsExecutionLevel(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
