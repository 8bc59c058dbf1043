#pragma once
// A file whose bytes are held in memory; a read that reaches past its end fails.
#include <cstdint>
#include <string>
#include <utility>

#include "base/input_file.h"

namespace fakes {

class BytesFile : public base::InputFile {
 public:
  explicit BytesFile(std::string content) : bytes(std::move(content)) {}
  std::uint64_t Size() const override { return bytes.size(); }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    bytes.copy(static_cast<char*>(data), size, static_cast<std::size_t>(offset));
    return true;
  }

  std::string bytes;  // a test may change them between reads
};

}  // namespace fakes
