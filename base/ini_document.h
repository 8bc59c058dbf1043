#pragma once
// An ini file as the game writes them, kept line for line: edits change only
// the lines they touch, so a player's comments, order and line ends stay.
// The text is UTF-8; base/text_encoding.h reads and writes the file's own.
#include <string>
#include <utility>
#include <vector>

#include "base/function_ref.h"

namespace base {

class IniDocument {
 public:
  static IniDocument Parse(const std::string& text);
  // Every line with its own line end; new lines take the file's first one
  // (CRLF, as the game writes them, in a file of one line or none), and the
  // last line is ended only when it was.
  std::string Text() const;

  // Every value of `key` in `section` (sections and keys in any case), in order.
  std::vector<std::string> Values(const std::string& section, const std::string& key) const;
  std::string Value(const std::string& section, const std::string& key) const;  // the first
  // Every key=value line of the section, in order.
  std::vector<std::pair<std::string, std::string>> Lines(const std::string& section) const;
  bool HasSection(const std::string& section) const;
  // Sets the key's first value, or adds the key (and the section) at the end.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Set for many keys of one section at once: one pass however many.
  void SetAll(const std::string& section,
              const std::vector<std::pair<std::string, std::string>>& values);
  // Adds key=value unless that very line is there already; true when it did.
  bool Add(const std::string& section, const std::string& key, const std::string& value);
  // Removes every key=value line of the section that `drop` says to.
  void RemoveLines(const std::string& section,
                   base::FunctionRef<bool(const std::string& key, const std::string& value)> drop);
  // Replaces the section's lines (creating it at the end when absent).
  void ReplaceSection(const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& lines);

 private:
  // The lines of a section: from its header's next line to the next header.
  bool Range(const std::string& section, std::size_t& begin, std::size_t& end) const;
  std::size_t AppendSection(const std::string& section);
  // Inserts a new line before line `at`, with the file's line end.
  void InsertLine(std::size_t at, const std::string& text);
  void InsertLines(std::size_t at, const std::vector<std::string>& texts);
  std::vector<std::string> lines_;     // each without its "\n", with its "\r" if it had one
  std::string carriageReturn_ = "\r";  // what a new line ends in before its "\n"
  bool endsWithLineEnd_ = true;
};

// The key and value of a "key=value" line; false for other lines.
bool SplitIniLine(const std::string& line, std::string& key, std::string& value);
bool IniNameEqual(const std::string& a, const std::string& b);

}  // namespace base
