#pragma once
// A file open for reading at any offset, so a large one is never loaded whole.
// Portable: the package reader reads through it, the platform provides it.
#include <cstddef>
#include <cstdint>

namespace base {

class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual std::uint64_t Size() const = 0;
  // False when the range is not all there or cannot be read.
  virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size) = 0;
};

}  // namespace base
