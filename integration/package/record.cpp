/*
 * Enters an installed package in the game's record: its own section, its group and a count for
 * each file. RecordRefusal has to come first, because RecordInstall replaces the section named
 * after the product and would destroy one of the game's own. Both work on the document in memory;
 * saving it is left to the caller.
 */
#include "integration/package/record.h"

#include <map>
#include <set>
#include <vector>

#include "base/case_fold.h"
#include "base/texts.h"

namespace integration {

// Characters other than digits are skipped, and digits stop counting once the number reaches
// 100000, so it cannot overflow: "1234567" gives 123456. Empty text gives 0.
int RefCount(const std::string& text) {
  int n = 0;
  for (char c : text) n = c >= '0' && c <= '9' && n < 100000 ? n * 10 + (c - '0') : n;
  return n;
}

std::string RecordRefusal(const base::IniDocument& record, const PackagePlan& plan) {
  const std::string& product = plan.product;
  if (base::IniNameEqual(record.Value("Setup", "Product"), product) ||
      base::IniNameEqual(product, "UnrealTournament"))
    return base::English(base::TextId::CallsItselfTheGame);
  for (const std::string& section : record.Values("Setup", "Requires"))
    if (base::IniNameEqual(section, product))
      return base::English(base::TextId::CallsItselfSection, {product});
  // An install record, the game installer's or ours, always has a caption;
  // the game's own groups list files without one. (An empty section is what
  // the game's installer leaves of a package it removed.)
  bool listsFiles =
      !record.Values(product, "File").empty() || !record.Values(product, "Copy").empty();
  if (listsFiles && record.Values(product, "Caption").empty())
    return base::English(base::TextId::CallsItselfSection, {product});
  return std::string();
}

void RecordInstall(base::IniDocument& record, const PackagePlan& plan) {
  const std::string& product = plan.product;
  // Files this product already had are counted, so installing it again leaves their counts alone.
  std::set<std::string> before;
  for (const std::string& file : record.Values(product, "File"))
    before.insert(base::FoldedName(file));
  std::map<std::string, int> counts;  // folded key -> count
  for (const auto& [key, value] : record.Lines("RefCounts"))
    counts.emplace(base::FoldedName(key), RefCount(value));
  record.Add("Setup", "Group", product);
  std::vector<std::pair<std::string, std::string>> lines, newCounts;
  for (const auto& file : plan.files) {
    std::string key = "File:" + file.path;
    // A file without a count starts from 0 and gets 1; one that another product holds at 1 goes to
    // 2. `counts` is not updated here, so the plan must list each file once.
    if (!before.count(base::FoldedName(file.path)))
      newCounts.push_back({key, std::to_string(counts[base::FoldedName(key)] + 1)});
    lines.push_back({"File", file.path});
  }
  record.SetAll("RefCounts", newCounts);
  for (const std::string& backup : plan.backups) lines.push_back({"Backup", backup});
  // Written every time, since RecordRefusal takes a section with files but no caption for the
  // game's own.
  lines.push_back({"Caption", plan.caption});
  if (!plan.version.empty()) lines.push_back({"Version", plan.version});
  if (!plan.requires.empty()) lines.push_back({"Requires", plan.requires.front()});
  record.ReplaceSection(product, lines);
}

}  // namespace integration
