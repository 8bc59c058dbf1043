#include "wizard/intro_text.h"

#include "base/texts.h"

namespace wizard {

std::vector<std::string> IntroLines() { return platform::Lines(platform::TextId::Intro); }

std::vector<std::string> ClosingLines() { return platform::Lines(platform::TextId::Closing); }

}  // namespace wizard
