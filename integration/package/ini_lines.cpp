/*
 * Undoes an install's ini lines in a parsed document, going through the recorded lines one by one
 * and touching only those of `file`. The caller writes the document out; the result tells whether
 * that is needed.
 */
#include "integration/package/ini_lines.h"

#include "base/case_fold.h"

namespace integration {

bool TakeBackLines(base::IniDocument& doc, const std::string& file,
                   const std::vector<InstalledIniLine>& lines, platform::Log& log) {
  bool changed = false;
  for (const InstalledIniLine& line : lines) {
    if (!base::EqualNoCase(line.file, file)) continue;
    std::vector<std::string> now = doc.Values(line.section, line.key);
    if (line.added) {
      bool ours = false;
      doc.RemoveLines(line.section, [&](const std::string& k, const std::string& v) {
        // Takes one line per record: a second line with the same key and value stays, since the
        // install added just one.
        bool match = !ours && base::IniNameEqual(k, line.key) && v == line.value;
        ours |= match;
        return match;
      });
      // A value set from 3 to 5 goes back to 3 only while the key's first value is still 5; a 7
      // put there since is kept and logged.
      changed |= ours;
    } else if (!now.empty() && now.front() == line.value) {
      if (line.hadOld) {
        doc.Set(line.section, line.key, line.old);
      } else {
        bool first = true;
        doc.RemoveLines(line.section, [&](const std::string& k, const std::string&) {
          bool match = first && base::IniNameEqual(k, line.key);
          if (match) first = false;
          return match;
        });
      }
      changed = true;
    } else {
      log.Write("keep [" + line.section + "] " + line.key + " in \"" + file +
                "\": changed since it was installed");
    }
  }
  return changed;
}

}  // namespace integration
