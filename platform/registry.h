#pragma once
// The registry: keys that are always closed, values that are absent
// (std::nullopt, nullptr) or there, and refusals that throw with the system's
// words. A caller that wants a refusal to be silent says so itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

// Which view of HKEY_LOCAL_MACHINE\Software: the process's own, or the
// 32-bit or 64-bit one whatever the process is.
enum class RegistryView { Native, Wow32, Wow64 };

// What an open asks for. A key that grants less is refused, not absent.
enum class KeyAccess {
  Read,
  ReadWrite,  // reading, and setting and deleting values
  Full,       // every right, as a key's owner has
};

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;  // closes the key
  // std::nullopt when the value is absent. Expandable strings come back
  // expanded. Throws RegistryError::InvalidType for another type and
  // RegistryError::ReadFailed when the system refuses the read.
  virtual std::optional<std::string> ReadString(const std::string& name) = 0;
  // "" names the key's default value. Throws RegistryError::WriteFailed.
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
  // A 32-bit number (REG_DWORD). Throws RegistryError::WriteFailed.
  virtual void WriteNumber(const std::string& name, std::uint32_t value) = 0;
  // False when the value was not there. Throws RegistryError::WriteFailed
  // when it is there and cannot be deleted.
  virtual bool DeleteValue(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // nullptr when the key is absent. Throws RegistryError::OpenFailed when it
  // is there but `access` is refused (a standard account asking to write
  // under the machine-wide keys).
  virtual std::unique_ptr<RegistryKey> Open(RootKey root, const std::string& path, KeyAccess access,
                                            RegistryView view = RegistryView::Native) = 0;
  // Opens with full access, creating the key and those above it when absent.
  // Never null; throws RegistryError::OpenFailed when refused.
  virtual std::unique_ptr<RegistryKey> Create(RootKey root, const std::string& path) = 0;
  // Deletes the key when it holds no values and no subkeys; true when it did.
  virtual bool DeleteKeyIfEmpty(RootKey root, const std::string& path) = 0;
};

}  // namespace platform
