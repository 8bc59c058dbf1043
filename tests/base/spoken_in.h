#pragma once
// The texts in one language for a test's length, English again after it.
#include "base/texts.h"

struct SpokenIn {
  explicit SpokenIn(base::Language language) { base::SetLanguage(language); }
  ~SpokenIn() { base::SetLanguage(base::Language::English); }
  SpokenIn(const SpokenIn&) = delete;
  SpokenIn& operator=(const SpokenIn&) = delete;
};
