#include "tests/fakes/memory_registry.h"

#include <cctype>

#include "platform/errors.h"

namespace fakes {

using platform::RegistryView;
using platform::RootKey;

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

class MemoryKey : public platform::RegistryKey {
 public:
  MemoryKey(MemoryRegistry& registry, KeyId id, bool open, bool writable)
      : registry_(registry), id_(std::move(id)), open_(open), writable_(writable) {
    ++registry_.openKeys;
  }
  ~MemoryKey() override { --registry_.openKeys; }

  std::string ReadString(const std::string& name) override {
    if (!open_) return "";
    return ReadFrom(id_, name, "");
  }

  std::string ReadSubkeyString(const std::string& subkey, const std::string& name,
                               const std::string& fallback) override {
    if (!open_) return fallback;
    KeyId sub = id_;
    sub.path += "\\" + Lower(subkey);
    if (!registry_.keys_.count(sub) || registry_.refusedFullAccess_.count(sub)) return fallback;
    return ReadFrom(sub, name, fallback);
  }

  void WriteDefaultString(const std::string& value) override {
    if (registry_.Denied(id_)) throw platform::RegistryError::WriteFailed("", true);
    if (!open_ || !writable_ || registry_.refusedWrites_.count(id_))
      throw platform::RegistryError::WriteFailed("");
    registry_.keys_[id_][""] = Value{ValueType::String, value};
    registry_.writes.push_back(id_.path + "=" + value);
  }

  bool DeleteValue(const std::string& name) override {
    auto key = registry_.keys_.find(id_);
    if (!open_ || !writable_ || key == registry_.keys_.end() || registry_.Denied(id_)) return false;
    return key->second.erase(Lower(name)) > 0;
  }

 private:
  std::string ReadFrom(const KeyId& id, const std::string& name, const std::string& fallback) {
    auto key = registry_.keys_.find(id);
    if (key == registry_.keys_.end()) return fallback;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return fallback;
    switch (value->second.type) {
      case ValueType::String:
        return value->second.data;
      case ValueType::ExpandString:
        return registry_.Expand(value->second.data);
      default:
        throw platform::RegistryError::InvalidType(name);
    }
  }

  MemoryRegistry& registry_;
  KeyId id_;
  bool open_;
  bool writable_;
};

KeyId MemoryRegistry::Id(RootKey root, const std::string& path, RegistryView view) {
  std::string p = Lower(path);
  while (!p.empty() && p.front() == '\\') p.erase(0, 1);
  // Only HKEY_LOCAL_MACHINE keeps a separate 32-bit view here; the process
  // is a 64-bit one, so its own view is the 64-bit view.
  if (root != RootKey::LocalMachine || view == RegistryView::Wow64) view = RegistryView::Native;
  return KeyId{root, view, p};
}

void MemoryRegistry::Set(RootKey root, const std::string& path, const std::string& name,
                         Value value, RegistryView view) {
  keys_[Id(root, path, view)][Lower(name)] = std::move(value);
}

const Value* MemoryRegistry::Get(RootKey root, const std::string& path, const std::string& name,
                                 RegistryView view) const {
  auto key = keys_.find(Id(root, path, view));
  if (key == keys_.end()) return nullptr;
  auto value = key->second.find(Lower(name));
  return value == key->second.end() ? nullptr : &value->second;
}

bool MemoryRegistry::HasKey(RootKey root, const std::string& path) const {
  return keys_.count(Id(root, path, RegistryView::Native)) > 0;
}

void MemoryRegistry::RefuseWrites(RootKey root, const std::string& path) {
  refusedWrites_.insert(Id(root, path, RegistryView::Native));
}

void MemoryRegistry::RefuseFullAccess(RootKey root, const std::string& path) {
  refusedFullAccess_.insert(Id(root, path, RegistryView::Native));
}

std::unique_ptr<platform::RegistryKey> MemoryRegistry::OpenReadOnly(RootKey root,
                                                                    const std::string& path,
                                                                    RegistryView view) {
  KeyId id = Id(root, path, view);
  return std::make_unique<MemoryKey>(*this, id, keys_.count(id) > 0, false);
}

std::unique_ptr<platform::RegistryKey> MemoryRegistry::OpenExisting(RootKey root,
                                                                    const std::string& path) {
  KeyId id = Id(root, path, RegistryView::Native);
  if (!keys_.count(id)) return nullptr;
  if (Denied(id)) throw platform::RegistryError::OpenFailed(path, "Access is denied", true);
  return std::make_unique<MemoryKey>(*this, id, true, true);
}

bool MemoryRegistry::DeleteKeyIfEmpty(RootKey root, const std::string& path) {
  KeyId id = Id(root, path, RegistryView::Native);
  auto key = keys_.find(id);
  if (key == keys_.end() || !key->second.empty() || Denied(id)) return false;
  for (const auto& [other, values] : keys_)
    if (other.root == id.root && other.view == id.view && other.path.rfind(id.path + "\\", 0) == 0)
      return false;
  keys_.erase(key);
  return true;
}

void MemoryRegistry::DenyAccess(RootKey root, const std::string& prefix) {
  denied_.insert(Id(root, prefix, RegistryView::Native));
}

bool MemoryRegistry::Denied(const KeyId& id) const {
  for (const KeyId& d : denied_)
    if (d.root == id.root &&
        (d.path.empty() || id.path == d.path || id.path.rfind(d.path + "\\", 0) == 0))
      return true;
  return false;
}

std::unique_ptr<platform::RegistryKey> MemoryRegistry::OpenOrCreate(RootKey root,
                                                                    const std::string& path) {
  KeyId id = Id(root, path, RegistryView::Native);
  if (Denied(id)) return std::make_unique<MemoryKey>(*this, id, false, false);
  bool refused = refusedWrites_.count(id) > 0;
  if (!refused) keys_[id];
  return std::make_unique<MemoryKey>(*this, id, !refused || keys_.count(id), !refused);
}

std::string MemoryRegistry::Expand(const std::string& text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    auto var = end == std::string::npos ? env_.end() : env_.find(text.substr(i + 1, end - i - 1));
    if (var == env_.end()) {
      out += text[i];
      continue;
    }
    out += var->second;
    i = end;
  }
  return out;
}

}  // namespace fakes
