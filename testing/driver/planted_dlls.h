#pragma once
// DLLs planted beside the wizard under the names of the DLLs it loads, with
// Wine told to prefer a DLL found beside the program (the order the Windows
// loader searches in for any name that is not one of its known DLLs).
#include <string>
#include <vector>

namespace driver {

// The DLLs an exe imports statically, lower case, read from its import table.
std::vector<std::string> StaticImports(const std::string& exe);

// The DLLs the wizard names: its static imports and the ones it binds at
// first use, less Windows' known DLLs. Windows takes those from the system
// folder whatever lies beside the exe; Wine does not, so planting them here
// would test Wine, not the wizard (scripts/check-imports keeps the static
// imports to them).
std::vector<std::string> DllsToPlant(const std::string& exe);

// Copies the marking DLL into `folder` under each name and, for its life,
// makes programs started from this process prefer them.
class PlantedDlls {
 public:
  PlantedDlls(const std::string& folder, std::vector<std::string> names);
  ~PlantedDlls();
  PlantedDlls(const PlantedDlls&) = delete;
  PlantedDlls& operator=(const PlantedDlls&) = delete;
  // The names of the planted DLLs that were loaded.
  std::vector<std::string> Loaded() const;

 private:
  std::string folder_;
  std::vector<std::string> names_;
  std::string previous_;  // the overrides the test run had
};

}  // namespace driver
