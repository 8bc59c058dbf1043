/*
 * Cuts a line at its tabs and reads unsigned decimals.
 */
#include "base/tab_fields.h"

namespace base {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // With no tab left, the count reaches past the end and substr takes the rest; an empty line
    // gives one empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool ParseDecimal(const std::string& text, std::uint64_t& value) {
  // Nineteen digits always fit in 64 bits.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace base
