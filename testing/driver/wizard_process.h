#pragma once
// Drives a running InstallOstvane.exe from outside, as a player would: finds
// its windows, reads what they show, clicks and presses keys.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/handles.h"

namespace driver {

struct Box {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // captions, left to right
};

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// Real key presses through the system's input queue, to `target` made the
// foreground window first.
void PressKeysIn(HWND target, std::initializer_list<WORD> keys);
// Presses a key in a message box until it closes, as a person presses again
// when a key press got lost; after three tries the test fails and the box is
// closed so that nothing hangs.
void DismissBoxWithKey(HWND box, WORD key);

class WizardProcess {
 public:
  // Copies the wizard into `programFolder` and starts it with `workingFolder`
  // as its working folder (the program's folder when empty).
  explicit WizardProcess(const std::string& programFolder, const std::string& workingFolder = "",
                         const std::string& arguments = "");
  ~WizardProcess();
  WizardProcess(const WizardProcess&) = delete;
  WizardProcess& operator=(const WizardProcess&) = delete;

  HWND Form();
  // The task-bar window that owns the form.
  HWND Owner();
  HWND Control(std::string_view name);
  bool Visible(std::string_view name);
  bool Enabled(std::string_view name);
  bool Checked(std::string_view name);
  std::string Text(std::string_view name);
  // Left, top, width, height in the parent's client area.
  RECT Bounds(std::string_view name);

  void Click(std::string_view name);
  void SetChecked(std::string_view name, bool checked);
  void Next() { Click("bnNext"); }
  // Waits for a page: the named control shown (or hidden), then for the
  // handler that shows it to return (a page shows its controls one by one).
  bool WaitVisible(std::string_view name, bool visible = true);

  // Folder list and drive box, by their entries' texts.
  std::vector<std::string> FolderEntries();
  int FolderEntry(const std::string& text);  // -1 when absent
  int SelectedFolderEntry();
  void SelectFolderEntry(int index);  // a single click
  void OpenFolderEntry(int index);    // a double click
  void SelectDrive(char letter);

  // The message box the wizard shows, when one appears within the time.
  std::optional<Box> WaitForBox(DWORD timeoutMs = 10000);
  void PressBoxButton(const Box& box, int id);
  bool NoBoxWithin(DWORD ms);

  // Real key presses through the system's input queue, to the focused window.
  void PressKeys(std::initializer_list<WORD> keys, HWND foreground = nullptr);

  void CloseWindow();  // the window's own close command
  bool WaitForExit(DWORD timeoutMs = 15000);
  // Ends the process at once, as the task manager does: nothing of it runs on.
  void Kill();
  bool Running();
  DWORD ExitCode();  // STILL_ACTIVE while it runs
  DWORD ProcessId() const { return processId_; }

 private:
  platform::win32::UniqueKernelHandle process_;
  DWORD processId_ = 0;
  HWND form_ = nullptr;
};

// A run of the wizard with a command line, to its end.
struct CommandRun {
  DWORD exitCode = STILL_ACTIVE;
  bool windowShown = false;  // any visible top-level window of the process
  bool ended = false;
};
// Copies the wizard into `programFolder` and runs it with `arguments`, ending
// it after `timeoutMs`, watching all the while for any window it shows.
CommandRun RunWizard(const std::string& programFolder, const std::string& arguments,
                     DWORD timeoutMs = 30000);

// What a screen reader says for a control (CHILDID_SELF, 0) or one of its
// entries (1 for the first), through the accessibility interface.
std::string AccessibleName(HWND control, long child = 0);

// Finds the visible top-level windows of a process with a window class.
std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* windowClass);
std::string WindowText(HWND window);

}  // namespace driver
