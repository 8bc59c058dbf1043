// The package reader and the install on any bytes: the check must end and
// stay inside the file, and whatever it accepts must install below the game's
// folder and nowhere else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "integration/package/delivery.h"
#include "platform/log.h"
#include "tests/fakes/test_platform.h"
#include "testing/support/umod_writer.h"

namespace {

// The first byte chooses: odd, the bytes are the package as they are; even,
// the rest is a body that gets a sound trailer (the next four bytes place
// the directory), so that the directory and the manifest are reached.
std::string Package(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size < 5 || (data[0] & 1)) return bytes;
  std::uint32_t directory = 0;
  for (int i = 4; i >= 1; --i) directory = directory << 8 | data[i];
  std::string body = bytes.substr(5);
  return testsupport::WriteRawUmod(body.substr(0, directory % (body.size() + 1)),
                                   body.substr(directory % (body.size() + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  fakes::TestPlatform sys;
  sys.fileSystem.AddFolder("C:\\Games\\UT\\System");
  sys.fileSystem.AddFile("C:\\Setup\\OstvaneDemo.umod", Package(data, size));
  platform::NullLog log;
  gamefolder::GameLocation game{"C:\\Games\\UT\\system", "C:\\Games\\UT", true, false};
  integration::Delivery delivery =
      integration::DeliverPackage(sys.fileSystem, sys.registry, sys.shell, game, log);
  for (const auto& [path, content] : sys.fileSystem.FilesBelow("C:"))
    if (path.rfind("c:\\games\\ut\\", 0) != 0 && path != "c:\\setup\\ostvanedemo.umod")
      std::abort();  // written outside the game's folder
  if (delivery.outcome == integration::DeliveryOutcome::Installed &&
      !sys.fileSystem.FileExists("C:\\Games\\UT\\System\\Manifest.ini"))
    std::abort();  // installed without its record
  return 0;
}
