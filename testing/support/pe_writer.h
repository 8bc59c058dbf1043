#pragma once
// Programs' files as a linker lays them out, for the tests of the manifest
// reader and as a stand-in for the game's program (the 436 build has no
// manifest; 469 asks asInvoker). Portable: the native and the Windows-side
// tests share it. Nothing in it runs.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// The layout, for tests that damage one field.
inline constexpr std::size_t kPeHeader = 0x40, kPeCoff = kPeHeader + 4, kPeOptional = kPeCoff + 20;
inline constexpr std::size_t kPeResourcesAt = 0x200;  // the resource section's bytes in the file
inline constexpr std::uint32_t kPeResourcesRva = 0x1000;  // and in the image
inline std::size_t PeResourceDirectory(bool is64) { return kPeOptional + (is64 ? 112 : 96) + 16; }

// Headers and one section of resources holding the tree type -> id ->
// language -> data, the data being `manifest`; `manifestType` 0 for no
// resources at all.
std::string WritePe(bool is64, const std::string& manifest, std::uint32_t manifestId = 1,
                    std::uint32_t manifestType = 24);

// The manifests of the game's builds: 469's (asInvoker) and 436's (none).
inline const std::string kAsInvokerManifest =
    "<?xml version=\"1.0\"?><assembly><trustInfo><security><requestedPrivileges>"
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
    "</requestedPrivileges></security></trustInfo></assembly>";
inline std::string Game469Program() { return WritePe(false, kAsInvokerManifest); }
inline std::string Game436Program() { return WritePe(false, "", 1, 0); }

void Put16(std::string& bytes, std::size_t at, std::uint32_t value);
void Put32(std::string& bytes, std::size_t at, std::uint32_t value);

}  // namespace testsupport
