#include "platform/win32/win32_privileges.h"

#include <windows.h>

#include <vector>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace platform::win32 {

namespace {

[[noreturn]] void ThrowLastError() { throw platform::IoError(GetLastError()); }

UniqueKernelHandle ProcessToken() {
  UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, token.put()))
    ThrowLastError();
  return token;
}

// One fixed-size piece of what a token says of itself.
template <typename Info>
Info Query(HANDLE token, TOKEN_INFORMATION_CLASS what) {
  Info info{};
  DWORD size = 0;
  if (!GetTokenInformation(token, what, &info, sizeof info, &size)) ThrowLastError();
  return info;
}

// The player's token as AccessCheck takes it: an impersonation token.
UniqueKernelHandle PlayerToken() {
  UniqueKernelHandle token = ProcessToken();
  if (Query<TOKEN_ELEVATION_TYPE>(token.get(), TokenElevationType) == TokenElevationTypeFull) {
    token.reset(Query<TOKEN_LINKED_TOKEN>(token.get(), TokenLinkedToken).LinkedToken);
    // A process without the TCB privilege gets it as an identification-level
    // impersonation token already.
    if (Query<TOKEN_TYPE>(token.get(), TokenType) == TokenImpersonation) return token;
  }
  UniqueKernelHandle impersonation;
  if (!DuplicateToken(token.get(), SecurityIdentification, impersonation.put())) ThrowLastError();
  return impersonation;
}

// The folder's owner, group, access list and integrity label, self-relative.
std::vector<BYTE> FolderSecurity(const std::wstring& folder) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw platform::IoError(ERROR_DIRECTORY);
  const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                     DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
  std::vector<BYTE> security;
  DWORD needed = 0;
  // The descriptor may grow between the two calls; a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    if (GetFileSecurityW(folder.c_str(), parts, security.data(),
                         static_cast<DWORD>(security.size()), &needed))
      return security;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) ThrowLastError();
    security.resize(needed);
  }
  throw platform::IoError(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace

bool Win32Privileges::Elevated() {
  return Query<TOKEN_ELEVATION>(ProcessToken().get(), TokenElevation).TokenIsElevated != 0;
}

bool Win32Privileges::PlayerMayChange(const std::string& folder) {
  std::vector<BYTE> security = FolderSecurity(Widen(folder));
  UniqueKernelHandle player = PlayerToken();
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                          FILE_ALL_ACCESS};
  // Creating files and folders there, and deleting or renaming its entries.
  DWORD wanted = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD;
  MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  if (!AccessCheck(security.data(), player.get(), wanted, &mapping, &privileges, &privilegesSize,
                   &granted, &allowed))
    ThrowLastError();
  return allowed != FALSE;
}

}  // namespace platform::win32
