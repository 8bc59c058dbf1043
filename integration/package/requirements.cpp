/*
 * Reads the game's record and holds the versions it gives against the least versions a package
 * asks for. ReadGameRecord yields a parsed record or nothing, and CheckRequirements takes that
 * optional result as it is, so a game without a readable record is let through, with log lines for
 * what could not be compared. Only a recorded version that parses and is lower than the needed one
 * leads to a refusal, whose values RequirementRefusal then puts into words.
 */
#include "integration/package/requirements.h"

#include "base/ini_document.h"
#include "base/paths.h"
#include "base/product_version.h"
#include "base/text_encoding.h"
#include "base/texts.h"

namespace integration {

namespace {
constexpr const char* kGameProductName = "UnrealTournament";
}  // namespace

std::optional<base::IniDocument> ReadGameRecord(platform::FileSystem& fs,
                                                const std::string& gameDir, platform::Log* log) {
  const std::string path = base::JoinPath(gameDir, kRecordName);
  // A record that is not there leaves no log line, even with a log given; only one that fails to
  // be read or decoded does.
  if (!fs.FileExists(path)) return std::nullopt;
  std::string bytes, why;
  base::DecodedText text;
  // Decoding runs only on bytes that were read, so the reason logged is that of the step that
  // failed.
  if (!ReadSmallFile(fs, path, bytes, why) || !base::DecodeText(bytes, text, why)) {
    if (log) log->Write("the game's record \"" + path + "\" cannot be read: " + why);
    return std::nullopt;
  }
  return base::IniDocument::Parse(text.text);
}

std::string GameProduct(const base::IniDocument& record) {
  std::string product = record.Value("Setup", "Product");
  // The name serves as a section name, which stands between brackets itself. A name of 64
  // characters still passes, one of 65 falls back.
  if (product.empty() || product.size() > 64 || product.find_first_of("[]") != std::string::npos)
    return kGameProductName;
  return product;
}

std::string RecordedVersion(const base::IniDocument& record, const std::string& product) {
  std::string version = record.Value(product, "Version");
  return base::ParseProductVersion(version) ? version : std::string();
}

RequirementCheck CheckRequirements(const PackagePlan& plan,
                                   const std::optional<base::IniDocument>& record,
                                   const std::string& gameDir, platform::Log& log) {
  RequirementCheck check;
  for (const PackagePlan::Requirement& required : plan.requirements) {
    const std::string& product = required.product;
    if (required.version.empty()) continue;  // any version will do
    auto needed = base::ParseProductVersion(required.version);
    if (!needed) {
      log.Write("the package requires " + product + " version \"" + required.version +
                "\", which is no version: not checked");
      continue;
    }
    if (!record) {
      log.Write("the game in \"" + gameDir + "\" has no record of its version: whether it is " +
                product + " " + required.version + " or later could not be checked");
      continue;
    }
    std::string raw = record->Value(product, "Version");
    // Cut before it is parsed, so the log and the refusal carry at most 67 characters of it: 64
    // and the three dots.
    if (raw.size() > 64) raw = raw.substr(0, 64) + "...";
    auto found = base::ParseProductVersion(raw);
    if (!found) {
      log.Write(
          "the game's record in \"" + gameDir + "\" gives " + product +
          (raw.empty() ? std::string(" no version") : " version \"" + raw + "\", no version") +
          ": whether it is " + required.version + " or later could not be checked");
      continue;
    }
    // An equal version compares as 0 and is met; only a lower one is refused.
    if (base::CompareVersions(*found, *needed) < 0) {
      log.Write("refused: the package requires " + product + " version " + required.version +
                " or later, the game in \"" + gameDir + "\" is version " + raw);
      // The first requirement not met ends the check: those after it are neither compared nor
      // logged.
      check = {true, product, required.version, raw};
      return check;
    }
    log.Write("the game in \"" + gameDir + "\" is " + product + " version " + raw +
              ", the package requires " + required.version + ": met");
  }
  return check;
}

// Has something to say only for a check that came back refused; otherwise its product and versions
// are empty.
std::string RequirementRefusal(const RequirementCheck& check, const PackagePlan& plan,
                               const std::string& gameDir, bool english) {
  std::string mod = plan.caption.empty() ? plan.product : plan.caption;
  if (english)
    return base::English(base::TextId::GameTooOld,
                         {mod, check.product, check.needed, gameDir, check.found});
  return base::Format(base::TextId::GameTooOld,
                      {mod, check.product, check.needed, gameDir, check.found});
}

}  // namespace integration
