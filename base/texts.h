#pragma once
// Every text the player sees, in each language: one compact table per
// language (the texts in TextId order, each ended by a NUL). The log does
// not use these: it stays in English for whoever reads it for support.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/language.h"

namespace base {

enum class TextId : unsigned char {
  None,  // an empty caption
  AppTitle,
  FormCaption,
  LocateLabel,
  DesktopBox,
  StartMenuBox,
  SaveGamesBox,
  QuitButton,
  NextButton,
  Intro,    // lines separated by '\n'
  Closing,  // lines separated by '\n'
  ErrorCaption,
  ConfirmCaption,
  YesButton,
  NoButton,
  OkButton,
  QuitQuestion,
  NoOptions,
  NoShortcut,
  WrongDirectory,
  CopyFromRegistry,  // where a copy of the game was found: the game's registry entry
  PackageMissing,
  NoProgramForPackage,
  PackageNotOpened,  // %1 the package, %2 the system's reason
  Checking,
  InstallingInto,
  Installed,  // %1 the game's folder
  StopQuestion,
  GameRunning,
  InstallFailed,       // %1 the package, %2 the game's folder, %3 why
  InstallFailedRerun,  // the same, when the next run has to finish putting it back
  InstallStopped,
  PackageUnusable,    // %1 the package, %2 why
  PackageUnreadable,  // %1 the package
  PackageOutside,     // %1 the package
  PackageDamaged,     // %1 the package
  CutOffRemoving,     // %1 the product, %2 the game's folder
  CutOffInstalling,   // %1 the product, %2 the game's folder
  SomePackage,
  JournalUnreadable,  // %1 the game's folder, %2 the journal, %3 why
  NotPutRight,        // %1 what happened, %2 why
  Completed,          // %1 what happened
  Undone,             // %1 what happened
  UnknownError,
  CommandLineNotUnderstood,  // %1 why
  Switches,
  NotASwitch,       // %1 the argument
  GivenTwice,       // %1 the switch
  TakesNoValue,     // %1 the switch
  NeedsValue,       // %1 the switch
  NotAPath,         // %1 the switch and its value
  UnknownTask,      // %1 the switch and its value
  UnknownSwitch,    // %1 the argument
  UnknownLanguage,  // %1 the switch and its value
  DirNeedsSilent,
  TasksNotWithRemove,
  LogNotWritable,  // %1 the file
  RemovalQuestion,
  NothingFound,
  NothingRemoved,
  RemovedHeading,
  KeptChangedHeading,
  KeptNotOursHeading,
  CouldNotRemoveHeading,
  InfoCaption,
  CleanupAlone,
  OlderVersionQuestion,       // %1 the package's version, %2 the mod, %3 the game's version, %4 the
                              // folder
  RemovalOfRecordedQuestion,  // %1 the mod, %2 its version, %3 the game's folder
  NotListed,                  // %1 what failed and why
  LeftOver,                   // %1 the file and why
  WaitingForOther,            // lines separated by '\n'
  OtherCopyBusy,              // %1 the game's folder
  PutBackSetAside,            // %1 the file
  KeptOtherGameHeading,
  FolderGone,  // %1 the game's folder
  EntryKept,
  NeedsAdministrator,  // %1 the game's folder
  ElevationDeclined,   // %1 the game's folder, %2 the system's words
  ElevatedPartFailed,  // %1 the game's folder, %2 the exit code
  FolderVersion,  // %1 the folder, %2 the game's version
  GameTooOld,     // %1 the mod, %2 the product it requires, %3 the version, %4 the game's folder,
                  // %5 the game's version
  StoreLinesNotAdded,  // %1 the mod, %2 the VirtualStore folder, %3 why
  MakeAlone,
  // Reasons, last: the log gives them in English, a box in the player's
  // language (see Translated).
  ReasonOf,             // %1 a file or a part, %2 why
  UndoingFailed,        // %1 what failed, %2 why undoing it failed too
  RerunToPutBack,       // %1 what failed
  NothingRemovedFrom,   // %1 what failed
  ChangedSinceInstall,  // %1 the file
  NoPackageToCompare,   // %1 the game's folder, %2 the product
  ManifestUnreadable,
  NoUsableProduct,
  FileOutside,       // %1 the line
  FileNamedAsOurs,   // %1 the file
  FileNotHeld,       // %1 the file
  FileCompressed,    // %1 the file
  FolderOutside,     // %1 the line
  IniChangeRefused,  // %1 the line
  NoFilesToInstall,
  GameAsItself,
  OverwritesRecord,  // %1 the file
  EditsRecord,       // %1 the file
  CopiedAndEdited,   // %1 the file
  TooLargeForIni,
  CannotBeRead,
  CallsItselfTheGame,
  CallsItselfSection,  // %1 the product
  BigEndian,
  HalfCharacter,
  NoPlaceInCodePage,
  NotWellFormed,
  CannotBeRenamed,
  CannotBeRemoved,
  CannotBeWritten,
  NamedTwice,
  JournalStillThere,
  KeptAside,  // %1 the file's place
  JournalNotWritten,
  FolderNotMade,
  StoppedByPlayer,
  PackageNoLongerRead,
  CrcWrong,
  NotWhole,
  NotOurJournal,
  LineNotUnderstood,
  NoOperation,
  NotInPackage,
  TemporaryNotReplaced,
  DamagedNotRemoved,
  NotComeOutWhole,
  DamagedNoPackage,
  FileInUse,
  CannotBeCopied,
  OutsideTheGame,
  ThroughALink,        // %1 the link
  RecordNamesAnother,  // %1 the folder the record names
  NoProgramsFolder,
  CreateFolder,  // %1 the folder
  CopyTo,        // %1 the file
  WriteFile,     // %1 the file
  WriteKey,      // %1 the key below HKCU
  EntryNotRemoved,
  InstalledNotWritten,  // %1 why
  NotReachable,
  DesktopShortcutPart,
  StartMenuShortcutPart,
  SavedGamesPart,  // %1 the registry root
  DefaultValue,    // %1 the key: its unnamed value, as the Registry Editor names it
  // The errors of files, the registry and the shell link object.
  FileNotFound,
  InvalidFilename,
  TooManyOpenFiles,
  FileAccessDenied,
  ReadBeyondEnd,
  DiskFull,
  IoErrorCode,      // %1 the code
  InvalidDataType,  // %1 the value's name
  FailedToSetData,  // %1 the value's name
  CannotOpenKey,    // %1 the key, %2 the system's words
  CannotReadValue,  // %1 the value's name, %2 the system's words
  InterfaceNotSupported,
  OleErrorCode,  // %1 the code, 8 hex digits
  Count
};
inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);
inline constexpr TextId kFirstReason = TextId::ReasonOf;

// The language the texts are in; English until set, once, at start.
void SetLanguage(Language language);
Language CurrentLanguage();

// A text in the current language, or in the one given.
std::string_view Text(TextId id);
std::string_view Text(TextId id, Language language);
// The text with %1, %2, %3 replaced by `args`.
std::string Format(TextId id, std::initializer_list<std::string_view> args);
std::string Format(std::string_view text, std::initializer_list<std::string_view> args);
// A reason in English, for the log (and for Translated to find again).
std::string English(TextId id, std::initializer_list<std::string_view> args = {});
// A text in which reasons were given in English (whole, or within one
// another, e.g. "<file>: it cannot be written"), with each reason said in
// the current language; what is no reason of this program's (a path, the
// system's own words) stays as it is.
std::string Translated(std::string_view english);
// A text of several lines, split at '\n'.
std::vector<std::string> Lines(TextId id);

// A language's table, whole: `count` texts, each ended by a NUL.
struct TextTable {
  const char* texts;
  std::size_t bytes;
};
TextTable TableOf(Language language);

}  // namespace base
