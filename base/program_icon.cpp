/*
 * Replaces the first icon group of a program held in memory, and looks up a resource in one.
 * SetProgramIcon reads the headers, drops the section an earlier run added, loads the resource
 * tree into Nodes, swaps the icons there and appends the rewritten tree as a new last section.
 * Resources that did not change stay where they are, and the new tree points at their old
 * addresses. The new section starts with a trailer holding the old header values, from which the
 * next run restores the image. ReadHeaders comes first, as the other steps take their offsets from
 * it.
 */
#include "base/program_icon.h"

#include <algorithm>
#include <cstring>

#include "base/mod_description.h"

namespace base {

namespace {

constexpr std::uint32_t kIcon = 3, kGroupIcon = 14;  // RT_ICON, RT_GROUP_ICON
constexpr std::size_t kMaxEntries = 4096, kMaxNameLength = 256, kMaxGroupImages = 256;
constexpr std::uint32_t kMaxData = 64u << 20;
// The made section's start: what the image had before it, to restore.
constexpr char kTrailerMagic[8] = {'O', 'S', 'T', 'V', 'R', 'E', 'S', '1'};
// After the magic: the old resource directory's address at 8 and size at 12, the old image size at
// 16, the old initialized data size at 20 and the old file length at 24. AddMadeSection writes
// these and DropMadeSection reads them, so the two must change together.
constexpr std::uint32_t kTrailerSize = 32;

// This and the three helpers after it do no bounds check; the caller has to make sure the bytes
// are there.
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
// Rounds up to a multiple: 513 to 512 gives 1024, and 1024 stays. The divisor must not be zero,
// which PowerOfTwo rules out for the alignments in the headers.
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
  // The directory count is the four bytes ahead of the directories. The resource directory is the
  // third, so at least three must be declared and fit in the optional header.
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
    // Subtracting keeps the sum of offset and size from wrapping. FileOffset relies on this test
    // when it returns places in the image.
    if (s.rawSize && (s.rawAt > image.size() || image.size() - s.rawAt < s.rawSize)) return false;
    h.sections.push_back(s);
  }
  return true;
}

// Where `size` bytes at a virtual address lie in the image; 0 when nowhere.
std::size_t FileOffset(const Headers& h, std::uint32_t rva, std::uint32_t size) {
  for (const Section& s : h.sections) {
    // For rva 0x3010 in a section at address 0x3000 with raw offset 0x1200, the result is 0x1210.
    if (rva < s.address || rva - s.address > s.rawSize || size > s.rawSize - (rva - s.address))
      continue;
    return s.rawAt + (rva - s.address);
  }
  return 0;
}

// A node of a resource tree: a type, a name in it, or a language of that
// name, which holds the data.
struct Node {
  std::vector<std::uint16_t> name;  // when named, else `id`
  std::uint32_t id = 0;
  std::uint32_t address = 0, size = 0, codePage = 0;  // a language's data
  std::vector<std::uint8_t> bytes;  // written anew when not empty, else kept at `address`
  std::vector<Node> children;
};

// Loads the resource tree into Nodes, checking offsets against the tree's size. Made for one Read,
// because entries_ is never set back; the image and headers are held by reference and must outlive
// it.
class TreeReader {
 public:
  TreeReader(const std::vector<std::uint8_t>& image, const Headers& h) : image_(image), h_(h) {}

  bool Read(std::vector<Node>& types) {
    std::uint32_t rva = U32(image_, h_.directory), size = U32(image_, h_.directory + 4);
    if (size < 16 || !(base_ = FileOffset(h_, rva, size))) return false;
    size_ = size;
    return Level(0, 0, types);
  }

 private:
  // A directory table at `at` and, below it, the levels down to the
  // languages: three, as Windows reads them, so no table is read twice.
  bool Level(std::uint32_t at, int depth, std::vector<Node>& out) {
    if (at > size_ || size_ - at < 16) return false;
    std::size_t named = U16(image_, base_ + at + 12), ids = U16(image_, base_ + at + 14);
    // Counted over the whole tree, not per table, so many entries pointing at one table cannot
    // multiply the work without end.
    entries_ += named + ids;
    if (entries_ > kMaxEntries || (size_ - at - 16) / 8 < named + ids) return false;
    out.resize(named + ids);
    for (std::size_t i = 0; i < named + ids; ++i) {
      std::size_t entry = base_ + at + 16 + i * 8;
      std::uint32_t first = U32(image_, entry), second = U32(image_, entry + 4);
      Node& node = out[i];
      if (i < named) {
        std::uint32_t nameAt = first & 0x7FFFFFFF;
        // A language is an id and never a name. size_ is at least 16 here, so size_ - 2 cannot
        // wrap.
        if (!(first >> 31) || depth == 2 || nameAt > size_ - 2) return false;
        std::size_t length = U16(image_, base_ + nameAt);
        if (length == 0 || length > kMaxNameLength || (size_ - nameAt - 2) / 2 < length)
          return false;
        for (std::size_t c = 0; c < length; ++c)
          node.name.push_back(U16(image_, base_ + nameAt + 2 + c * 2));
      } else if (first > 0xFFFF) {
        return false;
      } else {
        node.id = first;
      }
      std::uint32_t below = second & 0x7FFFFFFF;
      // The high bit says that a table lies below; it must be set for types and names and clear
      // for languages, where a data entry follows.
      if (static_cast<bool>(second >> 31) != (depth < 2)) return false;
      if (depth < 2) {
        // A name without a language is refused here, which is why ReplaceIcon and
        // FindProgramResource may take children.front() of a name. A type without names passes.
        if (!Level(below, depth + 1, node.children) || (depth == 1 && node.children.empty()))
          return false;
        continue;
      }
      if (below > size_ || size_ - below < 16) return false;
      node.address = U32(image_, base_ + below);
      node.size = U32(image_, base_ + below + 4);
      node.codePage = U32(image_, base_ + below + 8);
      // Kept data is tested though its bytes are not read now, as later code uses FileOffset's
      // answer for it directly.
      if (node.size > kMaxData || !FileOffset(h_, node.address, node.size)) return false;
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
std::vector<std::uint8_t> WriteTree(const std::vector<Node>& types, std::uint32_t address) {
  // The first pass collects the tables of each level and adds up the four parts; the second pass
  // writes them in the same order. The levels hold pointers into types, which must not change
  // meanwhile.
  std::vector<const std::vector<Node>*> levels[3];
  levels[0].push_back(&types);
  std::size_t tables = 0, strings = 0, leaves = 0, data = 0;
  for (int depth = 0; depth < 3; ++depth)
    for (const std::vector<Node>* table : levels[depth]) {
      tables += 16 + table->size() * 8;
      for (const Node& node : *table) {
        strings += node.name.empty() ? 0 : 2 + node.name.size() * 2;
        if (depth < 2) levels[depth + 1].push_back(&node.children);
        if (depth == 2) leaves += 16, data += Align(node.bytes.size(), 8);
      }
    }
  // One type with one name and one language, all by id: three tables of 24 bytes make 72, the data
  // entry goes to 72 and new data to 88. The second table starts at 24.
  std::size_t tableNext = 16 + types.size() * 8, stringNext = tables,
              leafNext = Align(tables + strings, 8), dataNext = leafNext + leaves;
  std::vector<std::uint8_t> tree(dataNext + data, 0);
  std::size_t at = 0;
  for (int depth = 0; depth < 3; ++depth)
    for (const std::vector<Node>* table : levels[depth]) {
      // Counting the leading names works because named nodes stand ahead of ids: TreeReader reads
      // them so and Place keeps it.
      std::size_t named = 0;
      while (named < table->size() && !(*table)[named].name.empty()) ++named;
      Put16(tree, at + 12, static_cast<std::uint32_t>(named));
      Put16(tree, at + 14, static_cast<std::uint32_t>(table->size() - named));
      for (const Node& node : *table) {
        // The position moves on before the writes, so at + 8 is the entry behind the 16-byte
        // header; after the last entry, adding 16 reaches the next table.
        at += 8;
        std::uint32_t key = node.id;
        if (!node.name.empty()) {
          key = 0x80000000u | static_cast<std::uint32_t>(stringNext);
          Put16(tree, stringNext, static_cast<std::uint32_t>(node.name.size()));
          for (std::uint16_t c : node.name) Put16(tree, stringNext += 2, c);
          stringNext += 2;
        }
        Put32(tree, at + 8, key);
        if (depth < 2) {
          // The level below is laid after every table of this one, in order.
          Put32(tree, at + 12, 0x80000000u | static_cast<std::uint32_t>(tableNext));
          tableNext += 16 + node.children.size() * 8;
          continue;
        }
        Put32(tree, at + 12, static_cast<std::uint32_t>(leafNext));
        std::uint32_t dataAt = node.address, size = node.size;
        if (!node.bytes.empty()) {
          std::memcpy(&tree[dataNext], node.bytes.data(), node.bytes.size());
          dataAt = address + static_cast<std::uint32_t>(dataNext);
          size = static_cast<std::uint32_t>(node.bytes.size());
          dataNext += Align(node.bytes.size(), 8);
        }
        Put32(tree, leafNext, dataAt);
        Put32(tree, leafNext + 4, size);
        Put32(tree, leafNext + 8, node.codePage);
        leafNext += 16;
      }
      at += 16;
    }
  return tree;
}

Node* FindId(std::vector<Node>& nodes, std::uint32_t id) {
  for (Node& node : nodes)
    if (node.name.empty() && node.id == id) return &node;
  return nullptr;
}

// Where a node of this id goes among the ids, which Windows searches in order.
std::vector<Node>::iterator Place(std::vector<Node>& nodes, std::uint32_t id) {
  auto at = nodes.begin();
  while (at != nodes.end() && (!at->name.empty() || at->id < id)) ++at;
  return at;
}

// Puts the .ico's images in place of the first icon group's.
std::string ReplaceIcon(std::vector<Node>& types, const std::vector<std::uint8_t>& image,
                        const Headers& h, const std::vector<std::uint8_t>& ico) {
  Node* groups = FindId(types, kGroupIcon);
  if (!groups || groups->children.empty()) return "it has no icon";
  std::vector<std::uint32_t> replaced;
  for (const Node& language : groups->children.front().children) {
    std::size_t at = FileOffset(h, language.address, language.size);
    std::size_t count = language.size >= 6 ? U16(image, at + 4) : 0;
    if (language.size < 6 || U16(image, at) != 0 || U16(image, at + 2) != 1 ||
        count > kMaxGroupImages || 6 + count * 14 > language.size)
      return "its icon group is damaged";
    for (std::size_t i = 0; i < count; ++i) replaced.push_back(U16(image, at + 6 + i * 14 + 12));
  }
  if (!FindId(types, kIcon)) {
    Node icons;
    icons.id = kIcon;
    types.insert(Place(types, kIcon), std::move(icons));
  }
  // Looked up again because the insertion above may have moved the nodes that groups points to.
  Node& group = FindId(types, kGroupIcon)->children.front();
  std::vector<Node>& icons = FindId(types, kIcon)->children;
  std::vector<Node> kept;
  for (Node& icon : icons)
    if (!icon.name.empty() ||
        std::find(replaced.begin(), replaced.end(), icon.id) == replaced.end())
      kept.push_back(std::move(icon));
  icons = std::move(kept);
  Node language;
  language.id = group.children.front().id;
  std::size_t count = U16(ico, 4);
  // The group's entry is the .ico's with the 4-byte file offset replaced by a 2-byte id: 14 bytes
  // instead of 16, the first 12 the same. Two images make 6 + 28 = 34 bytes, with the ids at 18
  // and 32.
  language.bytes.assign(6 + count * 14, 0);
  Put16(language.bytes, 2, 1);
  Put16(language.bytes, 4, static_cast<std::uint32_t>(count));
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Takes the next id no remaining icon has: with 1 and 3 still in use, new images get 2, 4 and
    // 5.
    do ++id;
    while (FindId(icons, id));
    if (id > 0xFFFF) return "it has no room for more icons";
    std::size_t entry = 6 + i * 16;
    std::memcpy(&language.bytes[6 + i * 14], &ico[entry], 12);
    Put16(language.bytes, 6 + i * 14 + 12, id);
    std::uint32_t size = U32(ico, entry + 8), at = U32(ico, entry + 12);
    Node icon, data;
    icon.id = id;
    data.id = language.id;
    // Offset and size are used as they stand in the .ico, which SetProgramIcon gives to CheckIcon
    // before coming here.
    data.bytes.assign(ico.begin() + at, ico.begin() + at + size);
    icon.children.push_back(std::move(data));
    icons.insert(Place(icons, id), std::move(icon));
  }
  group.children.clear();
  group.children.push_back(std::move(language));
  return std::string();
}

// Drops a section an earlier make added: the image as it was before.
bool DropMadeSection(std::vector<std::uint8_t>& image, Headers& h) {
  std::size_t last = h.sections.size() - 1, entry = h.table + last * 40;
  if (std::memcmp(&image[entry], kMadeResourcesSection, 8) != 0) return true;
  const Section s = h.sections[last];
  // The made section must be the end of the file, start with the magic and not be the only one;
  // otherwise the saved values cannot be used and the caller stops.
  if (last == 0 || s.rawSize < kTrailerSize || s.rawAt + s.rawSize != image.size() ||
      std::memcmp(&image[s.rawAt], kTrailerMagic, 8) != 0 || U32(image, s.rawAt + 24) > s.rawAt)
    return false;
  std::uint32_t length = U32(image, s.rawAt + 24);
  for (int i = 0; i < 4; ++i)
    Put32(image,
          i == 0   ? h.directory
          : i == 1 ? h.directory + 4
          : i == 2 ? h.optional + 56
                   : h.optional + 8,
          U32(image, s.rawAt + 8 + i * 4));
  // AddMadeSection takes a table entry only when its 40 bytes are zero.
  std::memset(&image[entry], 0, 40);
  std::size_t pe = U32(image, 0x3C);
  Put16(image, pe + 6, static_cast<std::uint32_t>(last));
  h.sections.pop_back();
  // Cuts the padding too: a file of 1000 bytes had the section at 1024 and goes back to 1000.
  image.resize(length);
  return true;
}

// Adds the tree as the image's last section and points the resources at it.
bool AddMadeSection(std::vector<std::uint8_t>& image, const Headers& h,
                    const std::vector<Node>& types) {
  std::size_t entry = h.table + h.sections.size() * 40;
  // The new table entry has to fit between the table's end and the first section's data; firstRaw
  // is where that data begins, or the headers' end if that is lower.
  std::uint64_t firstRaw = h.headersSize, imageEnd = 0;
  for (const Section& s : h.sections) {
    if (s.rawSize) firstRaw = std::min<std::uint64_t>(firstRaw, s.rawAt);
    imageEnd = std::max<std::uint64_t>(
        imageEnd, std::uint64_t{s.address} + std::max(s.virtualSize, s.rawSize));
  }
  if (h.sections.size() >= 96 || entry + 40 > firstRaw || entry + 40 > image.size() ||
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
  // Saves the header values before they are overwritten below; after that they could not be had
  // back.
  Put32(section, 8, U32(image, h.directory));
  Put32(section, 12, U32(image, h.directory + 4));
  Put32(section, 16, U32(image, h.optional + 56));
  Put32(section, 20, U32(image, h.optional + 8));
  Put32(section, 24, static_cast<std::uint32_t>(image.size()));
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

// Returns empty text on success, else the reason. The work is done on a copy, so image stays as it
// was on failure. An empty ico only takes away the section added before.
std::string SetProgramIcon(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& ico) {
  std::vector<std::uint8_t> work = image;
  Headers h;
  if (!ReadHeaders(work, h)) return "its headers cannot be read";
  if (!DropMadeSection(work, h)) return "the resources a make added are damaged";
  if (!ico.empty()) {
    std::string why = CheckIcon(ico);
    if (!why.empty()) return "the icon: " + why;
    std::vector<Node> types;
    // Read after the drop, so the tree is the one from before the earlier run and made sections do
    // not pile up.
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
  std::vector<Node> types;
  if (!ReadHeaders(image, h) || !TreeReader(image, h).Read(types)) return std::nullopt;
  Node* found = FindId(types, type);
  if (!found || !(found = FindId(found->children, id))) return std::nullopt;
  // The first language is taken, whichever it is.
  const Node& language = found->children.front();
  std::size_t at = FileOffset(h, language.address, language.size);
  return std::vector<std::uint8_t>(image.begin() + at, image.begin() + at + language.size);
}

}  // namespace base
