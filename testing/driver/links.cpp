/*
 * Moves shortcut fields to and from .lnk files through the shell's IShellLinkW object, with
 * IPersistFile doing the loading and saving. Kept copies go into an artifacts folder beside a
 * tab-separated list of the values each should hold, for a second reader to compare.
 */
#include "testing/driver/links.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "testing/driver/sandbox.h"

namespace driver {

LinkFields ReadLink(const std::string& file) {
  LinkFields fields;
  platform::win32::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return fields;
  platform::win32::ComPtr<IPersistFile> persist;
  link->QueryInterface(IID_IPersistFile, persist.put_void());
  if (persist.get() && SUCCEEDED(persist->Load(platform::win32::Widen(file).c_str(), STGM_READ))) {
    wchar_t text[MAX_PATH * 2] = L"";
    // SLGP_RAWPATH returns the target as stored, so environment variables in it stay unexpanded.
    // The three getters share one buffer, so each result is copied out before the next call.
    link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    fields.path = platform::win32::Narrow(std::wstring(text));
    link->GetWorkingDirectory(text, MAX_PATH * 2);
    fields.workingDirectory = platform::win32::Narrow(std::wstring(text));
    link->GetArguments(text, MAX_PATH * 2);
    fields.arguments = platform::win32::Narrow(std::wstring(text));
  }
  return fields;
}

void WriteLink(const std::string& file, const LinkFields& fields) {
  platform::win32::ComPtr<IShellLinkW> link;
  platform::win32::ComPtr<IPersistFile> persist;
  // ASSERT_TRUE leaves only this function. The calling test goes on unless it checks for a fatal
  // failure itself.
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, link.put_void())));
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, persist.put_void())));
  link->SetPath(platform::win32::Widen(fields.path).c_str());
  link->SetWorkingDirectory(platform::win32::Widen(fields.workingDirectory).c_str());
  link->SetArguments(platform::win32::Widen(fields.arguments).c_str());
  ASSERT_TRUE(SUCCEEDED(persist->Save(platform::win32::Widen(file).c_str(), TRUE))) << file;
}

void KeepForLnkinfo(const std::string& link, const std::string& name, const LinkFields& expected) {
  const char* folder = std::getenv("OSTVANE_ARTIFACTS");
  // An unset or empty variable means nothing is kept.
  if (!folder || !*folder) return;
  CopyTo(link, std::string(folder) + "\\" + name + ".lnk");
  // WriteTextFile replaces the whole file, so the earlier rows are read first and written back
  // with the new one. A list not there yet reads as empty, and the first call creates it.
  std::string list = ReadTextFile(std::string(folder) + "\\shortcuts.tsv");
  list += name + ".lnk\t" + expected.path + "\t" + expected.workingDirectory + "\t" +
          expected.arguments + "\n";
  WriteTextFile(std::string(folder) + "\\shortcuts.tsv", list);
}

}  // namespace driver
