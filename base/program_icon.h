#pragma once
// A made program's icon resources: Explorer, the task bar and the installed
// programs list take a program's icon from its RT_GROUP_ICON resource, so a
// made program carries the author's icon there. The released image's
// resource tree is read (every offset and count checked), its first icon
// group and the images it names are replaced by the .ico's, and the tree is
// written again into a new last section the resource directory points at.
// The other resources (version, manifest, artwork) keep their bytes where the
// linker put them; the old tree stays too, unused, so that a program made
// from a made program gets the released tree back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace base {

// The name of the section the tree is written to.
inline constexpr char kMadeResourcesSection[8] = {'.', 'm', 'r', 's', 'r', 'c', 0, 0};

// `image`: a PE image up to the end of its last section. Drops a section an
// earlier make added (the released resources again), then, when `ico` is
// not empty, puts its images in place of the first icon group's. Empty when
// done; otherwise what is wrong, in English, and `image` as it was.
std::string SetProgramIcon(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& ico);

// The first language's bytes of the resource of this type and id; empty
// when the image has none or cannot be read.
std::optional<std::vector<std::uint8_t>> FindProgramResource(const std::vector<std::uint8_t>& image,
                                                             std::uint16_t type, std::uint16_t id);

}  // namespace base
