#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/errors.h"
#include "base/registry_string.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_shell.h"

namespace win32 {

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
  std::size_t start = path.find_first_not_of('\\');
  return Widen(start == std::string::npos ? std::string() : path.substr(start));
}

std::wstring Expand(const std::wstring& text) {
  DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  if (length == 0 || length > size) return text;
  expanded.resize(length - 1);
  return expanded;
}

// Reads a string value whatever its stored length or terminator. Returns
// false when the value is absent.
bool QueryString(HKEY key, const std::string& name, std::string& text) {
  std::wstring wideName = Widen(name);
  // A value that keeps growing between the two calls is given up on after a
  // few rounds rather than read forever.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    LONG status = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw platform::RegistryError::InvalidType(name);
    std::vector<unsigned char> data(bytes);
    DWORD size = bytes;
    status = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew between the two calls
    if (status != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw platform::RegistryError::InvalidType(name);
    text = platform::DecodeRegistryString(data.data(), std::min<std::size_t>(size, data.size()));
    if (type == REG_EXPAND_SZ) text = Narrow(Expand(Widen(text)));
    return true;
  }
  return false;
}

REGSAM ViewFlag(platform::RegistryView view) {
  switch (view) {
    case platform::RegistryView::Wow32:
      return KEY_WOW64_32KEY;
    case platform::RegistryView::Wow64:
      return KEY_WOW64_64KEY;
    case platform::RegistryView::Native:
      break;
  }
  return 0;
}

class Win32Key : public platform::RegistryKey {
 public:
  // `openError`: why the key could not be opened, reported with a later write.
  explicit Win32Key(HKEY key, LONG openError = ERROR_SUCCESS) : key_(key), openError_(openError) {}

  std::string ReadString(const std::string& name) override {
    std::string text;
    if (!key_ || !QueryString(key_.get(), name, text)) return std::string();
    return text;
  }

  std::string ReadSubkeyString(const std::string& subkey, const std::string& name,
                               const std::string& fallback) override {
    if (!key_) return fallback;
    UniqueKey sub;
    // Full access: a "Shell Folders" key that
    // grants only reading counts as absent.
    if (RegOpenKeyExW(key_.get(), Widen(subkey).c_str(), 0, KEY_ALL_ACCESS, sub.put()) !=
        ERROR_SUCCESS)
      return fallback;
    std::string text;
    if (!QueryString(sub.get(), name, text)) return fallback;
    return text;
  }

  void WriteDefaultString(const std::string& value) override {
    std::wstring text = Widen(value);
    DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    LONG status = key_ ? RegSetValueExW(key_.get(), nullptr, 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(text.c_str()), bytes)
                       : openError_;
    if (status != ERROR_SUCCESS)
      throw platform::RegistryError::WriteFailed("", status == ERROR_ACCESS_DENIED);
  }

  bool DeleteValue(const std::string& name) override {
    return key_ && RegDeleteValueW(key_.get(), Widen(name).c_str()) == ERROR_SUCCESS;
  }

 private:
  UniqueKey key_;
  LONG openError_;
};

}  // namespace

std::unique_ptr<platform::RegistryKey> Win32Registry::OpenReadOnly(platform::RootKey root,
                                                                   const std::string& path,
                                                                   platform::RegistryView view) {
  REGSAM access = KEY_READ | ViewFlag(view);
  HKEY key = nullptr;
  if (RegOpenKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, access, &key) != ERROR_SUCCESS)
    key = nullptr;
  return std::make_unique<Win32Key>(key);
}

std::unique_ptr<platform::RegistryKey> Win32Registry::OpenOrCreate(platform::RootKey root,
                                                                   const std::string& path) {
  HKEY key = nullptr;
  LONG status = RegCreateKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) key = nullptr;
  return std::make_unique<Win32Key>(key, status);
}

std::unique_ptr<platform::RegistryKey> Win32Registry::OpenExisting(platform::RootKey root,
                                                                   const std::string& path) {
  HKEY key = nullptr;
  LONG status =
      RegOpenKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, KEY_READ | KEY_SET_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return nullptr;
  if (status != ERROR_SUCCESS)
    throw platform::RegistryError::OpenFailed(path, SystemErrorText(static_cast<DWORD>(status)),
                                              status == ERROR_ACCESS_DENIED);
  return std::make_unique<Win32Key>(key);
}

bool Win32Registry::DeleteKeyIfEmpty(platform::RootKey root, const std::string& path) {
  std::wstring keyPath = KeyPath(path);
  {
    UniqueKey key;
    if (RegOpenKeyExW(RootHandle(root), keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
      return false;
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys || values)
      return false;
  }
  return RegDeleteKeyW(RootHandle(root), keyPath.c_str()) == ERROR_SUCCESS;
}

}  // namespace win32
