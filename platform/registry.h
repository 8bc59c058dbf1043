#pragma once
// The registry as the wizard relies on it: keys that are always closed, reads
// that give the empty string for what is absent, writes that throw.
#include <memory>
#include <string>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

// Where a 64-bit build should look for keys that 32-bit installers wrote.
enum class RegistryView { Native, Wow32 };

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;  // closes the key
  // Empty when the key or the value is absent. Expandable strings come back
  // expanded. Another type throws RegistryError::InvalidType.
  virtual std::string ReadString(const std::string& name) = 0;
  // The subkey opened with full access; `fallback` when it cannot be opened or
  // lacks the value. Another type throws RegistryError::InvalidType.
  virtual std::string ReadSubkeyString(const std::string& subkey, const std::string& name,
                                       const std::string& fallback) = 0;
  // Throws RegistryError::WriteFailed("") when the value cannot be stored.
  virtual void WriteDefaultString(const std::string& value) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // A failed open is silent: the key's reads give the empty string.
  virtual std::unique_ptr<RegistryKey> OpenReadOnly(RootKey root, const std::string& path,
                                                    RegistryView view = RegistryView::Native) = 0;
  // Opens with full access, creating the key when absent. A failed open is
  // silent: writes then throw.
  virtual std::unique_ptr<RegistryKey> OpenOrCreate(RootKey root, const std::string& path) = 0;
};

}  // namespace platform
