#pragma once
// Valve's text key-values (Steam's libraryfolders.vdf, appmanifest_*.acf):
// quoted keys and values, braces for nested blocks, backslash escapes, `//`
// comments. Steam writes nothing else; anything else is refused, as is text
// past the bounds below, for the files are anyone's to write.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct VdfNode {
  std::string key;
  std::string value;  // a string's text; empty for a block
  bool isBlock = false;
  std::vector<VdfNode> children;  // a block's pairs, in the file's order

  // The first child of that key (keys in any case, as Steam reads them).
  const VdfNode* Child(std::string_view name) const;
};

inline constexpr std::size_t kVdfMaxText = 1 << 20;
inline constexpr std::size_t kVdfMaxDepth = 16;
inline constexpr std::size_t kVdfMaxString = 4096;
inline constexpr std::size_t kVdfMaxNodes = 20000;

// The file's top-level pairs as the children of one block; empty, with the
// reason in `why`, for text it cannot read.
std::optional<VdfNode> ParseVdf(std::string_view text, std::string& why);

}  // namespace base
