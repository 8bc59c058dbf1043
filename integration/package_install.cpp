/*
 * Installs a package into a game's folder, or finds that the game's own installer can take it, and
 * removes an installed package again. OpenPackage reads the package and MakePlan turns its
 * manifest into a plan; ChooseRoad then marks it for handing on or for installing here, and
 * InstallPackage carries the plan out. New files wait under temporary names in a Transaction until
 * Commit renames them, and its destructor undoes what was not committed. The game's
 * System\Manifest.ini ties both directions together: Record writes there what
 * RemoveInstalledPackage later reads.
 */
#include "integration/package_install.h"

#include <algorithm>

#include "base/ini_document.h"
#include "base/natural_order.h"
#include "base/paths.h"
#include "integration/package_launch.h"
#include "platform/errors.h"

namespace integration {

namespace {

constexpr const char* kPackageName = "OstvaneDemo.umod";
// InstallerGameFolder appends a product name to this, so the trailing backslash must stay.
constexpr const char* kGameKeys = "Software\\Unreal Technology\\Installed Apps\\";
// 4 MiB. ReadSmallFile and ReadEntry test a size against it before they reserve memory, so a huge
// size in a file or package costs nothing.
constexpr std::uint64_t kMaxIniSize = 4u << 20;
// 1 MiB, the step in which a package is read during an install and in which SameContent compares
// files; memory use stays the same however large the package is.
constexpr std::size_t kChunk = 1u << 20;

// Takes out spaces alone, not tabs: "Some Game" becomes "SomeGame". MakePlan uses it on required
// products, whose names then serve as registry key names and in the record.
std::string RemoveBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// "(Src=System\Foo.u,Size=1234)": the value of `key` in such a list.
std::string ListValue(const std::string& list, const std::string& key) {
  // The brackets are optional and each is taken off by itself, so a bare "System\Foo.u" without a
  // key gets through to the split below and simply yields no match.
  std::string inner = list;
  if (!inner.empty() && inner.front() == '(') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == ')') inner.pop_back();
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = inner.find(',', start);
    std::string k, v;
    // At the last item `comma` is npos and the length wraps to a huge number, which substr cuts to
    // the end of the text. For the list above and the key Size, the first round sees
    // "Src=System\Foo.u" and goes on, the second sees "Size=1234" and returns "1234".
    if (platform::SplitIniLine(inner.substr(start, comma - start), k, v) &&
        platform::IniNameEqual(k, key)) {
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    // No item has the key: the empty answer is left to the caller, who passes it through the path
    // check like any other name.
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
}

// Reads a small file whole; false when it is missing, too large or unreadable.
bool ReadSmallFile(platform::FileSystem& fs, const std::string& path, std::string& text,
                   std::string& why) {
  auto file = fs.OpenForReading(path, why);
  if (!file) return false;
  // Tested before the text is sized, so the conversion to size_t below cannot lose anything
  // either.
  if (file->Size() > kMaxIniSize) {
    why = "it is larger than an ini file can be";
    return false;
  }
  text.assign(static_cast<std::size_t>(file->Size()), '\0');
  if (!file->ReadAt(0, text.data(), text.size())) {
    why = "it cannot be read";
    return false;
  }
  return true;
}

// Reads one entry of the open package into memory, for the manifests. The offset counts from the
// start of the package file, so `opened.file` must still be open; false covers a missing entry,
// one over the size limit and a failed read alike.
bool ReadEntry(const OpenedPackage& opened, const std::string& name, std::string& text) {
  const platform::UmodEntry* entry = opened.package.Find(name);
  if (!entry || entry->size > kMaxIniSize) return false;
  text.assign(entry->size, '\0');
  return opened.file->ReadAt(entry->offset, text.data(), text.size());
}

// A product name becomes a section of the game's Manifest.ini.
bool SafeProductName(const std::string& name) {
  // Setup and RefCounts are sections the record itself lives on. Record replaces the whole section
  // named after the product, so a product with either name would wipe them.
  if (name.empty() || name.size() > 64 || platform::IniNameEqual(name, "Setup") ||
      platform::IniNameEqual(name, "RefCounts"))
    return false;
  // Taken as unsigned: with a signed char, bytes from 0x80 up would be negative, count as below
  // 0x20 and be refused as control characters. Line breaks and brackets are refused because they
  // would end or break the section's heading.
  for (unsigned char c : name)
    if (c < 0x20 || c == '[' || c == ']' || c == '=' || c == ';') return false;
  return true;
}

// The plan from the package's manifest; the player's words when it is unusable.
std::string MakePlan(const OpenedPackage& opened, PackagePlan& plan, platform::Log& log) {
  // An empty return means the plan is usable; otherwise the text is the reason, worded to follow
  // "cannot be installed:", and `plan` may be half filled and must not be used.
  std::string text;
  if (!ReadEntry(opened, "System\\Manifest.ini", text)) return "its Manifest.ini cannot be read";
  auto manifest = platform::IniDocument::Parse(text);
  plan.product = manifest.Value("Setup", "Product");
  plan.version = manifest.Value("Setup", "Version");
  if (!SafeProductName(plan.product)) return "it names no usable product";
  // The caption starts as the product name, so a package without a localized manifest, or with an
  // empty LocalProduct, still has one to record.
  plan.caption = plan.product;
  std::string localized;
  if (ReadEntry(opened, "System\\Manifest.int", localized)) {
    std::string caption = platform::IniDocument::Parse(localized).Value("Setup", "LocalProduct");
    if (!caption.empty()) plan.caption = caption;
  }
  // A Requires value names a section of the manifest, not a product; the product stands inside
  // that section. Unusable ones are dropped without refusing the package.
  for (const std::string& section : manifest.Values("Setup", "Requires")) {
    std::string product = RemoveBlanks(manifest.Value(section, "Product"));
    if (SafeProductName(product)) plan.requires.push_back(product);
  }
  auto safe = [&](const std::string& name, std::string& path) {
    return platform::SafeRelativeName(name, path);
  };
  for (const std::string& group : manifest.Values("Setup", "Group")) {
    const platform::IniDocument& doc = manifest;
    for (const char* kind : {"File", "Copy"}) {
      for (const std::string& value : doc.Values(group, kind)) {
        std::string path;
        if (!safe(ListValue(value, "Src"), path))
          return "it names a file outside the game's folder: " + value;
        const platform::UmodEntry* entry = opened.package.Find(path);
        if (!entry) return "it lists " + path + ", which it does not hold";
        if (entry->flags & 2) continue;  // the package's own manifest, never copied
        if (entry->flags & 4) return "it holds a compressed file, " + path;
        // The same file may be named by several groups, or under both File and Copy; it must enter
        // the plan once, or two changes would share one target and one temporary name. The entry's
        // own name is stored, so that InstallPackage finds the entry again by it.
        bool listed = std::any_of(plan.files.begin(), plan.files.end(), [&](const auto& f) {
          return platform::IniNameEqual(f.path, entry->name);
        });
        if (!listed) plan.files.push_back({entry->name});
      }
    }
    for (const std::string& value : doc.Values(group, "Folder")) {
      std::string path;
      if (!safe(value, path)) return "it names a folder outside the game's folder: " + value;
      plan.folders.push_back(path);
    }
    for (const char* kind : {"Ini", "AddIni"}) {
      for (const std::string& value : doc.Values(group, kind)) {
        // The form is file, comma, section, dot, key, equals, value.
        // "System\Foo.ini,Engine.GameEngine.ServerPackages=Foo" gives the file System\Foo.ini, the
        // section Engine.GameEngine, the key ServerPackages and the value Foo.
        std::size_t comma = value.find(',');
        std::size_t equals = value.find('=', comma == std::string::npos ? 0 : comma);
        std::string file, setting = comma == std::string::npos ? "" : value.substr(comma + 1);
        // Section names contain dots themselves, so the last dot before the equals sign parts
        // section from key. Cutting at the equals sign first keeps a dot in the value, as in
        // "Scale=1.5", out of the search.
        std::size_t dot = setting.substr(0, setting.find('=')).rfind('.');
        if (comma == std::string::npos || equals == std::string::npos || dot == std::string::npos ||
            !safe(value.substr(0, comma), file))
          return "it asks for an ini change it cannot make: " + value;
        PackagePlan::IniEdit edit;
        edit.file = file;
        edit.section = setting.substr(0, dot);
        edit.key = setting.substr(dot + 1, setting.find('=') - dot - 1);
        edit.value = setting.substr(setting.find('=') + 1);
        edit.add = std::string(kind) == "AddIni";
        // A bracket in the section name would break the heading it is written into, and an empty
        // section or key leaves nothing to address, so the package is refused as a whole.
        if (edit.section.empty() || edit.key.empty() ||
            edit.section.find_first_of("[]") != std::string::npos)
          return "it asks for an ini change it cannot make: " + value;
        plan.iniEdits.push_back(edit);
      }
    }
    // Backup lines are not acted on during the install; Record copies them into the game's record.
    for (const std::string& value : doc.Values(group, "Backup")) plan.backups.push_back(value);
    // These are gathered just to be logged at the end, once the plan has passed its checks; they
    // do not make the package unusable.
    for (const char* kind : {"WinRegistry", "Shortcut", "Delete"})
      for (const std::string& value : doc.Values(group, kind))
        plan.notCarriedOut.push_back(std::string(kind) + "=" + value);
  }
  if (plan.files.empty()) return "it holds no files to install";
  // Its record would take the place of the game's own.
  for (const std::string& required : plan.requires)
    if (platform::IniNameEqual(required, plan.product)) return "it names the game as itself";
  for (const std::string& line : plan.notCarriedOut)
    log.Write("package line not carried out (outside the game's folder): " + line);
  return std::string();
}

// A [RefCounts] value; 0 for anything that is no count.
int RefCount(const std::string& text) {
  int n = 0;
  // Characters that are not digits are passed over. Once n reaches 100000 further digits are
  // ignored, so it stays at or below 999999 and cannot overflow: "1234567" gives 123456.
  for (char c : text) n = c >= '0' && c <= '9' && n < 100000 ? n * 10 + (c - '0') : n;
  return n;
}

// Adds the package to the game's record as the game's installer writes it.
void Record(platform::IniDocument& record, const PackagePlan& plan) {
  const std::string& product = plan.product;
  // Must be read before ReplaceSection below. A file the product already listed keeps its count,
  // so installing the same package twice leaves a count of 1 at 1, while a file counted for
  // another product goes from 1 to 2.
  std::vector<std::string> before = record.Values(product, "File");
  auto wasListed = [&](const std::string& path) {
    return std::any_of(before.begin(), before.end(),
                       [&](const std::string& f) { return platform::IniNameEqual(f, path); });
  };
  record.Add("Setup", "Group", product);
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& file : plan.files) {
    std::string key = "File:" + file.path;
    if (!wasListed(file.path)) {
      record.Set("RefCounts", key, std::to_string(RefCount(record.Value("RefCounts", key)) + 1));
    }
    lines.push_back({"File", file.path});
  }
  for (const std::string& backup : plan.backups) lines.push_back({"Backup", backup});
  lines.push_back({"Caption", plan.caption});
  if (!plan.version.empty()) lines.push_back({"Version", plan.version});
  if (!plan.requires.empty()) lines.push_back({"Requires", plan.requires.front()});
  // The section is replaced, not added to, so lines from an earlier install of the same product do
  // not pile up.
  record.ReplaceSection(product, lines);
}

// One file of the install: its new content waits under a temporary name,
// the file it replaces under another until the end.
struct Change {
  std::string target;
  std::string fresh;  // target + ".ostvane-new"
  std::string old;    // target + ".ostvane-old"
  bool written = false;
  bool movedAside = false;
  bool inPlace = false;
};

// Collects the files of one change and makes them take effect together. Callers make folders, Add
// a target, write it through Create or WriteText, and call Commit last; any way out before Commit
// succeeds leaves the undoing to the destructor, which works from the flags in each Change and
// from the list of folders made.
class Transaction {
 public:
  Transaction(platform::FileSystem& fs, platform::Log& log) : fs_(fs), log_(log) {}

  // Works upwards first: missing parents are made before the folder itself, and the recursion
  // stops at a folder that exists, at a drive root or at an empty parent. For C:\G\Maps\New with
  // C:\G present, Maps is made, then New.
  bool MakeFolder(const std::string& folder) {
    if (fs_.FolderExists(folder)) return true;
    std::string parent = platform::TextBeforeLastBackslash(folder);
    if (!parent.empty() && !platform::IsDriveRoot(parent + "\\") && !MakeFolder(parent))
      return false;
    if (!fs_.CreateFolder(folder)) return Fail(folder, "the folder cannot be made");
    // Folders that existed before never get here, so rollback does not touch them. Parents stand
    // before their children in the list, which is why the destructor walks it backwards.
    created_.push_back(folder);
    log_.Write("create folder \"" + folder + "\": done");
    return true;
  }

  // The reference points into a vector and is good until the next Add, which may move the
  // elements. Use it up at once, as the callers do.
  Change& Add(const std::string& target) {
    changes_.push_back({target, target + ".ostvane-new", target + ".ostvane-old"});
    return changes_.back();
  }

  // Creates the change's temporary file, a leftover of an earlier run replaced.
  std::unique_ptr<platform::OutputFile> Create(Change& change) {
    if (fs_.FileExists(change.fresh)) fs_.RemoveFile(change.fresh);
    std::string why;
    auto out = fs_.CreateNewFile(change.fresh, why);
    if (!out) Fail(change.target, why);
    // Set when the file was really created: the destructor deletes the temporary file on the
    // strength of this flag.
    change.written = static_cast<bool>(out);
    return out;
  }

  // Writes a whole text as the new content of one change. The output file is released on return,
  // so nothing holds the temporary file open when Commit renames it.
  bool WriteText(Change& change, const std::string& text) {
    auto out = Create(change);
    std::string why;
    if (!out) return false;
    if (!out->Write(text.data(), text.size(), why) || !out->Finish(why))
      return Fail(change.target, why);
    return true;
  }

  // Every new file into place; the replaced ones stay aside until Finish.
  bool Commit() {
    // Each flag is set right after its rename, so the destructor knows how far a change came. If
    // the second rename fails, movedAside is true and inPlace false: the old file is put back and
    // the temporary one deleted.
    for (Change& change : changes_) {
      std::string why;
      if (fs_.FileExists(change.target)) {
        if (fs_.FileExists(change.old)) fs_.RemoveFile(change.old);
        if (!fs_.RenameFile(change.target, change.old, why)) return Fail(change.target, why);
        change.movedAside = true;
      }
      if (!fs_.RenameFile(change.fresh, change.target, why)) return Fail(change.target, why);
      change.inPlace = true;
      log_.Write("install \"" + change.target + "\": done");
    }
    // A second loop, because until the last new file is in place any failure still needs every old
    // file back. From here on the change stands, so an old file that cannot be deleted is logged
    // and not treated as a failure.
    for (Change& change : changes_)
      if (change.movedAside && !fs_.RemoveFile(change.old))
        log_.Write("remove \"" + change.old + "\": failed, left behind");
    // Emptied lists are what tells the destructor that there is nothing to undo.
    changes_.clear();
    created_.clear();
    return true;
  }

  // Everything back as it was; runs when the transaction did not commit.
  ~Transaction() {
    // Undone in reverse order. Within a change the new file has to leave the target's name before
    // the old one can be renamed back to it.
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
      std::string why;
      if (change->inPlace) fs_.RemoveFile(change->target);
      if (change->movedAside && !fs_.RenameFile(change->old, change->target, why))
        log_.Write("put back \"" + change->target + "\": FAILED, " + why + "; the old file is \"" +
                   change->old + "\"");
      if (change->written && !change->inPlace) fs_.RemoveFile(change->fresh);
    }
    for (auto folder = created_.rbegin(); folder != created_.rend(); ++folder)
      fs_.RemoveEmptyFolder(*folder);
    if (!changes_.empty() || !created_.empty()) log_.Write("install rolled back: nothing changed");
  }

  // Keeps the first reason, since later ones tend to follow from it, and logs every one. Returns
  // false so that a caller can fail and return in one statement.
  bool Fail(const std::string& file, const std::string& why) {
    if (failure_.empty()) failure_ = file + ": " + (why.empty() ? "it cannot be written" : why);
    log_.Write("install \"" + file + "\": FAILED, " + why);
    return false;
  }
  const std::string& failure() const { return failure_; }

 private:
  platform::FileSystem& fs_;
  platform::Log& log_;
  std::vector<Change> changes_;
  std::vector<std::string> created_;
  std::string failure_;
};

}  // namespace

// Opens and checks a package and fills `opened`; returns an empty string when it is usable, else a
// message for the player, with the technical detail going to the log. On success the file stays
// open, because installing, the CRC check and comparing installed files all read from it. With
// `checkCrc` false the CRC is still owed, as `crcChecked` then records.
std::string OpenPackage(platform::FileSystem& fs, const std::string& path, OpenedPackage& opened,
                        platform::Log& log, bool checkCrc) {
  // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole path is taken as the
  // name.
  std::string name = path.substr(path.rfind('\\') + 1);
  std::string why;
  opened.path = path;
  opened.file = fs.OpenForReading(path, why);
  if (!opened.file) {
    log.Write("package \"" + path + "\": cannot be opened, " + why);
    return platform::UmodFaultText(name, platform::UmodFault::Unreadable);
  }
  platform::UmodCheck check = platform::ReadUmod(*opened.file, opened.package, checkCrc);
  opened.crcChecked = checkCrc;
  if (!check.ok()) {
    log.Write("package \"" + path + "\": refused, " + check.detail);
    return platform::UmodFaultText(name, check.fault);
  }
  // Comes after ReadUmod, since MakePlan looks its manifests up among the entries that call has
  // read.
  std::string unusable = MakePlan(opened, opened.plan, log);
  if (!unusable.empty()) {
    log.Write("package \"" + path + "\": refused, " + unusable);
    return name + " cannot be installed: " + unusable + ". Download it again.";
  }
  log.Write("package \"" + path + "\": " + std::to_string(opened.package.entries.size()) +
            " files, checked; product " + opened.plan.product);
  return std::string();
}

// Makes up for a CRC check OpenPackage was told to leave out, and does nothing when it was done
// already. Needs the package file still open.
std::string CheckPackageCrc(OpenedPackage& opened, platform::Log& log) {
  if (opened.crcChecked) return std::string();
  platform::UmodCheck check = platform::CheckUmodCrc(*opened.file, opened.package);
  if (!check.ok()) {
    log.Write("package \"" + opened.path + "\": refused, " + check.detail);
    return platform::UmodFaultText(kPackageName, check.fault);
  }
  opened.crcChecked = true;
  return std::string();
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = platform::AbsolutePath(a, "C:\\"), y = platform::AbsolutePath(b, "C:\\");
  return !x.empty() && platform::IniNameEqual(x, y);
}

// Predicts which folder the game's installer would pick, so that ChooseRoad can compare it with
// the chosen game. The package's own product is tried first, then the required ones in their
// order; the first registered folder whose System\Manifest.ini has content wins. An empty return
// means none qualifies.
std::string InstallerGameFolder(platform::Registry& registry, platform::FileSystem& fs,
                                const PackagePlan& plan, platform::Log& log) {
  std::vector<std::string> products{plan.product};
  products.insert(products.end(), plan.requires.begin(), plan.requires.end());
  for (const std::string& product : products) {
    std::string folder;
    try {
      // The 32-bit view is asked for by name, because on 64-bit Windows keys under Software are
      // kept apart for 32-bit and 64-bit programs.
      auto key = registry.Open(platform::RootKey::LocalMachine, kGameKeys + product,
                               platform::KeyAccess::Read, platform::RegistryView::Wow32);
      if (key) folder = key->ReadString("Folder").value_or("");
    } catch (const platform::RegistryError&) {
      folder.clear();  // unreadable or not a string: the game's installer cannot use it either
    }
    if (folder.empty()) continue;
    std::string manifest = platform::JoinPath(folder, "System\\Manifest.ini"), why;
    auto file = fs.OpenForReading(manifest, why);
    bool qualifies = file && file->Size() > 0;
    log.Write("the game's installer would look at \"" + folder + "\" (" + product +
              "): " + (qualifies ? "it qualifies" : "no System\\Manifest.ini with content"));
    if (qualifies) return folder;
  }
  return std::string();
}

// Carries out the plan in four steps: folders, files from the package, ini changes, the game's
// record; then one Commit puts it all in place. Every early return leaves the undoing to the
// transaction's destructor. `opened` must hold an open file and a plan MakePlan accepted.
InstallResult InstallPackage(platform::FileSystem& fs, const OpenedPackage& opened,
                             const std::string& gameDir, platform::Log& log,
                             const InstallProgress& progress) {
  InstallResult result;
  const PackagePlan& plan = opened.plan;
  // Declared before `pending` and so destroyed after it: output files still open on an early
  // return are released before the rollback deletes them.
  Transaction transaction(fs, log);
  auto failed = [&] {
    result.message = "Could not install " + std::string(kPackageName) + " into " + gameDir + ": " +
                     transaction.failure() + ". Nothing was changed";
    return result;
  };
  auto below = [&](const std::string& path) { return platform::JoinPath(gameDir, path); };
  for (const std::string& folder : plan.folders)
    if (!transaction.MakeFolder(below(folder))) return failed();
  // Builds on `failed` and then replaces its message, so a stop by the player does not read like
  // an error. It is reached from the read loop alone, before anything was renamed.
  auto stopped = [&](const std::string& file) {
    result.stopped = true;
    transaction.Fail(file, "stopped by the player");
    failed();
    result.message = "The installation was stopped. Nothing was changed";
    return result;
  };
  // Opens a file's output when the read reaches it, making its folder first. A null return has its
  // reason already noted in the transaction.
  auto open = [&](const PackagePlan::FileCopy& file) -> std::unique_ptr<platform::OutputFile> {
    std::string target = below(file.path);
    if (!transaction.MakeFolder(platform::TextBeforeLastBackslash(target))) return nullptr;
    return transaction.Create(transaction.Add(target));
  };
  std::string why;
  // One read from start to end, each file's bytes into its new file on the
  // way; a package not checked yet has its CRC checked on the way too, and
  // nothing goes into place unless it is right.
  struct Writing {
    const PackagePlan::FileCopy* file;
    const platform::UmodEntry* entry;
    std::unique_ptr<platform::OutputFile> out;
  };
  std::vector<Writing> pending;
  // Each path came from an entry of this same package, which the sort relies on when it follows
  // `entry` without a test.
  for (const auto& file : plan.files)
    pending.push_back({&file, opened.package.Find(file.path), nullptr});
  // In order of offset, so that `next` only moves forward and one pass through the package serves
  // every file.
  std::sort(pending.begin(), pending.end(),
            [](const Writing& a, const Writing& b) { return a.entry->offset < b.entry->offset; });
  const std::uint64_t body = opened.package.bodySize;
  std::uint32_t sum = platform::kUmodCrcStart;
  // The extra 1 gives the buffer a byte even for an empty body; a small package gets a buffer no
  // larger than it needs.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, body + 1)));
  std::size_t next = 0;
  // Points into `pending`, which must therefore not grow from here on. Several files can be active
  // in one chunk, and a large one stays active across many.
  std::vector<Writing*> active;
  std::string current;
  // The condition is <=, so after the last data there is one more pass with n = 0. With a body of
  // 2.5 MiB the passes read 1 MiB, 1 MiB, 0.5 MiB and nothing; the last opens and finishes empty
  // files that lie exactly at the end.
  for (std::uint64_t at = 0; at <= body;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), body - at));
    if (n && !opened.file->ReadAt(at, buffer.data(), n)) {
      transaction.Fail(opened.path, "the package can no longer be read");
      return failed();
    }
    // Covers every byte of the body, including those that belong to no planned file.
    if (!opened.crcChecked) sum = platform::UmodCrc(sum, buffer.data(), n);
    const std::uint64_t end = at + n;
    // Files that start in this chunk (or, at the very end, empty ones).
    while (next < pending.size() &&
           (pending[next].entry->offset < end || (n == 0 && pending[next].entry->offset <= end))) {
      pending[next].out = open(*pending[next].file);
      if (!pending[next].out) return failed();
      active.push_back(&pending[next++]);
    }
    for (auto it = active.begin(); it != active.end();) {
      Writing& w = **it;
      // The part of this chunk that belongs to the file. One of 100000 bytes at offset 1000000
      // gets 48576 bytes from the first chunk, which ends at 1048576, and the other 51424 from the
      // second. The sums are made in 64 bits so that offset plus size cannot wrap.
      std::uint64_t from = std::max<std::uint64_t>(at, w.entry->offset);
      std::uint64_t to =
          std::min<std::uint64_t>(end, std::uint64_t{w.entry->offset} + w.entry->size);
      if (to > from &&
          !w.out->Write(buffer.data() + (from - at), static_cast<std::size_t>(to - from), why)) {
        transaction.Fail(below(w.file->path), why);
        return failed();
      }
      current = w.file->path;
      // An empty file comes here with nothing written and is finished in the pass that opened it.
      if (std::uint64_t{w.entry->offset} + w.entry->size <= end) {
        if (!w.out->Finish(why)) {
          transaction.Fail(below(w.file->path), why);
          return failed();
        }
        it = active.erase(it);
      } else {
        ++it;
      }
    }
    // Asked once per chunk, so a stop takes effect after at most one more chunk is written.
    // Without a callback the install just runs on.
    if (progress && !progress(end, body, current)) return stopped(opened.path);
    if (n == 0) break;
    at = end;
  }
  // The running sum is inverted once at the end, as the stored CRC is. This must stay ahead of
  // Commit: the files written so far come from bytes not yet known to be right.
  if (!opened.crcChecked && ~sum != opened.package.crc) {
    transaction.Fail(opened.path, "its CRC is wrong");
    log.Write("package \"" + opened.path + "\": refused, CRC");
    failed();
    result.damaged = true;
    result.message = platform::UmodFaultText(kPackageName, platform::UmodFault::WrongCrc);
    return result;
  }

  // The ini changes, each file read once and written whole.
  std::vector<std::string> iniFiles;
  // Gathers each ini file's name once, in order of first mention. Were a file handled once per
  // edit, each round would start from the game's old text and lose the edit before it.
  for (const auto& edit : plan.iniEdits)
    if (std::none_of(iniFiles.begin(), iniFiles.end(),
                     [&](const std::string& f) { return platform::IniNameEqual(f, edit.file); }))
      iniFiles.push_back(edit.file);
  for (const std::string& name : iniFiles) {
    std::string path = below(name), text, why;
    // A game makes its ini files from its defaults at first start; a file
    // holding only the package's lines would stand in for all of them.
    if (!fs.FileExists(path)) {
      log.Write("\"" + path + "\" is not there: its lines are not added");
      continue;
    }
    if (!ReadSmallFile(fs, path, text, why)) {
      transaction.Fail(path, why);
      return failed();
    }
    auto doc = platform::IniDocument::Parse(text);
    for (const auto& edit : plan.iniEdits) {
      if (!platform::IniNameEqual(edit.file, name)) continue;
      edit.add ? doc.Add(edit.section, edit.key, edit.value)
               : doc.Set(edit.section, edit.key, edit.value);
      log.Write(std::string(edit.add ? "add" : "set") + " \"" + path + "\" [" + edit.section +
                "] " + edit.key + "=" + edit.value);
    }
    if (!transaction.MakeFolder(platform::TextBeforeLastBackslash(path)) ||
        !transaction.WriteText(transaction.Add(path), doc.Text()))
      return failed();
  }

  // The record, last: the game's installer can take the package back out.
  std::string manifest = below("System\\Manifest.ini"), text;
  // A missing record leaves `text` empty and a new one is begun. One that exists but cannot be
  // read ends the install, as writing a fresh one would drop everything it lists.
  if (fs.FileExists(manifest) && !ReadSmallFile(fs, manifest, text, why)) {
    transaction.Fail(manifest, why);
    return failed();
  }
  auto record = platform::IniDocument::Parse(text);
  // Record replaces the section named after the product. The fixed name is tested as well because
  // a missing or bare record does not tell what the game is called.
  if (platform::IniNameEqual(record.Value("Setup", "Product"), plan.product) ||
      (platform::IniNameEqual(plan.product, "UnrealTournament"))) {
    transaction.Fail(manifest, "the package calls itself the game, whose record it would replace");
    return failed();
  }
  Record(record, plan);
  if (!transaction.MakeFolder(platform::TextBeforeLastBackslash(manifest)) ||
      !transaction.WriteText(transaction.Add(manifest), record.Text()))
    return failed();

  // The files, the ini changes and the record go into place in this one call, so the record does
  // not list files that were not installed.
  if (!transaction.Commit()) return failed();
  log.Write("package installed into \"" + gameDir + "\" and recorded in \"" + manifest + "\"");
  result.ok = true;
  return result;
}

// Decides how the package reaches the game without changing the game's folder. Exactly one of
// three things comes back: handOn set, installHere set, or neither, and then `result` says why.
// With installHere the package stays open inside the returned value for InstallPrepared to read.
PreparedDelivery ChooseRoad(platform::FileSystem& fs, platform::Registry& registry,
                            platform::Shell& shell, const gamefolder::GameLocation& game,
                            platform::Log& log) {
  PreparedDelivery prepared;
  prepared.game = game;
  // Moves `prepared` out, so it must be returned at once and not used again.
  auto done = [&](DeliveryOutcome outcome, std::string message) {
    prepared.result = {outcome, std::move(message)};
    return std::move(prepared);
  };
  std::string path = fs.ProgramFolder() + kPackageName;
  if (!fs.FileExists(path)) {
    log.Write("package \"" + path + "\": missing");
    return done(DeliveryOutcome::Missing, "Cant find OstvaneDemo.umod");
  }
  // The CRC is left out here to spare a second full read: InstallPackage sums the bytes while it
  // copies them, and the hand-on road checks them itself below.
  std::string refusal = OpenPackage(fs, path, prepared.opened, log, false);
  if (!refusal.empty()) return done(DeliveryOutcome::Damaged, refusal);

  std::string installerFolder = InstallerGameFolder(registry, fs, prepared.opened.plan, log);
  if (!installerFolder.empty() && SameFolder(installerFolder, game.gameDir)) {
    // Another program reads it: every byte is checked first.
    refusal = CheckPackageCrc(prepared.opened, log);
    if (!refusal.empty()) return done(DeliveryOutcome::Damaged, refusal);
    log.Write("the game's installer finds the chosen game: handing the package on");
    // Closed before the hand-on, so that this program's open file does not stand in the way of the
    // one that reads the package next.
    prepared.opened.file.reset();
    prepared.handOn = true;
    return prepared;
  }
  log.Write("the game's installer would not find \"" + game.gameDir +
            "\": installing the package here");
  // Asked on this road alone, since it is here that this program replaces the game's files.
  if (shell.GameIsRunning()) {
    log.Write("the game is running: nothing installed");
    return done(DeliveryOutcome::GameRunning, kGameRunningText);
  }
  prepared.installHere = true;
  return prepared;
}

// Translates the outcome of the hand-on into that of a delivery. Failed, and any value without a
// case of its own, ends in the return after the switch.
Delivery HandOn(platform::FileSystem& fs, platform::Shell& shell,
                const gamefolder::GameLocation& game, platform::Log& log) {
  PackageResult handed = HandOnPackage(fs, shell, game, log);
  switch (handed.outcome) {
    case PackageOutcome::Opened:
      return {DeliveryOutcome::Opened, ""};
    case PackageOutcome::SetupStarted:
      return {DeliveryOutcome::SetupStarted, ""};
    case PackageOutcome::Missing:
      return {DeliveryOutcome::Missing, handed.message};
    case PackageOutcome::Failed:
      break;
  }
  return {DeliveryOutcome::Failed, handed.message};
}

// Second half of the install road; `prepared` must come from ChooseRoad with installHere set.
// Damaged is tested before the rest because a wrong CRC has its own outcome and message, and
// whatever is neither damaged nor stopped counts as failed.
Delivery InstallPrepared(platform::FileSystem& fs, const PreparedDelivery& prepared,
                         platform::Log& log, const InstallProgress& progress) {
  InstallResult installed =
      InstallPackage(fs, prepared.opened, prepared.game.gameDir, log, progress);
  if (installed.ok) return {DeliveryOutcome::Installed, ""};
  if (installed.damaged) return {DeliveryOutcome::Damaged, installed.message};
  return {installed.stopped ? DeliveryOutcome::Stopped : DeliveryOutcome::Failed,
          installed.message};
}

// Both halves in one call. ChooseRoad and InstallPrepared are also usable one after the other,
// with the caller looking at the flags in between as is done here.
Delivery DeliverPackage(platform::FileSystem& fs, platform::Registry& registry,
                        platform::Shell& shell, const gamefolder::GameLocation& game,
                        platform::Log& log, const InstallProgress& progress) {
  PreparedDelivery prepared = ChooseRoad(fs, registry, shell, game, log);
  if (prepared.handOn) return HandOn(fs, shell, game, log);
  if (!prepared.installHere) return prepared.result;
  return InstallPrepared(fs, prepared, log, progress);
}

namespace {

// Whether the file holds exactly the entry's bytes.
bool SameContent(platform::FileSystem& fs, const std::string& path, const OpenedPackage& opened,
                 const platform::UmodEntry& entry) {
  std::string why;
  auto file = fs.OpenForReading(path, why);
  // The size settles most differences without reading any content. Two empty files are equal and
  // skip the loop.
  if (!file || file->Size() != entry.size) return false;
  std::vector<char> ours(kChunk), theirs(kChunk);
  // `at` has 64 bits, so adding it to the entry's offset is done in 64 bits too. A failed read on
  // either side counts as different, which makes the caller keep the file.
  for (std::uint64_t at = 0; at < entry.size;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, entry.size - at));
    if (!file->ReadAt(at, ours.data(), n) ||
        !opened.file->ReadAt(entry.offset + at, theirs.data(), n) ||
        !std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), theirs.begin()))
      return false;
    at += n;
  }
  return true;
}

}  // namespace

// Takes out the files the game's record lists for the package, as long as they still hold the
// package's bytes, then rewrites the record. The report tells what was removed, kept and failed;
// it stays empty when there is nothing to remove.
PackageRemoval RemoveInstalledPackage(platform::FileSystem& fs, const std::string& gameDir,
                                      platform::Log& log) {
  PackageRemoval report;
  std::string manifest = platform::JoinPath(gameDir, "System\\Manifest.ini"), text, why;
  if (!fs.FileExists(manifest)) {
    log.Write("no \"" + manifest + "\": no package to remove");
    return report;
  }
  if (!ReadSmallFile(fs, manifest, text, why)) {
    report.failed.push_back(manifest + ": " + why);
    return report;
  }
  OpenedPackage opened;
  std::string package = fs.ProgramFolder() + kPackageName;
  // Used for looking in the record when the package cannot be opened; otherwise the product named
  // by the package takes its place.
  std::string product = "OstvaneDemo";
  bool comparable = fs.FileExists(package) && OpenPackage(fs, package, opened, log).empty();
  if (comparable) product = opened.plan.product;
  auto record = platform::IniDocument::Parse(text);
  std::vector<std::string> listed = record.Values(product, "File");
  if (listed.empty()) {
    log.Write("\"" + manifest + "\" lists no " + product + ": no package to remove");
    return report;
  }
  // Without the package nothing can show whether the player changed a file, so every file and the
  // record stay as they are.
  if (!comparable) {
    log.Write("keep the " + product + " files: no sound " + std::string(kPackageName) +
              " beside the program to tell them unchanged");
    report.kept.push_back(gameDir + ": the files of " + product +
                          " (no package to compare them with)");
    return report;
  }
  // Names that must remain in the record: what is kept or could not be deleted stays listed, so a
  // later removal can find it again.
  std::vector<std::string> stay;
  for (const std::string& name : listed) {
    std::string path;
    // The record is outside input too: a name that leaves the game's folder is no file of ours.
    if (!platform::SafeRelativeName(name, path)) {
      log.Write("keep the record's line File=" + name + ": not below the game's folder");
      stay.push_back(name);
      continue;
    }
    std::string target = platform::JoinPath(gameDir, path);
    const platform::UmodEntry* entry = opened.package.Find(path);
    if (!fs.FileExists(target)) {
      log.Write("remove \"" + target + "\": not there");
      continue;
    }
    // A listed file the package does not hold cannot be compared and is treated like a changed
    // one.
    if (!entry || !SameContent(fs, target, opened, *entry)) {
      log.Write("keep \"" + target + "\": changed since it was installed");
      report.kept.push_back(target + " (changed since it was installed)");
      stay.push_back(path);
      continue;
    }
    bool removed = fs.RemoveFile(target);
    log.Write("remove \"" + target + "\": " + (removed ? "done" : "failed"));
    if (!removed) {
      report.failed.push_back(target);
      stay.push_back(path);
      continue;
    }
    report.removed.push_back(target);
    // Folders the package's files leave empty go too, but not the game's own
    // folders right below its root (Maps, Music...), which may just be empty.
    for (std::string folder = platform::TextBeforeLastBackslash(target);
         platform::TextBeforeLastBackslash(folder).size() > gameDir.size() &&
         fs.RemoveEmptyFolder(folder);
         folder = platform::TextBeforeLastBackslash(folder))
      log.Write("remove empty folder \"" + folder + "\": done");
    std::string key = "File:" + path;
    int n = RefCount(record.Value("RefCounts", key));
    if (n > 1)
      record.Set("RefCounts", key, std::to_string(n - 1));
    else
      record.RemoveLines("RefCounts", [&](const std::string& k, const std::string&) {
        return platform::IniNameEqual(k, key);
      });
  }
  // Nothing is left to list, so the product loses its Group line in Setup and its section's lines.
  // Otherwise the Group line stays, because the section it points to is still in use.
  if (stay.empty()) {
    record.RemoveLines("Setup", [&](const std::string& k, const std::string& v) {
      return platform::IniNameEqual(k, "Group") && platform::IniNameEqual(v, product);
    });
    record.ReplaceSection(product, {});
  } else {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& path : stay) lines.push_back({"File", path});
    // Read before ReplaceSection below, which drops the section's old lines.
    for (const char* key : {"Caption", "Version", "Requires"})
      if (!record.Value(product, key).empty()) lines.push_back({key, record.Value(product, key)});
    record.ReplaceSection(product, lines);
  }
  // Covers the record alone: the files above are already deleted one by one, and a failure here is
  // added to the report beside them.
  Transaction transaction(fs, log);
  if (!transaction.WriteText(transaction.Add(manifest), record.Text()) || !transaction.Commit())
    report.failed.push_back(transaction.failure());
  else
    log.Write("record of " + product + " taken out of \"" + manifest + "\"");
  return report;
}

}  // namespace integration
