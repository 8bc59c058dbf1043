#pragma once
// A decoder for raw deflate streams (RFC 1951): the artwork is carried packed,
// at a third of the size of the run-length bitmap Windows reads itself.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

// Appends the decoded bytes to `out`. False on a malformed or truncated
// stream, or when the output would grow beyond `limit` bytes.
bool Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
             std::size_t limit);

}  // namespace base
