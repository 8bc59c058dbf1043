/*
 * Holds keys in one map from root, view and folded path to their values, and answers opens, reads,
 * writes and deletes by lookups in it. Open and Create hand out MemoryKey objects that keep only
 * the key's id and look it up again on each call, so they see what was changed or deleted
 * meanwhile. They refer back to the registry, which must outlive them. Refusals sit in separate
 * sets of ids, so a key can exist and still refuse.
 */
#include "tests/fakes/memory_registry.h"

#include "base/case_fold.h"
#include "platform/errors.h"

namespace fakes {

using platform::RegistryView;
using platform::RootKey;

namespace {
// The registry folds the case of key and value names as file names are folded.
std::string Lower(const std::string& s) { return base::FoldedName(s); }
}  // namespace

class MemoryKey : public platform::RegistryKey {
 public:
  MemoryKey(MemoryRegistry& registry, KeyId id, bool writable)
      : registry_(registry), id_(std::move(id)), writable_(writable) {
    // Paired with the destructor, so openKeys falls back to zero once callers have released their
    // keys.
    ++registry_.openKeys;
  }
  ~MemoryKey() override { --registry_.openKeys; }

  std::optional<std::string> ReadString(const std::string& name) override {
    auto key = registry_.keys_.find(id_);
    // A key deleted while this object is open reads as having no value, not as an error.
    if (key == registry_.keys_.end()) return std::nullopt;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    switch (value->second.type) {
      case ValueType::String:
        return value->second.data;
      case ValueType::ExpandString:
        return registry_.Expand(value->second.data);
      default:
        // Numbers, binary data and multi-strings are refused, not turned into text.
        throw platform::RegistryError::InvalidType(name);
    }
  }

  void WriteString(const std::string& name, const std::string& value) override {
    CheckWritable(name);
    // operator[] brings back a key that was deleted while this object was open.
    registry_.keys_[id_][Lower(name)] = Value{ValueType::String, value};
    // The default value has an empty name and adds no backslash: "software\x=1", against
    // "software\x\Path=1" for a value named Path. The path is folded, the name is as the caller
    // wrote it.
    registry_.writes.push_back(id_.path + (name.empty() ? "" : "\\" + name) + "=" + value);
  }

  void WriteNumber(const std::string& name, std::uint32_t value) override {
    CheckWritable(name);
    registry_.keys_[id_][Lower(name)] = Value{ValueType::Dword, std::to_string(value)};
    registry_.writes.push_back(id_.path + "\\" + name + "=" + std::to_string(value));
  }

  bool DeleteValue(const std::string& name) override {
    auto key = registry_.keys_.find(id_);
    // Absence is answered before rights are checked, so deleting a missing value gives false even
    // on a read-only key.
    if (key == registry_.keys_.end() || !key->second.count(Lower(name))) return false;
    CheckWritable(name);
    return key->second.erase(Lower(name)) > 0;
  }

 private:
  void CheckWritable(const std::string& name) const {
    // Checked first, so a denied key reports the access-denied form of the failure even if it also
    // refuses writes.
    if (registry_.Denied(id_)) throw platform::RegistryError::WriteFailed(name, true);
    if (!writable_ || registry_.refusedWrites_.count(id_))
      throw platform::RegistryError::WriteFailed(name);
  }

  MemoryRegistry& registry_;
  KeyId id_;
  bool writable_;
};

// Lookups go through this, so "\Software\X" and "software\x" reach the same key.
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
  // Ignores the refusals and adds nothing to `writes`, and makes the key if it is absent.
  keys_[Id(root, path, view)][Lower(name)] = std::move(value);
}

const Value* MemoryRegistry::Get(RootKey root, const std::string& path, const std::string& name,
                                 RegistryView view) const {
  auto key = keys_.find(Id(root, path, view));
  if (key == keys_.end()) return nullptr;
  auto value = key->second.find(Lower(name));
  // The pointer leads into the map: a later write to the value changes what it shows, and erasing
  // the value or key leaves it dangling.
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

std::unique_ptr<platform::RegistryKey> MemoryRegistry::Open(RootKey root, const std::string& path,
                                                            platform::KeyAccess access,
                                                            RegistryView view) {
  KeyId id = Id(root, path, view);
  // A missing key gives nullptr even where access is denied, as this comes before the refusals.
  if (!keys_.count(id)) return nullptr;
  bool writes = access != platform::KeyAccess::Read;
  // Keys in refusedWrites_ are not stopped here; they open, and the write itself fails.
  if ((writes && Denied(id)) ||
      (access == platform::KeyAccess::Full && refusedFullAccess_.count(id)))
    throw platform::RegistryError::OpenFailed(path, "Access is denied", true);
  return std::make_unique<MemoryKey>(*this, id, writes);
}

bool MemoryRegistry::DeleteKeyIfEmpty(RootKey root, const std::string& path) {
  KeyId id = Id(root, path, RegistryView::Native);
  auto key = keys_.find(id);
  if (key == keys_.end() || !key->second.empty() || Denied(id)) return false;
  // Subkeys are separate entries, so they are searched for by path. The added backslash makes
  // "a\b" keep "a" alive while "ab" does not.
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
  // The view is not compared, so a denied prefix covers the 32-bit view as well. "software\a"
  // covers "software\a\b" but not "software\ab".
  for (const KeyId& d : denied_)
    if (d.root == id.root &&
        (d.path.empty() || id.path == d.path || id.path.rfind(d.path + "\\", 0) == 0))
      return true;
  return false;
}

// Creating a key that already exists keeps its values.
std::unique_ptr<platform::RegistryKey> MemoryRegistry::Create(RootKey root,
                                                              const std::string& path) {
  KeyId id = Id(root, path, RegistryView::Native);
  if (Denied(id)) throw platform::RegistryError::OpenFailed(path, "Access is denied", true);
  // A key that refuses writes is not made here; its writes fail.
  if (!refusedWrites_.count(id)) keys_[id];
  return std::make_unique<MemoryKey>(*this, id, true);
}

// With T set to "C:\t", "%T%\a" gives "C:\t\a". Names match with their case, and inserted text is
// not expanded again.
std::string MemoryRegistry::Expand(const std::string& text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    auto var = end == std::string::npos ? env_.end() : env_.find(text.substr(i + 1, end - i - 1));
    // For an unknown name only the '%' is copied, so its closing '%' may open the next one:
    // "%X%T%" gives "%XC:\t".
    if (var == env_.end()) {
      out += text[i];
      continue;
    }
    out += var->second;
    // The loop's ++i then steps past the closing '%'.
    i = end;
  }
  return out;
}

}  // namespace fakes
