/*
 * Holds the identity of the mod in use and rewords the built-in texts to fit it. SetMod replaces
 * the whole identity and raises a counter, by which holders of derived data can tell that theirs
 * is stale. PersonalTable rebuilds a language's table from the author's texts, falling back on
 * PutModIn. Nothing here takes a lock, so SetMod must run before other threads read.
 */
#include "base/mod_identity.h"

#include <utility>

namespace base {

namespace {
// Built on first use with the built-in defaults. SetMod assigns into this same object, so
// references from Mod() stay valid but see the new values.
ModIdentity& Current() {
  static ModIdentity mod;
  return mod;
}
unsigned generation = 0;
}  // namespace

const ModIdentity& Mod() { return Current(); }

void SetMod(ModIdentity mod) {
  Current() = std::move(mod);
  ++generation;
}

unsigned ModGeneration() { return generation; }

const std::vector<NamedText>& TextsNamingTheMod() {
  static const std::vector<NamedText> texts{
      {"AppTitle", TextId::AppTitle},
      {"FormCaption", TextId::FormCaption},
      {"Intro", TextId::Intro},
      {"PackageMissing", TextId::PackageMissing},
      {"NoProgramForPackage", TextId::NoProgramForPackage},
      {"Checking", TextId::Checking},
      {"InstallingInto", TextId::InstallingInto},
      {"Installed", TextId::Installed},
      {"StopQuestion", TextId::StopQuestion},
      {"Switches", TextId::Switches},
      {"RemovalQuestion", TextId::RemovalQuestion},
      {"NothingFound", TextId::NothingFound},
      {"OlderVersionQuestion", TextId::OlderVersionQuestion},
      {"RemovalOfRecordedQuestion", TextId::RemovalOfRecordedQuestion},
      {"NotListed", TextId::NotListed},
  };
  return texts;
}

std::string PutModIn(std::string_view text) {
  const ModIdentity& mod = Mod();
  // The longest first: "Ostvane" is part of the other two.
  const std::pair<std::string_view, const std::string*> names[] = {
      {"Quellfront:Ostvane", &mod.name},
      {"OstvaneDemo.umod", &mod.package},
      {"Kallomere.ini", &mod.ini},
      {"Ostvane", &mod.shortName},
  };
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size();) {
    bool put = false;
    // The first match wins, and text put in is not searched again, so a mod's name that contains a
    // built-in one stays whole.
    for (const auto& [old, now] : names)
      if (text.compare(i, old.size(), old) == 0) {
        out += *now;
        i += old.size();
        put = true;
        break;
      }
    if (!put) out += text[i++];
  }
  return out;
}

std::string PersonalTable(std::string_view table, Language language) {
  std::string out;
  // Texts carry no ids of their own: the first is AppTitle and each NUL moves on by one, so the
  // table must follow the order of TextId.
  std::size_t id = static_cast<std::size_t>(TextId::AppTitle);
  for (std::size_t start = 0; start < table.size(); ++id) {
    std::size_t end = table.find('\0', start);
    if (end == std::string_view::npos) end = table.size();
    const std::string* own = nullptr;
    for (const ModIdentity::Text& text : Mod().texts)
      if (text.language == language && static_cast<std::size_t>(text.id) == id) own = &text.text;
    out += own ? *own : PutModIn(table.substr(start, end - start));
    out += '\0';
    start = end + 1;
  }
  if (!out.empty()) out.pop_back();  // the caller's table ends in its own NUL
  return out;
}

}  // namespace base
