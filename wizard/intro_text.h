#pragma once
#include <string>
#include <vector>

namespace wizard {

// The memo's text on page 1.
std::vector<std::string> IntroLines();
// The memo's text on page 4.
std::vector<std::string> ClosingLines();

}  // namespace wizard
