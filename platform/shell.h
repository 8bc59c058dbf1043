#pragma once
// Shell services: shortcut objects, the desktop folder, opening documents.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ShellLink {
 public:
  virtual ~ShellLink() = default;
  virtual void SetPath(const std::string& path) = 0;
  virtual void SetWorkingDirectory(const std::string& folder) = 0;
  virtual void SetArguments(const std::string& arguments) = 0;
  // False when the file could not be written.
  virtual bool Save(const std::string& file) = 0;
};

// What a shortcut file starts.
struct LinkTarget {
  std::string path;
  std::string arguments;
};

// What the shell answered a request to open or start something.
struct ShellResult {
  enum class Status { Done, NoAssociation, Failed };
  Status status = Status::Done;
  std::string systemText;  // the system's own words for a failure
  bool ok() const { return status == Status::Done; }
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Throws OleError when the link object or one of its interfaces is missing.
  virtual std::unique_ptr<ShellLink> CreateLink() = 0;
  // The target and arguments of an existing shortcut file; empty when the
  // file cannot be read as a shortcut.
  virtual std::optional<LinkTarget> ReadLink(const std::string& file) = 0;
  // The user's desktop folder without trailing backslash; empty when unknown.
  virtual std::string DesktopFolder() = 0;
  // "open" on the file, started in `folder`, owned by the application's window.
  virtual ShellResult OpenDocument(const std::string& file, const std::string& folder) = 0;
  // Starts a program by its full path with the given parameters in `folder`.
  virtual ShellResult Run(const std::string& program, const std::string& parameters,
                          const std::string& folder) = 0;
  // Whether the game runs: it holds a named mutex while it does, which the
  // game's own installer looks for too.
  virtual bool GameIsRunning() = 0;
  // Lets the shell pick up changed file associations.
  virtual void NotifyAssociationsChanged() = 0;
};

}  // namespace platform
