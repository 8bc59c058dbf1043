/*
 * Maps the platform's registry interface onto the Win32 calls, converting names and text between
 * UTF-8 and UTF-16. Open and Create resolve the root and path, then hand the opened handle to a
 * Win32Key, which reads and writes values through it until destroyed. When opening, reading or
 * deleting, a missing key or value is an ordinary answer (null, nullopt or false). Other failures
 * throw a RegistryError, except in DeleteKeyIfEmpty, which answers false for every failure.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/registry_string.h"
#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_shell.h"

namespace platform::win32 {

namespace {

HKEY RootHandle(platform::RootKey root) {
  switch (root) {
    case platform::RootKey::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case platform::RootKey::CurrentUser:
      return HKEY_CURRENT_USER;
    case platform::RootKey::LocalMachine:
      break;
  }
  return HKEY_LOCAL_MACHINE;
}

// A leading backslash marks a path from the root; the API wants none.
std::wstring KeyPath(const std::string& path) {
  // Both \Software\A and Software\A give Software\A; a path of nothing but backslashes becomes
  // empty, which names the root itself.
  std::size_t start = path.find_first_not_of('\\');
  return Widen(start == std::string::npos ? std::string() : path.substr(start));
}

std::wstring Expand(const std::wstring& text) {
  DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  // A variable that grew between the two calls makes the result longer than the buffer; the text
  // then stays unexpanded rather than cut short.
  if (length == 0 || length > size) return text;
  // The length counts the terminator: for C:\A the system answers 5 and the string keeps 4.
  expanded.resize(length - 1);
  return expanded;
}

// The last argument sets access denied apart from other failures, so that a caller can treat it
// differently.
platform::RegistryError OpenError(const std::string& path, LONG status) {
  return platform::RegistryError::OpenFailed(path, SystemErrorText(static_cast<DWORD>(status)),
                                             status == ERROR_ACCESS_DENIED);
}

bool Absent(LONG status) {
  return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// Reads a string value whatever its stored length or terminator.
std::optional<std::string> QueryString(HKEY key, const std::string& name) {
  std::wstring wideName = Widen(name);
  LONG status = ERROR_MORE_DATA;
  // A value that keeps growing between the two calls is given up on after a
  // few rounds rather than read forever.
  for (int attempt = 0; attempt < 8 && status == ERROR_MORE_DATA; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    // Without a buffer this call only tells the type and the size to allocate.
    status = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &bytes);
    if (status != ERROR_SUCCESS) break;
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw platform::RegistryError::InvalidType(name);
    std::vector<unsigned char> data(bytes);
    DWORD size = bytes;
    status = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, data.data(), &size);
    if (status != ERROR_SUCCESS) continue;  // ERROR_MORE_DATA: it grew between the two calls
    // Checked again, since the value may have been replaced by one of another type since the first
    // call.
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw platform::RegistryError::InvalidType(name);
    // A value that shrank in the meantime fills only part of the buffer; the rest is not decoded.
    std::string text =
        base::DecodeRegistryString(data.data(), std::min<std::size_t>(size, data.size()));
    if (type == REG_EXPAND_SZ) text = Narrow(Expand(Widen(text)));
    return text;
  }
  // ERROR_MORE_DATA after the eighth round ends up in the throw below, like any other failure.
  if (Absent(status)) return std::nullopt;
  throw platform::RegistryError::ReadFailed(name, SystemErrorText(static_cast<DWORD>(status)));
}

REGSAM ViewFlag(platform::RegistryView view) {
  switch (view) {
    case platform::RegistryView::Wow32:
      return KEY_WOW64_32KEY;
    case platform::RegistryView::Wow64:
      return KEY_WOW64_64KEY;
    // No flag leaves the choice of view to the system's default for this process.
    case platform::RegistryView::Native:
      break;
  }
  return 0;
}

REGSAM AccessFlags(platform::KeyAccess access) {
  switch (access) {
    case platform::KeyAccess::ReadWrite:
      // Enough to set and delete values, but not to create subkeys.
      return KEY_READ | KEY_SET_VALUE;
    case platform::KeyAccess::Full:
      return KEY_ALL_ACCESS;
    case platform::KeyAccess::Read:
      break;
  }
  return KEY_READ;
}

class Win32Key : public platform::RegistryKey {
 public:
  explicit Win32Key(UniqueKey key) : key_(std::move(key)) {}

  std::optional<std::string> ReadString(const std::string& name) override {
    return QueryString(key_.get(), name);
  }

  void WriteString(const std::string& name, const std::string& value) override {
    std::wstring text = Widen(value);
    // The size is in bytes and includes the terminator: "abc" takes (3 + 1) * 2 = 8.
    DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    // A null name means the key's default value. The temporary from Widen lasts until the call
    // returns, so its pointer stays valid throughout.
    LONG status = RegSetValueExW(key_.get(), name.empty() ? nullptr : Widen(name).c_str(), 0,
                                 REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError::WriteFailed(name, status == ERROR_ACCESS_DENIED);
  }

  void WriteNumber(const std::string& name, std::uint32_t value) override {
    DWORD data = value;
    LONG status = RegSetValueExW(key_.get(), name.empty() ? nullptr : Widen(name).c_str(), 0,
                                 REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError::WriteFailed(name, status == ERROR_ACCESS_DENIED);
  }

  // False means there was no such value; a refusal or another failure throws.
  bool DeleteValue(const std::string& name) override {
    LONG status = RegDeleteValueW(key_.get(), Widen(name).c_str());
    if (Absent(status)) return false;
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError::WriteFailed(name, status == ERROR_ACCESS_DENIED);
    return true;
  }

 private:
  UniqueKey key_;
};

}  // namespace

std::unique_ptr<platform::RegistryKey> Win32Registry::Open(platform::RootKey root,
                                                           const std::string& path,
                                                           platform::KeyAccess access,
                                                           platform::RegistryView view) {
  UniqueKey key;
  LONG status = RegOpenKeyExW(RootHandle(root), KeyPath(path).c_str(), 0,
                              AccessFlags(access) | ViewFlag(view), key.put());
  // Tested before the general failure, so a caller can probe for a key without catching anything.
  if (Absent(status)) return nullptr;
  if (status != ERROR_SUCCESS) throw OpenError(path, status);
  return std::make_unique<Win32Key>(std::move(key));
}

std::unique_ptr<platform::RegistryKey> Win32Registry::Create(platform::RootKey root,
                                                             const std::string& path) {
  UniqueKey key;
  // An existing key is opened with its contents kept, and missing keys along the path are created
  // too. No view flag is passed, so this works in the default view.
  LONG status =
      RegCreateKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
  if (status != ERROR_SUCCESS) throw OpenError(path, status);
  return std::make_unique<Win32Key>(std::move(key));
}

bool Win32Registry::DeleteKeyIfEmpty(platform::RootKey root, const std::string& path) {
  std::wstring keyPath = KeyPath(path);
  {
    // The block closes this handle before the key is deleted.
    UniqueKey key;
    if (RegOpenKeyExW(RootHandle(root), keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
      return false;
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys || values)
      return false;
  }
  // The system refuses to delete a key with subkeys but takes its values along without asking,
  // which is why the values are counted above.
  return RegDeleteKeyW(RootHandle(root), keyPath.c_str()) == ERROR_SUCCESS;
}

}  // namespace platform::win32
