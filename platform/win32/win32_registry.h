#pragma once
#include "platform/registry.h"

namespace win32 {

class Win32Registry : public platform::Registry {
 public:
  std::unique_ptr<platform::RegistryKey> OpenReadOnly(
      platform::RootKey root, const std::string& path,
      platform::RegistryView view = platform::RegistryView::Native) override;
  std::unique_ptr<platform::RegistryKey> OpenOrCreate(platform::RootKey root,
                                                      const std::string& path) override;
  std::unique_ptr<platform::RegistryKey> OpenExisting(platform::RootKey root,
                                                      const std::string& path) override;
  bool DeleteKeyIfEmpty(platform::RootKey root, const std::string& path) override;
};

}  // namespace win32
