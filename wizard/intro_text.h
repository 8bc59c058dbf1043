#pragma once
#include <string>
#include <vector>

namespace wizard {

// The memo's text on page 1, in the player's language (lines the memo may wrap).
std::vector<std::string> IntroLines();
// The memo's text on page 4.
std::vector<std::string> ClosingLines();

}  // namespace wizard
