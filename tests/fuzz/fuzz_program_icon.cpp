// A made program's icon set in any image bytes: no read outside them (the
// sanitizers), a refusal leaves them as they were, and the icon taken out
// again leaves the image without it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/program_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> image(data, data + size), given = image;
  std::vector<std::uint8_t> ico = {0, 0,  1, 0,  1, 0, 16, 16, 0, 0, 1,
                                   0, 32, 0, 48, 0, 0, 0,  22, 0, 0, 0};
  ico.resize(22 + 48, 0x77);
  ico[22] = 40, ico[23] = ico[24] = ico[25] = 0;
  if (!base::SetProgramIcon(image, ico).empty()) {
    if (image != given) std::abort();  // refused: left as it was
    return 0;
  }
  // Taken out again: the image without any icon section it came with.
  std::vector<std::uint8_t> released = given;
  if (!base::SetProgramIcon(released, {}).empty() || !base::SetProgramIcon(image, {}).empty() ||
      image != released)
    std::abort();
  return 0;
}
