#pragma once
// The registry as the wizard relies on it: keys that are always closed, reads
// that give the empty string for what is absent, writes that throw.
#include <memory>
#include <string>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

// Which view of HKEY_LOCAL_MACHINE\Software: the process's own, or the
// 32-bit or 64-bit one whatever the process is.
enum class RegistryView { Native, Wow32, Wow64 };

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
  // False when the value was not there or could not be deleted.
  virtual bool DeleteValue(const std::string& name) = 0;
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
  // An existing key opened for reading and writing; nullptr when it is
  // absent. Throws RegistryError::OpenFailed when it is there but cannot be
  // opened so (a standard account under the machine-wide keys).
  virtual std::unique_ptr<RegistryKey> OpenExisting(RootKey root, const std::string& path) = 0;
  // Deletes the key when it holds no values and no subkeys; true when it did.
  virtual bool DeleteKeyIfEmpty(RootKey root, const std::string& path) = 0;
};

}  // namespace platform
