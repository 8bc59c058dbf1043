// Steam's key-value text on any bytes: no overrun, the bounds hold, and what
// it reads, written again as Steam writes it, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/vdf.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out + "\"";
}

std::string Written(const base::VdfNode& block) {
  std::string out;
  for (const base::VdfNode& node : block.children)
    out +=
        Quoted(node.key) + (node.isBlock ? "{" + Written(node) + "}" : Quoted(node.value)) + "\n";
  return out;
}

bool Same(const base::VdfNode& a, const base::VdfNode& b, std::size_t depth) {
  if (depth >= base::kVdfMaxDepth) return false;
  if (a.key != b.key || a.value != b.value || a.isBlock != b.isBlock ||
      a.children.size() != b.children.size())
    return false;
  if (a.key.size() > base::kVdfMaxString || a.value.size() > base::kVdfMaxString) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!Same(a.children[i], b.children[i], depth + 1)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto root = base::ParseVdf(std::string(reinterpret_cast<const char*>(data), size), why);
  if (!root) {
    if (why.empty()) std::abort();
    return 0;
  }
  std::string again = Written(*root);
  if (again.size() > base::kVdfMaxText) return 0;  // escapes may make it longer
  auto back = base::ParseVdf(again, why);
  if (!back || !Same(*root, *back, 0)) std::abort();
  return 0;
}
