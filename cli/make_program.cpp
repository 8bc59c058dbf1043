/*
 * Builds a program for another mod by copying the running executable and appending a header, the
 * description text, artwork, icon and optional package, and reads such an appended mod back when a
 * program starts. RunMake gathers its parts through ReadPart, ReadImage and the package opener,
 * collecting mistakes as it goes, and starts writing only when there are none. The output goes to
 * a temporary file that takes the final name at the end. LoadCarriedMod goes the other way: it
 * finds the appended mod in the program's own file, parses its description again and makes it the
 * identity of the run.
 */
#include "cli/make_program.h"

#include <algorithm>
#include <cstring>

#include "base/case_fold.h"
#include "base/made_program.h"
#include "base/mod_description.h"
#include "base/paths.h"
#include "base/program_icon.h"
#include "base/short_sort.h"
#include "cli/exit_codes.h"
#include "integration/package/plan.h"

namespace cli {

namespace {

// 1 MiB: the package is copied in pieces of this size, so it is never held in memory whole.
constexpr std::size_t kChunk = 1u << 20;

// A part's file, bounded, read whole; false with why.
bool ReadPart(platform::FileSystem& fs, const std::string& path, std::uint64_t largest,
              std::vector<std::uint8_t>& bytes, std::string& why) {
  auto file = fs.OpenForReading(path, why);
  if (!file) {
    why = "it cannot be read (" + path + ": " + why + ")";
    return false;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory. The limit is told in
  // KB: 1048576 bytes reads as 1024 KB.
  if (file->Size() > largest) {
    why = "it is larger than " + std::to_string(largest >> 10) + " KB (" + path + ")";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(file->Size()));
  if (!file->ReadAt(0, bytes.data(), bytes.size())) {
    why = "it cannot be read (" + path + ")";
    return false;
  }
  return true;
}

// Parts are named relative to the description's folder, not the current one: "art/a.bmp" in
// C:\Mods\my.txt becomes C:\Mods\art\a.bmp. Slashes are turned first, as the path helpers work on
// backslashes.
std::string Beside(const std::string& description, std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return base::AbsolutePath(relative, base::TextBeforeLastBackslash(description));
}

// Lowest byte first, as PE headers store numbers: 0x01020304 is written as 04 03 02 01. The caller
// must make sure that at + 4 is within the buffer.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The program's image without what a signature added to its header: the
// made program is signed anew, after its parts are in it.
bool ReadImage(platform::FileSystem& fs, std::vector<std::uint8_t>& image,
               std::uint32_t& checksumAt, std::string& why) {
  auto self = fs.OpenForReading(fs.ProgramPath(), why);
  std::optional<base::ProgramImage> extent;
  if (!self || !(extent = base::ReadProgramImage(*self)) || extent->end > (64u << 20)) {
    why = "this program's own file cannot be read as a program (" + fs.ProgramPath() + ")";
    return false;
  }
  // Only the bytes up to the image's end are taken, so whatever follows them in the running file
  // stays out of the new one.
  image.resize(static_cast<std::size_t>(extent->end));
  if (!self->ReadAt(0, image.data(), image.size())) {
    why = "this program's own file cannot be read (" + fs.ProgramPath() + ")";
    return false;
  }
  checksumAt = extent->checksumAt;
  // The PE checksum is calculated with its own field counted as zero. RunMake fills in the real
  // value once everything has been summed.
  Put32(image, checksumAt, 0);
  // The header entry is a pair, the signature table's offset and its size. Both must go, or the
  // header would point at a table that was not copied.
  if (extent->securityAt) {
    Put32(image, extent->securityAt, 0);
    Put32(image, extent->securityAt + 4, 0);
  }
  return true;
}

// An absent part has size 0 and counts as written, without a call on its possibly null data
// pointer.
bool Write(platform::OutputFile& out, const void* data, std::size_t size, std::string& why) {
  return size == 0 || out.Write(data, size, why);
}

}  // namespace

// Mistakes are collected across the description, its parts, the image and the target instead of
// stopping at the first, so the author can mend them in one go.
int RunMake(const CommandLine& line, platform::FileSystem& fs, platform::Dialogs& dialogs,
            platform::Log& log) {
  std::vector<base::DescriptionMistake> mistakes;
  base::ModDescription description;
  std::string text, why;
  log.Write("make \"" + line.out + "\" from \"" + line.make + "\"");
  if (!integration::ReadSmallFile(fs, line.make, text, why)) {
    mistakes.push_back({0, "the description cannot be read (" + line.make + ": " + why + ")"});
  } else {
    mistakes = base::ReadModDescription(text, description);
  }
  std::vector<std::uint8_t> bmp, artwork, icon;
  // A nonzero line means the key was given. If reading fails, the check is skipped and the
  // reader's reason stays in `why`; otherwise the check's own answer replaces it, empty when the
  // artwork is good.
  if (description.artwork.line) {
    std::string path = Beside(line.make, description.artwork.path);
    if (!ReadPart(fs, path, base::kMaxCarriedPart, bmp, why) ||
        !(why = base::CheckArtwork(bmp, artwork)).empty())
      mistakes.push_back(
          {description.artwork.line, "Artwork=" + description.artwork.path + ": " + why});
  }
  if (description.icon.line) {
    std::string path = Beside(line.make, description.icon.path);
    if (!ReadPart(fs, path, base::kMaxIconSize, icon, why) ||
        !(why = base::CheckIcon(icon)).empty())
      mistakes.push_back({description.icon.line, "Icon=" + description.icon.path + ": " + why});
  }
  integration::OpenedPackage package;
  // The package stays open in `package.file` after this check, because the copy below reads from
  // it.
  if (description.embed.line) {
    std::string path = Beside(line.make, description.embed.path);
    std::string refusal = integration::OpenPackage(fs, path, package, log, /*checkCrc=*/true);
    if (!refusal.empty())
      mistakes.push_back({description.embed.line,
                          "Embed=" + description.embed.path + ": " + refusal + " (" + path + ")"});
  }
  std::vector<std::uint8_t> image;
  std::uint32_t checksumAt = 0;
  if (!ReadImage(fs, image, checksumAt, why)) mistakes.push_back({0, why});
  if (fs.FolderExists(line.out)) {
    mistakes.push_back({0, line.out + " is a folder"});
  } else if (fs.FileExists(line.out)) {
    auto existing = fs.OpenForReading(line.out, why);
    // The paths are compared first because the running program may itself be a made one, and would
    // then pass the carried-mod test below.
    if (base::EqualNoCase(line.out, fs.ProgramPath()) || base::EqualNoCase(line.out, line.make))
      mistakes.push_back({0, line.out + " is this program or its description: not replaced"});
    else if (!existing || !base::ReadCarriedMod(*existing))
      mistakes.push_back({0, line.out + " exists and is no program made with /make: not replaced"});
  }
  // Mostly in the order of their lines already.
  base::SortShortList(mistakes, [](const auto& a, const auto& b) { return a.line < b.line; });
  // Also serves a failed write further down, so that ends with kBadCommandLine too.
  auto refuse = [&](const std::vector<base::DescriptionMistake>& all) {
    std::string said = "Nothing was written: " + line.out + " cannot be made from " + line.make;
    for (const auto& mistake : all) {
      log.Write("refused, " + base::MistakeText(mistake));
      said += "\r\n" + base::MistakeText(mistake);
    }
    if (!line.silent) platform::ShowMessage(dialogs, said, platform::BoxKind::Error);
    return kBadCommandLine;
  };
  // The icon Explorer shows for the file: the author's, or (made from a
  // made program) the released one again.
  if (mistakes.empty() && !(why = base::SetProgramIcon(image, icon)).empty())
    mistakes.push_back({0, "this program's own file cannot take the icon: " + why});
  if (!mistakes.empty()) return refuse(mistakes);

  // Written whole beside it, then renamed over: never a half-written program.
  std::string temporary = line.out + ".making";
  if (fs.FileExists(temporary)) fs.RemoveFile(temporary);
  // If this fails, `ok` starts out false, the passes write nothing, and `why` reaches the refusal
  // at the end.
  auto out = fs.CreateNewFile(temporary, why);
  std::uint64_t packageSize = package.file ? package.file->Size() : 0;
  std::vector<std::uint8_t> header = base::CarriedHeader(text, artwork, icon, packageSize);
  // A signature keeps the checksum of the file it signs: the one of these
  // very bytes, as the linker gave the released program its own. The
  // package is read twice, for the sum, then for the copy.
  std::uint64_t total =
      image.size() + header.size() + text.size() + artwork.size() + icon.size() + packageSize;
  const std::uint8_t zeros[8] = {};
  // A signature's table starts on a multiple of eight.
  const auto padding = static_cast<std::size_t>((8 - total % 8) % 8);
  base::PeChecksum sum;
  // The parts are summed in the order they are written below; change one order and the other must
  // follow.
  sum.Add(image.data(), image.size());
  sum.Add(header.data(), header.size());
  sum.Add(text.data(), text.size());
  sum.Add(artwork.data(), artwork.size());
  sum.Add(icon.data(), icon.size());
  std::vector<std::uint8_t> chunk;
  bool ok = out != nullptr;
  // The checksum sits in the image, at the front of the file, so it must be known before the first
  // write. Pass 0 only sums the package; pass 1 closes the sum with the padding, stores it, writes
  // the parts and then copies the package.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      sum.Add(zeros, padding);
      Put32(image, checksumAt, sum.Final());
      ok = ok && Write(*out, image.data(), image.size(), why) &&
           Write(*out, header.data(), header.size(), why) &&
           Write(*out, text.data(), text.size(), why) &&
           Write(*out, artwork.data(), artwork.size(), why) &&
           Write(*out, icon.data(), icon.size(), why);
    }
    for (std::uint64_t at = 0; ok && at < packageSize; at += kChunk) {
      // The last piece may be shorter: 2621440 bytes go as 1048576, 1048576 and 524288.
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, packageSize - at)));
      ok = package.file->ReadAt(at, chunk.data(), chunk.size());
      if (!ok) why = "the package can no longer be read";
      if (pass == 0)
        sum.Add(chunk.data(), chunk.size());
      else
        ok = ok && Write(*out, chunk.data(), chunk.size(), why);
    }
  }
  // The chain stops at the first failure, so `why` keeps that step's reason.
  ok = ok && Write(*out, zeros, padding, why) && out->Flush(why) && out->Finish(why);
  // Lets go of the file before it is renamed or removed, which Windows may refuse while it is
  // open.
  out.reset();
  if (ok && fs.FileExists(line.out) && !fs.RemoveFile(line.out)) {
    ok = false;
    why = "the older program there cannot be replaced";
  }
  if (ok) ok = fs.RenameFile(temporary, line.out, why);
  if (!ok) {
    fs.RemoveFile(temporary);
    return refuse({{0, line.out + " cannot be written: " + why}});
  }
  log.Write("write \"" + line.out + "\": done, " + std::to_string(total) + " bytes" +
            (packageSize ? ", with the package carried inside" : ""));
  return kDone;
}

// The identity is set in the last step, so each early return leaves the built-in one in place.
std::string LoadCarriedMod(platform::FileSystem& fs) {
  std::string why;
  auto self = fs.OpenForReading(fs.ProgramPath(), why);
  if (!self) return std::string();  // nothing to read: the program's own mod
  bool damaged = false;
  std::optional<base::CarriedMod> carried = base::ReadCarriedMod(*self, &damaged);
  // Never the built-in mod in its place: that would change another mod's
  // entries, records and shortcuts.
  if (damaged) return "the mod this program carries is damaged; download the program again";
  if (!carried) return std::string();
  base::ModDescription description;
  std::vector<base::DescriptionMistake> mistakes =
      base::ReadModDescription(carried->description, description);
  if (!mistakes.empty()) return base::MistakeText(mistakes.front());
  base::ModIdentity mod = std::move(description.identity);
  mod.artwork = std::move(carried->artwork);
  mod.icon = std::move(carried->icon);
  // The package is not loaded, only its place in the program's own file is kept.
  mod.embeddedOffset = carried->packageOffset;
  mod.embeddedSize = carried->packageSize;
  base::SetMod(std::move(mod));
  return std::string();
}

}  // namespace cli
