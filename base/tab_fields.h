#pragma once
// Lines of fields split by tabs, as this program's own files keep them.
#include <cstdint>
#include <string>
#include <vector>

namespace base {

std::vector<std::string> SplitTabs(const std::string& line);
// Digits only, at most 19 of them; false for anything else.
bool ParseDecimal(const std::string& text, std::uint64_t& value);

}  // namespace base
