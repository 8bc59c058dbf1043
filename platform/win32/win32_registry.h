/*
 * Opens, creates and removes registry keys through Win32. Open gives null for a missing key where
 * Create makes it, and each key object handed out owns its own handle.
 */
#pragma once
#include "platform/registry.h"

namespace platform::win32 {

class Win32Registry : public platform::Registry {
 public:
  std::unique_ptr<platform::RegistryKey> Open(
      platform::RootKey root, const std::string& path, platform::KeyAccess access,
      platform::RegistryView view = platform::RegistryView::Native) override;
  std::unique_ptr<platform::RegistryKey> Create(platform::RootKey root,
                                                const std::string& path) override;
  bool DeleteKeyIfEmpty(platform::RootKey root, const std::string& path) override;
};

}  // namespace platform::win32
