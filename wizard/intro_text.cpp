#include "wizard/intro_text.h"

namespace wizard {

std::vector<std::string> IntroLines() {
  return {
      "Quellfront:Ostvane configuration program",
      "",
      "This program will add a shortcut to your ",
      "desktop so that you can run the game.  ",
      "It will also enable you to use save ",
      "games since they don't work in Unreal ",
      "Tournament.",
      "  ",
      "For details see Ostvanereadme.htm",
      "",
      "Made by the Ostvane team",
      "May 7th, 2000",
  };
}

std::vector<std::string> ClosingLines() {
  return {"Press Next to activate the UMOD", "installer. It will take a few seconds", "to load."};
}

}  // namespace wizard
