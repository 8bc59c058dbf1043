#pragma once
// What this process's rights are, and what the player's own are: the wizard
// asks for elevation only where a game's folder needs it.
#include <string>

namespace platform {

class Privileges {
 public:
  virtual ~Privileges() = default;
  // Whether this process runs with an administrator's full token (elevated).
  // Throws IoError when the process's own token cannot be read.
  virtual bool Elevated() = 0;
  // Whether the player's own standard token may create files and folders in
  // `folder` and delete or rename its entries (FILE_ADD_FILE,
  // FILE_ADD_SUBDIRECTORY and FILE_DELETE_CHILD on the folder). The player's
  // token is this process's unless it runs elevated by consent, when it is the
  // linked unelevated one; an administrator without UAC (no linked token) is
  // answered for as is. Told from the folder's owner, access list and
  // integrity label by AccessCheck, never by writing there. Not counted: rights
  // the entries inside give one by one (DELETE on each, as "Modify" grants),
  // and what a share or a read-only medium refuses on top of that security.
  // Throws IoError with the system's code when that cannot be told: a folder
  // that is missing (or is a file), security that cannot be read.
  virtual bool PlayerMayChange(const std::string& folder) = 0;
};

}  // namespace platform
