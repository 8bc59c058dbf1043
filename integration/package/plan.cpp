/*
 * Finds the package, opens it, checks it and turns its manifest into a PackagePlan, writing
 * nothing to the game. PackagePath chooses the file; OpenPackage reads it and has MakePlan build
 * the plan, which refuses the whole package at the first file, folder or ini line it cannot
 * accept. CheckPackageCrc makes up later for a CRC left out at opening, so it needs an
 * OpenedPackage that OpenPackage has accepted. Refusals come back as text, and an empty string
 * means success.
 */
#include "integration/package/plan.h"
#include "base/texts.h"

#include <algorithm>
#include <set>

#include "base/case_fold.h"
#include "base/ini_document.h"
#include "base/made_program.h"
#include "base/text_encoding.h"
#include "integration/package/journal.h"

namespace integration {

namespace {

// Only the space character goes: "Unreal Tournament" becomes "UnrealTournament", while a tab stays
// and makes SafeProductName refuse the name.
std::string RemoveBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The size test comes first because the subtraction would wrap round for a text shorter than the
// tail.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         base::EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// "(Src=System\Foo.u,Size=1234)": the value of `key` in such a list.
std::string ListValue(const std::string& list, const std::string& key) {
  // The outer brackets are optional. For the line above and the key "Src" the parts are
  // "Src=System\Foo.u" and "Size=1234"; the first match wins, and a missing key gives an empty
  // string.
  std::string inner = list;
  if (!inner.empty() && inner.front() == '(') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == ')') inner.pop_back();
  std::size_t start = 0;
  for (;;) {
    // At the last part `comma` is npos, and npos - start still covers the whole rest, so substr
    // takes all that is left.
    std::size_t comma = inner.find(',', start);
    std::string k, v;
    if (base::SplitIniLine(inner.substr(start, comma - start), k, v) &&
        base::IniNameEqual(k, key)) {
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
}

// A text file of the package, as UTF-8 whatever its encoding.
bool ReadEntryText(const OpenedPackage& opened, const std::string& name, std::string& text) {
  const base::UmodEntry* entry = opened.package.Find(name);
  // The size is held to kMaxIniSize before the buffer is made, so a package's claimed size cannot
  // ask for a huge allocation.
  if (!entry || entry->size > kMaxIniSize) return false;
  std::string bytes(entry->size, '\0'), why;
  base::DecodedText decoded;
  if (!opened.file->ReadAt(entry->offset, bytes.data(), bytes.size()) ||
      !base::DecodeText(bytes, decoded, why))
    return false;
  text = std::move(decoded.text);
  return true;
}

// A product name becomes a section of the game's Manifest.ini.
bool SafeProductName(const std::string& name) {
  // "Setup" and "RefCounts" are sections the record uses for itself; RecordInstall replaces the
  // product's whole section and would wipe them under such a name.
  if (name.empty() || name.size() > 64 || base::IniNameEqual(name, "Setup") ||
      base::IniNameEqual(name, "RefCounts"))
    return false;
  // The loop variable is unsigned so that bytes from 0x80 up pass; as negative chars they would
  // count as control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == '[' || c == ']' || c == '=' || c == ';') return false;
  return true;
}

// A name this program itself writes in the game's folder: the temporary
// names of an install and its journal. A package's file of that name would
// be taken for one, or overwrite one.
bool OwnName(const std::string& path) {
  return EndsWithNoCase(path, kNewSuffix) || EndsWithNoCase(path, kOldSuffix) ||
         base::EqualNoCase(path, kJournalName) || base::EqualNoCase(path, kCommitName);
}

// The plan from the package's manifest; the player's words when it is unusable.
std::string MakePlan(const OpenedPackage& opened, PackagePlan& plan, platform::Log& log) {
  std::string text;
  if (!ReadEntryText(opened, "System\\Manifest.ini", text))
    return base::English(base::TextId::ManifestUnreadable);
  auto manifest = base::IniDocument::Parse(text);
  plan.product = manifest.Value("Setup", "Product");
  plan.version = manifest.Value("Setup", "Version");
  if (!SafeProductName(plan.product)) return base::English(base::TextId::NoUsableProduct);
  // The product stands in when System\Manifest.int is absent or names nothing. The caption is thus
  // never empty, which RecordRefusal counts on when it meets the record again.
  plan.caption = plan.product;
  std::string localized;
  if (ReadEntryText(opened, "System\\Manifest.int", localized)) {
    std::string caption = base::IniDocument::Parse(localized).Value("Setup", "LocalProduct");
    if (!caption.empty()) plan.caption = caption;
  }
  for (const std::string& section : manifest.Values("Setup", "Requires")) {
    std::string product = RemoveBlanks(manifest.Value(section, "Product"));
    // An unusable requirement is dropped without refusing the package. `requires` and
    // `requirements` are filled together, so they keep the same order and length.
    if (!SafeProductName(product)) continue;
    plan.requires.push_back(product);
    std::string version = manifest.Value(section, "Version");
    if (version.size() > 64) version.resize(64);  // said in the log at most; never a version
    plan.requirements.push_back({product, version});
  }
  auto safe = [&](const std::string& name, std::string& path) {
    return base::SafeRelativeName(name, path);
  };
  // Shared by all groups, so a file listed in two of them is still planned once; RecordInstall
  // counts on that.
  std::set<std::string> listed;  // folded
  for (const std::string& group : manifest.Values("Setup", "Group")) {
    const base::IniDocument& doc = manifest;
    for (const char* kind : {"File", "Copy"}) {
      for (const std::string& value : doc.Values(group, kind)) {
        std::string path;
        // Only "Src" is read from the line: the same path finds the entry in the package and
        // places the file in the game.
        if (!safe(ListValue(value, "Src"), path))
          return base::English(base::TextId::FileOutside, {value});
        if (OwnName(path)) return base::English(base::TextId::FileNamedAsOurs, {path});
        const base::UmodEntry* entry = opened.package.Find(path);
        if (!entry) return base::English(base::TextId::FileNotHeld, {path});
        // This test comes before the one for compression, so an entry with both bits set is
        // skipped and does not refuse the package.
        if (entry->flags & 2) continue;  // the package's own manifest, never copied
        if (entry->flags & 4) return base::English(base::TextId::FileCompressed, {path});
        // The package's own name for it: File and Copy of one file are one copy.
        if (listed.insert(base::FoldedName(entry->name)).second)
          plan.files.push_back({entry->name});
      }
    }
    for (const std::string& value : doc.Values(group, "Folder")) {
      std::string path;
      if (!safe(value, path) || OwnName(path))
        return base::English(base::TextId::FolderOutside, {value});
      plan.folders.push_back(path);
    }
    // Within a group the "Ini" edits come before the "AddIni" ones, whatever their order in the
    // manifest.
    for (const char* kind : {"Ini", "AddIni"}) {
      for (const std::string& value : doc.Values(group, kind)) {
        std::size_t comma = value.find(',');
        // The search starts at the comma, so an equals sign in the file name is not taken for the
        // one that ends the key.
        std::size_t equals = value.find('=', comma == std::string::npos ? 0 : comma);
        std::string file, setting = comma == std::string::npos ? "" : value.substr(comma + 1);
        // Section names hold dots themselves, so the last dot before the equals sign divides
        // section from key. "System\Foo.ini,Engine.GameEngine.Bar=a.b" gives section
        // "Engine.GameEngine", key "Bar" and value "a.b"; the dot in the value does not count.
        std::size_t dot = setting.substr(0, setting.find('=')).rfind('.');
        if (comma == std::string::npos || equals == std::string::npos || dot == std::string::npos ||
            !safe(value.substr(0, comma), file) || OwnName(file))
          return base::English(base::TextId::IniChangeRefused, {value});
        PackagePlan::IniEdit edit;
        edit.file = file;
        edit.section = setting.substr(0, dot);
        edit.key = setting.substr(dot + 1, setting.find('=') - dot - 1);
        edit.value = setting.substr(setting.find('=') + 1);
        // Made a std::string because comparing two char pointers would compare addresses, not
        // text.
        edit.add = std::string(kind) == "AddIni";
        // A bracket in the section would break its header line in the ini file. An empty value is
        // accepted.
        if (edit.section.empty() || edit.key.empty() ||
            edit.section.find_first_of("[]") != std::string::npos)
          return base::English(base::TextId::IniChangeRefused, {value});
        plan.iniEdits.push_back(edit);
      }
    }
    for (const std::string& value : doc.Values(group, "Backup")) plan.backups.push_back(value);
    // These lines do not refuse the package; they are kept as text, each with its kind in front,
    // and logged below.
    for (const char* kind : {"WinRegistry", "Shortcut", "Delete"})
      for (const std::string& value : doc.Values(group, kind))
        plan.notCarriedOut.push_back(std::string(kind) + "=" + value);
  }
  // Also reached when the groups list nothing but the package's own manifest, which was skipped
  // above.
  if (plan.files.empty()) return base::English(base::TextId::NoFilesToInstall);
  // Its record would take the place of the game's own.
  for (const std::string& required : plan.requires)
    if (base::IniNameEqual(required, plan.product))
      return base::English(base::TextId::GameAsItself);
  // The game's record is changed only as a record. (A file both copied and
  // edited is copied, then edited, as the game's installer does.)
  std::set<std::string> copied;
  // The package's manifest has this very path, but its flag kept it out of the files. A match here
  // is an ordinary entry that would overwrite the game's record.
  const std::string record = base::FoldedName(kRecordName);
  for (const auto& file : plan.files) {
    if (base::FoldedName(file.path) == record)
      return base::English(base::TextId::OverwritesRecord, {file.path});
    copied.insert(base::FoldedName(file.path));
  }
  for (const auto& edit : plan.iniEdits) {
    if (base::FoldedName(edit.file) == record)
      return base::English(base::TextId::EditsRecord, {edit.file});
  }
  // Logged only here, once no refusal is left, so a refused package leaves none of these lines in
  // the log.
  for (const std::string& line : plan.notCarriedOut)
    log.Write("package line not carried out (outside the game's folder): " + line);
  return std::string();
}

}  // namespace

bool ReadSmallFile(platform::FileSystem& fs, const std::string& path, std::string& bytes,
                   std::string& why) {
  auto file = fs.OpenForReading(path, why);
  if (!file) return false;
  // Tested before the buffer is sized; a file of exactly kMaxIniSize, 4194304 bytes, is still
  // read.
  if (file->Size() > kMaxIniSize) {
    why = base::English(base::TextId::TooLargeForIni);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(file->Size()), '\0');
  if (!file->ReadAt(0, bytes.data(), bytes.size())) {
    why = base::English(base::TextId::CannotBeRead);
    return false;
  }
  return true;
}

std::string PackagePath(platform::FileSystem& fs, platform::Log& log) {
  std::string beside = fs.ProgramFolder() + kPackageName;
  // A program that carries no package gets the path beside it without a test that the file exists;
  // opening it is what finds out.
  if (!base::Mod().embeddedSize || fs.FileExists(beside)) {
    if (base::Mod().embeddedSize)
      log.Write("package \"" + beside + "\" beside the program: used, not the one carried inside");
    return beside;
  }
  log.Write("package " + std::string(kPackageName) + " carried inside \"" + fs.ProgramPath() +
            "\": used");
  return fs.ProgramPath();
}

bool IsCarriedPackage(platform::FileSystem& fs, const std::string& path) {
  return base::Mod().embeddedSize && base::EqualNoCase(path, fs.ProgramPath());
}

std::string OpenPackage(platform::FileSystem& fs, const std::string& path, OpenedPackage& opened,
                        platform::Log& log, bool checkCrc) {
  bool carried = IsCarriedPackage(fs, path);
  // The carried package has the program's path, so messages use the package's name instead. For a
  // path without a backslash, npos + 1 is 0 and the whole path is the name.
  std::string name = carried ? kPackageName : path.substr(path.rfind('\\') + 1);
  std::string why;
  opened.path = path;
  opened.file = fs.OpenForReading(path, why);
  if (opened.file && carried) {
    const base::ModIdentity& mod = base::Mod();
    // Comparing with what is left after the offset avoids a sum that could overflow, and the first
    // test keeps the subtraction from wrapping. In a file of 1000 bytes with offset 900, a size of
    // 200 exceeds the 100 left and is refused.
    if (mod.embeddedOffset > opened.file->Size() ||
        mod.embeddedSize > opened.file->Size() - mod.embeddedOffset)
      opened.file.reset();
    else
      opened.file = std::make_unique<base::InputWindow>(std::move(opened.file), mod.embeddedOffset,
                                                        mod.embeddedSize);
  }
  if (!opened.file) {
    log.Write("package \"" + path + "\": cannot be opened, " + why);
    return base::UmodFaultText(name, base::UmodFault::Unreadable);
  }
  base::UmodCheck check = base::ReadUmod(*opened.file, opened.package, checkCrc);
  opened.crcChecked = checkCrc;
  if (!check.ok()) {
    log.Write("package \"" + path + "\": refused, " + check.detail);
    return base::UmodFaultText(name, check.fault);
  }
  // MakePlan appends to the plan's lists and does not clear them, so each call needs a fresh
  // OpenedPackage.
  std::string unusable = MakePlan(opened, opened.plan, log);
  if (!unusable.empty()) {
    log.Write("package \"" + path + "\": refused, " + unusable);
    return base::Format(base::TextId::PackageUnusable, {name, base::Translated(unusable)});
  }
  log.Write("package \"" + path + "\": " + std::to_string(opened.package.entries.size()) +
            " files, checked; product " + opened.plan.product);
  return std::string();
}

std::string CheckPackageCrc(OpenedPackage& opened, platform::Log& log, const KeepGoing& keepGoing) {
  if (opened.crcChecked) return std::string();
  base::UmodCheck check = base::CheckUmodCrc(*opened.file, opened.package, keepGoing);
  // Handled before the general failure because a stop is no verdict on the package: crcChecked
  // stays false and a later call checks again. Callers tell it from a refusal by the text
  // kCheckStopped.
  if (check.fault == base::UmodFault::Stopped) {
    log.Write("package \"" + opened.path + "\": check stopped");
    return kCheckStopped;
  }
  if (!check.ok()) {
    log.Write("package \"" + opened.path + "\": refused, " + check.detail);
    return base::UmodFaultText(kPackageName, check.fault);
  }
  opened.crcChecked = true;
  return std::string();
}

}  // namespace integration
