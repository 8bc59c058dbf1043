#pragma once
// Shell services: shortcut objects, the desktop folder, opening documents.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a shortcut file starts.
struct Shortcut {
  std::string target;
  std::string workingFolder;  // the target's folder, with its trailing backslash
  std::string arguments;
};

// What the shell answered a request to open, start or save something.
struct ShellResult {
  enum class Status { Done, NoAssociation, Failed };
  Status status = Status::Done;
  std::string systemText;  // the system's own words for a failure
  bool ok() const { return status == Status::Done; }
};

class ShellLink {
 public:
  virtual ~ShellLink() = default;
  // Gives the link every field of `shortcut`, then writes it to `file`.
  // Failed, with the system's words, at the first step the link refuses;
  // then no file was written.
  virtual ShellResult Save(const std::string& file, const Shortcut& shortcut) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Throws OleError when the link object or one of its interfaces is missing.
  virtual std::unique_ptr<ShellLink> CreateLink() = 0;
  // What an existing shortcut file starts, its target as stored; empty when
  // the file cannot be read as a shortcut.
  virtual std::optional<Shortcut> ReadLink(const std::string& file) = 0;
  // The user's desktop folder without trailing backslash; empty when unknown.
  virtual std::string DesktopFolder() = 0;
  // The user's own application data on this machine (%LOCALAPPDATA%), without
  // trailing backslash; empty when unknown.
  virtual std::string LocalAppDataFolder() = 0;
  // The folders whose writes Windows virtualizes for an old program (Program
  // Files in both views, the Windows folder, ProgramData), without trailing
  // backslash; those the system does not name are left out.
  virtual std::vector<std::string> VirtualizedFolders() = 0;
  // "open" on the file, started in `folder`, owned by the application's window.
  virtual ShellResult OpenDocument(const std::string& file, const std::string& folder) = 0;
  // Starts a program by its full path with the given parameters in `folder`.
  virtual ShellResult Run(const std::string& program, const std::string& parameters,
                          const std::string& folder) = 0;
  // The programs folder only administrators may write (%ProgramFiles%, as this
  // program's build sees it), without trailing backslash; empty when unknown.
  virtual std::string ProgramFilesFolder() = 0;
  // Starts a program elevated (the system asks the player's consent) and
  // waits for it to end; its exit code in `exitCode`. Failed, with the
  // system's words, when it could not be started or the player declined.
  virtual ShellResult RunElevatedAndWait(const std::string& program, const std::string& parameters,
                                         const std::string& folder, int& exitCode) = 0;
  // Tells the window numbered `window` (another process's, which started
  // this one elevated) how far the work is, in per cent; nothing when that
  // window is gone.
  virtual void PostProgress(const std::string& window, int percent) = 0;
  // Whether the game runs: it holds a named mutex while it does, which the
  // game's own installer looks for too.
  virtual bool GameIsRunning() = 0;
  // Lets the shell pick up changed file associations.
  virtual void NotifyAssociationsChanged() = 0;
};

}  // namespace platform
