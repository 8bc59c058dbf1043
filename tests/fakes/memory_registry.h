#pragma once
// An in-memory registry with typed values, a separate 32-bit view of
// HKEY_LOCAL_MACHINE, and keys that refuse writes or full access.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/registry.h"

namespace fakes {

enum class ValueType { String, ExpandString, Dword, Binary, MultiString };

struct Value {
  ValueType type = ValueType::String;
  std::string data;
};

struct KeyId {
  platform::RootKey root;
  platform::RegistryView view;
  std::string path;  // lower case, no leading backslash
  bool operator<(const KeyId& o) const {
    return std::tie(root, view, path) < std::tie(o.root, o.view, o.path);
  }
};

class MemoryRegistry : public platform::Registry {
 public:
  void Set(platform::RootKey root, const std::string& path, const std::string& name, Value value,
           platform::RegistryView view = platform::RegistryView::Native);
  // nullptr when absent.
  const Value* Get(platform::RootKey root, const std::string& path, const std::string& name,
                   platform::RegistryView view = platform::RegistryView::Native) const;
  void DeleteKey(platform::RootKey root, const std::string& path) {
    keys_.erase(Id(root, path, platform::RegistryView::Native));
  }
  bool HasKey(platform::RootKey root, const std::string& path) const;
  void RefuseWrites(platform::RootKey root, const std::string& path);
  void RefuseFullAccess(platform::RootKey root, const std::string& path);
  // Every key at or below `prefix` ("" for the whole root) refuses a
  // standard account: writes fail with access denied.
  void DenyAccess(platform::RootKey root, const std::string& prefix);
  void SetEnvironment(const std::string& name, const std::string& value) { env_[name] = value; }

  std::unique_ptr<platform::RegistryKey> Open(
      platform::RootKey root, const std::string& path, platform::KeyAccess access,
      platform::RegistryView view = platform::RegistryView::Native) override;
  std::unique_ptr<platform::RegistryKey> Create(platform::RootKey root,
                                                const std::string& path) override;
  bool DeleteKeyIfEmpty(platform::RootKey root, const std::string& path) override;

  int openKeys = 0;
  std::vector<std::string> writes;  // "path=value", in order

 private:
  friend class MemoryKey;
  static KeyId Id(platform::RootKey root, const std::string& path, platform::RegistryView view);
  std::string Expand(const std::string& text) const;
  bool Denied(const KeyId& id) const;

  std::map<KeyId, std::map<std::string, Value>> keys_;
  std::set<KeyId> refusedWrites_;
  std::set<KeyId> refusedFullAccess_;
  std::set<KeyId> denied_;
  std::map<std::string, std::string> env_;
};

}  // namespace fakes
