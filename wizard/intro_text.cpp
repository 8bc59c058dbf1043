/*
 * Looks up the memo's lines for pages 1 and 4 by text id.
 */
#include "wizard/intro_text.h"

#include "base/texts.h"

namespace wizard {

std::vector<std::string> IntroLines() { return base::Lines(base::TextId::Intro); }

std::vector<std::string> ClosingLines() { return base::Lines(base::TextId::Closing); }

}  // namespace wizard
