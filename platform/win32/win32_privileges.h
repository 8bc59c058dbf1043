#pragma once
#include "platform/privileges.h"

namespace platform::win32 {

// Over the process's token and the folder's security descriptor (advapi32).
// Where other credentials were given to elevate (an administrator's, over a
// standard player's shoulder), the linked token is that administrator's own
// unelevated one: the player's cannot be known from inside this process.
class Win32Privileges : public platform::Privileges {
 public:
  bool Elevated() override;
  bool PlayerMayChange(const std::string& folder) override;
};

}  // namespace platform::win32
