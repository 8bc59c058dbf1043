/*
 * Keeps a text as a list of lines and edits it in place. Parse splits the text and notes how its
 * lines end, and Text joins them again, so an unedited document comes back byte for byte. Reads
 * and edits find their section through Range, and a line counts as key=value when SplitIniLine
 * accepts it. Edits that need an absent section make it with AppendSection. Indices from Range
 * hold until lines are inserted or erased before them, so new lines go in last.
 */
#include "base/ini_document.h"

#include <algorithm>

#include "base/case_fold.h"

namespace base {

namespace {

// The "\r" a line may have kept goes too, so it does not end up in a name, key or value.
std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool Header(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trim(t.substr(1, t.size() - 2));
  return true;
}

}  // namespace

bool IniNameEqual(const std::string& a, const std::string& b) { return EqualNoCase(a, b); }

// Splits at the first "=", so "Key = a=b ; c" gives "Key" and "a=b ; c": a later "=" or ";"
// belongs to the value. An empty value is accepted, an empty key is not. On false neither output
// is touched.
bool SplitIniLine(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  std::size_t equals = t.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  key = Trim(t.substr(0, equals));
  value = Trim(t.substr(equals + 1));
  return true;
}

IniDocument IniDocument::Parse(const std::string& text) {
  IniDocument doc;
  std::size_t first = text.find('\n');
  if (first != std::string::npos && (first == 0 || text[first - 1] != '\r'))
    doc.carriageReturn_.clear();
  // "a\r\nb" becomes the lines "a\r" and "b", the last without an end; a final "\n" adds no empty
  // line.
  doc.endsWithLineEnd_ = text.empty() || text.back() == '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    doc.lines_.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return doc;
}

void IniDocument::InsertLine(std::size_t at, const std::string& text) { InsertLines(at, {text}); }

void IniDocument::InsertLines(std::size_t at, const std::vector<std::string>& texts) {
  // Comes first because, with nothing to add, the last line must not be given an end.
  if (texts.empty()) return;
  // A new last line: the one before it gets the end it lacked.
  if (at == lines_.size() && !endsWithLineEnd_ && !lines_.empty()) {
    lines_.back() += carriageReturn_;
    endsWithLineEnd_ = true;
  }
  std::vector<std::string> ended;
  ended.reserve(texts.size());
  for (const std::string& text : texts) ended.push_back(text + carriageReturn_);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), ended.begin(), ended.end());
}

std::string IniDocument::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  if (!endsWithLineEnd_ && !text.empty()) text.pop_back();
  return text;
}

// Gives a half-open range with the header at begin - 1: in the lines [A], x=1, an empty one and
// [B], section A is 1 to 2. The first section of that name is taken, and a later one with the same
// name is not looked at. On false begin and end are left unset.
bool IniDocument::Range(const std::string& section, std::size_t& begin, std::size_t& end) const {
  std::string name;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!Header(lines_[i], name) || !IniNameEqual(name, section)) continue;
    begin = i + 1;
    end = begin;
    while (end < lines_.size() && !Header(lines_[end], name)) ++end;
    // Blank lines before the next section stay with it.
    while (end > begin && Trim(lines_[end - 1]).empty()) --end;
    return true;
  }
  return false;
}

bool IniDocument::HasSection(const std::string& section) const {
  std::size_t begin, end;
  return Range(section, begin, end);
}

std::vector<std::string> IniDocument::Values(const std::string& section,
                                             const std::string& key) const {
  std::vector<std::string> values;
  std::size_t begin, end;
  if (!Range(section, begin, end)) return values;
  for (std::size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitIniLine(lines_[i], k, v) && IniNameEqual(k, key)) values.push_back(v);
  }
  return values;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Lines(
    const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t begin, end;
  if (!Range(section, begin, end)) return lines;
  for (std::size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitIniLine(lines_[i], k, v)) lines.emplace_back(k, v);
  }
  return lines;
}

// An absent key and an empty value both give an empty string; Values tells them apart.
std::string IniDocument::Value(const std::string& section, const std::string& key) const {
  std::vector<std::string> values = Values(section, key);
  return values.empty() ? std::string() : values.front();
}

// Blank lines at the end go first, so that one blank line stands before the new header, or none in
// an empty document. The index returned is both begin and end of the new, empty section.
std::size_t IniDocument::AppendSection(const std::string& section) {
  while (!lines_.empty() && Trim(lines_.back()).empty()) lines_.pop_back();
  if (!lines_.empty()) InsertLine(lines_.size(), "");
  InsertLine(lines_.size(), "[" + section + "]");
  return lines_.size();
}

void IniDocument::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
  std::size_t begin, end;
  if (!Range(section, begin, end)) begin = end = AppendSection(section);
  for (std::size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitIniLine(lines_[i], k, v) && IniNameEqual(k, key)) {
      // The line keeps its own line end, which may differ from the one new lines get, and the key
      // as the file spells it: setting "volume" to 5 turns "Volume = 3" into "Volume=5".
      bool ended = !lines_[i].empty() && lines_[i].back() == '\r';
      lines_[i] = k + "=" + value + (ended ? "\r" : "");
      return;
    }
  }
  InsertLine(end, key + "=" + value);
}

void IniDocument::SetAll(const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
  std::size_t begin, end;
  if (!Range(section, begin, end)) begin = end = AppendSection(section);
  // Each key's lines, folded, in order: the first line of a key comes first
  // among its own. (A sorted list, as the package's names are: no tree code.)
  std::vector<std::pair<std::string, std::size_t>> lineOf;
  // These indices stay good until InsertLines below, since rewriting a line moves no other.
  for (std::size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitIniLine(lines_[i], k, v)) lineOf.emplace_back(FoldedName(k), i);
  }
  std::sort(lineOf.begin(), lineOf.end());
  std::vector<std::string> added;
  std::vector<std::string> addedKeys;  // folded, one for each of `added`
  for (const auto& [key, value] : values) {
    std::string folded = FoldedName(key);
    auto line =
        std::lower_bound(lineOf.begin(), lineOf.end(), std::make_pair(folded, std::size_t{0}));
    auto again = std::find(addedKeys.begin(), addedKeys.end(), folded);
    if (line != lineOf.end() && line->first == folded) {
      std::string& text = lines_[line->second];
      bool ended = !text.empty() && text.back() == '\r';
      std::string k, v;
      SplitIniLine(text, k, v);
      text = k + "=" + value + (ended ? "\r" : "");
    } else if (again != addedKeys.end()) {
      // A new key given twice gets one line, with the later spelling and value.
      added[static_cast<std::size_t>(again - addedKeys.begin())] = key + "=" + value;
    } else {
      addedKeys.push_back(std::move(folded));
      added.push_back(key + "=" + value);
    }
  }
  InsertLines(end, added);
}

bool IniDocument::Add(const std::string& section, const std::string& key,
                      const std::string& value) {
  // The key matches in any case, the value byte for byte: "Path=A" and "Path=a" can stand side by
  // side.
  for (const std::string& existing : Values(section, key))
    if (existing == value) return false;
  std::size_t begin, end;
  if (!Range(section, begin, end)) begin = end = AppendSection(section);
  InsertLine(end, key + "=" + value);
  return true;
}

void IniDocument::RemoveLines(
    const std::string& section,
    base::FunctionRef<bool(const std::string& key, const std::string& value)> drop) {
  std::size_t begin, end;
  if (!Range(section, begin, end)) return;
  // One pass however many go: the lines kept move up in their order.
  std::size_t kept = begin;
  // Comments and other lines are kept without asking `drop`, which must not edit this document
  // while the indices are in use.
  for (std::size_t i = begin; i < end; ++i) {
    std::string key, value;
    if (SplitIniLine(lines_[i], key, value) && drop(key, value)) continue;
    // Moving a string onto itself could lose its text, hence the test.
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(kept),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
}

void IniDocument::ReplaceSection(const std::string& section,
                                 const std::vector<std::pair<std::string, std::string>>& lines) {
  std::size_t begin, end;
  if (!Range(section, begin, end)) begin = end = AppendSection(section);
  // Comments inside the range go as well; the header and the blank lines after the section stay.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const auto& [key, value] : lines) texts.push_back(key + "=" + value);
  InsertLines(begin, texts);
}

}  // namespace base
