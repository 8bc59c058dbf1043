#include "base/program_icon.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/mod_description.h"

namespace base {

namespace {

constexpr std::uint32_t kIcon = 3, kGroupIcon = 14;  // RT_ICON, RT_GROUP_ICON
constexpr std::size_t kMaxEntries = 4096, kMaxNameLength = 256, kMaxGroupImages = 256;
constexpr std::uint32_t kMaxData = 64u << 20;
// The made section's start: what the image had before it, to restore.
constexpr char kTrailerMagic[8] = {'O', 'S', 'T', 'V', 'R', 'E', 'S', '1'};
constexpr std::uint32_t kTrailerSize = 24;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t Align(std::uint64_t v, std::uint32_t to) { return (v + to - 1) / to * to; }
bool PowerOfTwo(std::uint32_t v) { return v && !(v & (v - 1)); }

struct Section {
  std::uint32_t address, virtualSize, rawSize, rawAt;
};

// The headers this needs, every one checked against the image.
struct Headers {
  std::size_t optional = 0, table = 0, directory = 0;  // offsets; directory: the resources'
  std::uint32_t fileAlignment = 0, sectionAlignment = 0, headersSize = 0;
  std::vector<Section> sections;
};

bool ReadHeaders(const std::vector<std::uint8_t>& image, Headers& h) {
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return false;
  std::size_t pe = U32(image, 0x3C);
  if (pe > 4096 || pe + 24 > image.size() || std::memcmp(&image[pe], "PE\0\0", 4) != 0)
    return false;
  std::size_t count = U16(image, pe + 6), optionalSize = U16(image, pe + 20);
  h.optional = pe + 24;
  h.table = h.optional + optionalSize;
  if (count == 0 || count > 96 || optionalSize < 96 || optionalSize > 1024 ||
      h.table + count * 40 > image.size())
    return false;
  std::uint16_t magic = U16(image, h.optional);
  std::size_t directories = magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0;
  if (!directories || directories + 3 * 8 > optionalSize ||
      U32(image, h.optional + directories - 4) < 3)
    return false;
  h.directory = h.optional + directories + 2 * 8;
  h.sectionAlignment = U32(image, h.optional + 32);
  h.fileAlignment = U32(image, h.optional + 36);
  h.headersSize = U32(image, h.optional + 60);
  if (!PowerOfTwo(h.fileAlignment) || h.fileAlignment < 512 || h.fileAlignment > 65536 ||
      !PowerOfTwo(h.sectionAlignment) || h.sectionAlignment < h.fileAlignment ||
      h.sectionAlignment > (1u << 20))
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = h.table + i * 40;
    Section s{U32(image, at + 12), U32(image, at + 8), U32(image, at + 16), U32(image, at + 20)};
    if (s.rawSize && (s.rawAt > image.size() || image.size() - s.rawAt < s.rawSize)) return false;
    h.sections.push_back(s);
  }
  return true;
}

// Where `size` bytes at a virtual address lie in the image; 0 when nowhere.
std::size_t FileOffset(const Headers& h, std::uint32_t rva, std::uint32_t size) {
  for (const Section& s : h.sections) {
    if (rva < s.address || rva - s.address > s.rawSize || size > s.rawSize - (rva - s.address))
      continue;
    return s.rawAt + (rva - s.address);
  }
  return 0;
}

// A resource tree's three levels: type, name, language.
struct Key {
  std::vector<std::uint16_t> name;  // when named
  std::uint32_t id = 0;
  bool named() const { return !name.empty(); }
};
struct Leaf {
  std::uint32_t language = 0, address = 0, size = 0, codePage = 0;
  std::vector<std::uint8_t> bytes;  // written anew when not empty, else kept at `address`
};
struct Name {
  Key key;
  std::vector<Leaf> languages;
};
struct Type {
  Key key;
  std::vector<Name> names;
};

class TreeReader {
 public:
  TreeReader(const std::vector<std::uint8_t>& image, const Headers& h) : image_(image), h_(h) {}

  bool Read(std::vector<Type>& types) {
    std::uint32_t rva = U32(image_, h_.directory), size = U32(image_, h_.directory + 4);
    if (size < 16 || !(base_ = FileOffset(h_, rva, size))) return false;
    size_ = size;
    std::vector<std::pair<Key, std::uint32_t>> typeEntries, nameEntries, languageEntries;
    if (!Table(0, true, typeEntries)) return false;
    for (auto& [typeKey, typeAt] : typeEntries) {
      Type type{typeKey, {}};
      if (!Table(typeAt, true, nameEntries)) return false;
      for (auto& [nameKey, nameAt] : nameEntries) {
        Name name{nameKey, {}};
        if (!Table(nameAt, false, languageEntries)) return false;
        for (auto& [languageKey, dataAt] : languageEntries) {
          if (languageKey.named() || dataAt + 16 > size_) return false;
          Leaf leaf;
          leaf.language = languageKey.id;
          leaf.address = U32(image_, base_ + dataAt);
          leaf.size = U32(image_, base_ + dataAt + 4);
          leaf.codePage = U32(image_, base_ + dataAt + 8);
          if (leaf.size > kMaxData || !FileOffset(h_, leaf.address, leaf.size)) return false;
          name.languages.push_back(std::move(leaf));
        }
        if (name.languages.empty()) return false;
        type.names.push_back(std::move(name));
      }
      types.push_back(std::move(type));
    }
    return true;
  }

 private:
  // One directory table: its entries, each with the offset it points at
  // (a table when `tables`, else a data entry).
  bool Table(std::uint32_t at, bool tables, std::vector<std::pair<Key, std::uint32_t>>& out) {
    out.clear();
    if (at > size_ || size_ - at < 16) return false;
    std::size_t named = U16(image_, base_ + at + 12), ids = U16(image_, base_ + at + 14);
    entries_ += named + ids;
    if (entries_ > kMaxEntries || (size_ - at - 16) / 8 < named + ids) return false;
    for (std::size_t i = 0; i < named + ids; ++i) {
      std::size_t entry = base_ + at + 16 + i * 8;
      std::uint32_t first = U32(image_, entry), second = U32(image_, entry + 4);
      Key key;
      if (i < named) {
        std::uint32_t nameAt = first & 0x7FFFFFFF;
        if (!(first >> 31) || nameAt > size_ - 2) return false;
        std::size_t length = U16(image_, base_ + nameAt);
        if (length == 0 || length > kMaxNameLength || (size_ - nameAt - 2) / 2 < length)
          return false;
        for (std::size_t c = 0; c < length; ++c)
          key.name.push_back(U16(image_, base_ + nameAt + 2 + c * 2));
      } else {
        if (first > 0xFFFF) return false;
        key.id = first;
      }
      if (static_cast<bool>(second >> 31) != tables) return false;
      out.emplace_back(std::move(key), second & 0x7FFFFFFF);
    }
    return true;
  }

  const std::vector<std::uint8_t>& image_;
  const Headers& h_;
  std::size_t base_ = 0;
  std::uint32_t size_ = 0;
  std::size_t entries_ = 0;
};

// The tree written out as Windows' tools lay it: the tables level by level,
// then the names, then the data entries, then the new data, each on eight.
std::vector<std::uint8_t> WriteTree(const std::vector<Type>& types, std::uint32_t address) {
  std::size_t tables = 16 + types.size() * 8, strings = 0, leaves = 0, data = 0;
  auto nameSize = [](const Key& key) { return key.named() ? 2 + key.name.size() * 2 : 0; };
  for (const Type& type : types) {
    tables += 16 + type.names.size() * 8;
    strings += nameSize(type.key);
    for (const Name& name : type.names) {
      tables += 16 + name.languages.size() * 8;
      strings += nameSize(name.key);
      leaves += name.languages.size() * 16;
      for (const Leaf& leaf : name.languages) data += Align(leaf.bytes.size(), 8);
    }
  }
  std::size_t stringsAt = tables, leavesAt = Align(tables + strings, 8), dataAt = leavesAt + leaves;
  std::vector<std::uint8_t> tree(dataAt + data, 0);
  std::size_t tableNext = 0;
  auto table = [&](std::size_t named, std::size_t count) {
    std::size_t at = tableNext;
    Put16(tree, at + 12, static_cast<std::uint32_t>(named));
    Put16(tree, at + 14, static_cast<std::uint32_t>(count - named));
    tableNext += 16 + count * 8;
    return at;
  };
  auto keyField = [&](const Key& key) -> std::uint32_t {
    if (!key.named()) return key.id;
    std::size_t at = stringsAt;
    Put16(tree, at, static_cast<std::uint32_t>(key.name.size()));
    for (std::size_t c = 0; c < key.name.size(); ++c) Put16(tree, at + 2 + c * 2, key.name[c]);
    stringsAt += 2 + key.name.size() * 2;
    return 0x80000000u | static_cast<std::uint32_t>(at);
  };
  auto namedCount = [](const auto& list) {
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](const auto& e) { return e.key.named(); }));
  };
  std::size_t root = table(namedCount(types), types.size());
  // The level below each entry is laid after every table of this level.
  std::vector<std::size_t> typeTables, nameTables;
  for (const Type& type : types)
    typeTables.push_back(table(namedCount(type.names), type.names.size()));
  for (const Type& type : types)
    for (const Name& name : type.names) nameTables.push_back(table(0, name.languages.size()));
  std::size_t nameIndex = 0;
  for (std::size_t t = 0; t < types.size(); ++t) {
    Put32(tree, root + 16 + t * 8, keyField(types[t].key));
    Put32(tree, root + 20 + t * 8, 0x80000000u | static_cast<std::uint32_t>(typeTables[t]));
    for (std::size_t n = 0; n < types[t].names.size(); ++n, ++nameIndex) {
      const Name& name = types[t].names[n];
      Put32(tree, typeTables[t] + 16 + n * 8, keyField(name.key));
      Put32(tree, typeTables[t] + 20 + n * 8,
            0x80000000u | static_cast<std::uint32_t>(nameTables[nameIndex]));
      for (std::size_t l = 0; l < name.languages.size(); ++l) {
        const Leaf& leaf = name.languages[l];
        Put32(tree, nameTables[nameIndex] + 16 + l * 8, leaf.language);
        Put32(tree, nameTables[nameIndex] + 20 + l * 8, static_cast<std::uint32_t>(leavesAt));
        std::uint32_t at = leaf.address, size = leaf.size;
        if (!leaf.bytes.empty()) {
          std::memcpy(&tree[dataAt], leaf.bytes.data(), leaf.bytes.size());
          at = address + static_cast<std::uint32_t>(dataAt);
          size = static_cast<std::uint32_t>(leaf.bytes.size());
          dataAt += Align(leaf.bytes.size(), 8);
        }
        Put32(tree, leavesAt, at);
        Put32(tree, leavesAt + 4, size);
        Put32(tree, leavesAt + 8, leaf.codePage);
        leavesAt += 16;
      }
    }
  }
  return tree;
}

Type* FindType(std::vector<Type>& types, std::uint32_t id) {
  for (Type& type : types)
    if (!type.key.named() && type.key.id == id) return &type;
  return nullptr;
}

// Puts the .ico's images in place of the first icon group's.
std::string ReplaceIcon(std::vector<Type>& types, const std::vector<std::uint8_t>& image,
                        const Headers& h, const std::vector<std::uint8_t>& ico) {
  Type* groups = FindType(types, kGroupIcon);
  if (!groups || groups->names.empty()) return "it has no icon";
  Name& group = groups->names.front();
  std::set<std::uint32_t> replaced;
  for (const Leaf& leaf : group.languages) {
    std::size_t at = FileOffset(h, leaf.address, leaf.size);
    std::size_t count = leaf.size >= 6 ? U16(image, at + 4) : 0;
    if (leaf.size < 6 || U16(image, at) != 0 || U16(image, at + 2) != 1 ||
        count > kMaxGroupImages || 6 + count * 14 > leaf.size)
      return "its icon group is damaged";
    for (std::size_t i = 0; i < count; ++i) replaced.insert(U16(image, at + 6 + i * 14 + 12));
  }
  if (!FindType(types, kIcon)) {
    Type icons{{{}, kIcon}, {}};
    auto after = std::find_if(types.begin(), types.end(),
                              [](const Type& t) { return !t.key.named() && t.key.id > kIcon; });
    types.insert(after, std::move(icons));
    groups = FindType(types, kGroupIcon);
  }
  Name& kept = groups->names.front();
  std::uint32_t language = kept.languages.front().language;
  Type* icons = FindType(types, kIcon);
  auto& names = icons->names;
  names.erase(
      std::remove_if(names.begin(), names.end(),
                     [&](const Name& n) { return !n.key.named() && replaced.count(n.key.id); }),
      names.end());
  std::size_t count = U16(ico, 4);
  std::vector<std::uint8_t> directory(6 + count * 14, 0);
  Put16(directory, 2, 1);
  Put16(directory, 4, static_cast<std::uint32_t>(count));
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto taken = [&](std::uint32_t candidate) {
      return std::any_of(names.begin(), names.end(),
                         [&](const Name& n) { return !n.key.named() && n.key.id == candidate; });
    };
    do ++id;
    while (taken(id));
    if (id > 0xFFFF) return "it has no room for more icons";
    std::size_t entry = 6 + i * 16;
    std::memcpy(&directory[6 + i * 14], &ico[entry], 12);
    Put16(directory, 6 + i * 14 + 12, id);
    std::uint32_t size = U32(ico, entry + 8), at = U32(ico, entry + 12);
    Name name{{{}, id}, {Leaf{language, 0, 0, 0, {}}}};
    name.languages.front().bytes.assign(ico.begin() + at, ico.begin() + at + size);
    auto after = std::find_if(names.begin(), names.end(),
                              [&](const Name& n) { return !n.key.named() && n.key.id > id; });
    names.insert(after, std::move(name));
  }
  kept.languages = {Leaf{language, 0, 0, 0, std::move(directory)}};
  return std::string();
}

// Drops a section an earlier make added: the image as it was before.
bool DropMadeSection(std::vector<std::uint8_t>& image, Headers& h) {
  std::size_t last = h.sections.size() - 1, entry = h.table + last * 40;
  if (std::memcmp(&image[entry], kMadeResourcesSection, 8) != 0) return true;
  const Section s = h.sections[last];
  if (last == 0 || s.rawSize < kTrailerSize || s.rawAt + s.rawSize != image.size() ||
      std::memcmp(&image[s.rawAt], kTrailerMagic, 8) != 0)
    return false;
  for (int i = 0; i < 4; ++i)
    Put32(image,
          i == 0   ? h.directory
          : i == 1 ? h.directory + 4
          : i == 2 ? h.optional + 56
                   : h.optional + 8,
          U32(image, s.rawAt + 8 + i * 4));
  std::memset(&image[entry], 0, 40);
  std::size_t pe = U32(image, 0x3C);
  Put16(image, pe + 6, static_cast<std::uint32_t>(last));
  h.sections.pop_back();
  std::size_t end = 0;
  for (const Section& other : h.sections)
    if (other.rawSize) end = std::max<std::size_t>(end, other.rawAt + other.rawSize);
  image.resize(end);
  return true;
}

// Adds the tree as the image's last section and points the resources at it.
bool AddMadeSection(std::vector<std::uint8_t>& image, const Headers& h,
                    const std::vector<Type>& types) {
  std::size_t entry = h.table + h.sections.size() * 40;
  std::uint64_t firstRaw = h.headersSize, imageEnd = 0;
  for (const Section& s : h.sections) {
    if (s.rawSize) firstRaw = std::min<std::uint64_t>(firstRaw, s.rawAt);
    imageEnd = std::max<std::uint64_t>(
        imageEnd, std::uint64_t{s.address} + std::max(s.virtualSize, s.rawSize));
  }
  if (h.sections.size() >= 96 || entry + 40 > firstRaw ||
      std::any_of(image.begin() + entry, image.begin() + entry + 40, [](auto b) { return b; }))
    return false;
  std::uint64_t address = Align(imageEnd, h.sectionAlignment);
  std::uint64_t rawAt = Align(image.size(), h.fileAlignment);
  std::vector<std::uint8_t> tree =
      WriteTree(types, static_cast<std::uint32_t>(address + kTrailerSize));
  std::uint64_t virtualSize = kTrailerSize + tree.size();
  std::uint64_t rawSize = Align(virtualSize, h.fileAlignment);
  if (address + virtualSize > 0x7FFFFFFF || rawAt + rawSize > 0x7FFFFFFF) return false;
  std::vector<std::uint8_t> section(rawSize, 0);
  std::memcpy(section.data(), kTrailerMagic, 8);
  Put32(section, 8, U32(image, h.directory));
  Put32(section, 12, U32(image, h.directory + 4));
  Put32(section, 16, U32(image, h.optional + 56));
  Put32(section, 20, U32(image, h.optional + 8));
  std::memcpy(&section[kTrailerSize], tree.data(), tree.size());
  std::memcpy(&image[entry], kMadeResourcesSection, 8);
  Put32(image, entry + 8, static_cast<std::uint32_t>(virtualSize));
  Put32(image, entry + 12, static_cast<std::uint32_t>(address));
  Put32(image, entry + 16, static_cast<std::uint32_t>(rawSize));
  Put32(image, entry + 20, static_cast<std::uint32_t>(rawAt));
  Put32(image, entry + 36, 0x40000040);  // initialized data, read only
  std::size_t pe = U32(image, 0x3C);
  Put16(image, pe + 6, static_cast<std::uint32_t>(h.sections.size() + 1));
  Put32(image, h.optional + 8, U32(image, h.optional + 8) + static_cast<std::uint32_t>(rawSize));
  Put32(image, h.optional + 56,
        static_cast<std::uint32_t>(Align(address + virtualSize, h.sectionAlignment)));
  Put32(image, h.directory, static_cast<std::uint32_t>(address + kTrailerSize));
  Put32(image, h.directory + 4, static_cast<std::uint32_t>(tree.size()));
  image.resize(rawAt, 0);
  image.insert(image.end(), section.begin(), section.end());
  return true;
}

}  // namespace

std::string SetProgramIcon(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& ico) {
  std::vector<std::uint8_t> work = image;
  Headers h;
  if (!ReadHeaders(work, h)) return "its headers cannot be read";
  if (!DropMadeSection(work, h)) return "the resources a make added are damaged";
  if (!ico.empty()) {
    std::string why = CheckIcon(ico);
    if (!why.empty()) return "the icon: " + why;
    std::vector<Type> types;
    if (!TreeReader(work, h).Read(types)) return "its resources cannot be read";
    why = ReplaceIcon(types, work, h, ico);
    if (!why.empty()) return why;
    if (!AddMadeSection(work, h, types)) return "it has no room for another section";
  }
  image = std::move(work);
  return std::string();
}

std::optional<std::vector<std::uint8_t>> FindProgramResource(const std::vector<std::uint8_t>& image,
                                                             std::uint16_t type, std::uint16_t id) {
  Headers h;
  std::vector<Type> types;
  if (!ReadHeaders(image, h) || !TreeReader(image, h).Read(types)) return std::nullopt;
  for (const Type& t : types) {
    if (t.key.named() || t.key.id != type) continue;
    for (const Name& n : t.names) {
      if (n.key.named() || n.key.id != id) continue;
      const Leaf& leaf = n.languages.front();
      std::size_t at = FileOffset(h, leaf.address, leaf.size);
      return std::vector<std::uint8_t>(image.begin() + at, image.begin() + at + leaf.size);
    }
  }
  return std::nullopt;
}

}  // namespace base
