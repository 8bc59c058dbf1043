// Reasons said again in another language, from text of any bytes: it must
// end soon, leave English as it is, and keep whatever no reason fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  auto language = static_cast<base::Language>(data[0] % base::kLanguageCount);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  base::SetLanguage(language);
  std::string said = base::Translated(text);
  if (language == base::Language::English && said != text) std::abort();
  // A reason grows by its translation's words only, never without bound.
  if (said.size() > 16 * text.size() + 16384) std::abort();
  return 0;
}
