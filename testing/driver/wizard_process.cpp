/*
 * Starts a copy of the wizard and drives it from the test's own process through window handles,
 * messages and real input. Window lookups begin with the process id: Form finds and caches the
 * main window, Control finds a child of it by layout name, and the reading and clicking methods
 * build on Control. Clicks are posted and return before the wizard has handled them, so a test
 * follows them with one of the waits, which mostly poll through WaitUntil. Message boxes are
 * separate top-level windows and are found by window class.
 */
#include "testing/driver/wizard_process.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include "platform/win32/unicode.h"
#include "testing/driver/sandbox.h"
#include "ui/win32/message_box.h"
#include "wizard/layout.h"

namespace driver {

using platform::win32::Narrow;
using platform::win32::Widen;

// Polls every 20 ms and checks once more after the last sleep, so a timeout of 0 still tests the
// condition once. Only the sleeps are counted: with 100 ms the condition runs at 0, 20, 40, 60 and
// 80 and a final time at 100, and a slow condition makes the whole wait longer.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    if (condition()) return true;
    Sleep(20);
  }
  return condition();
}

// Sends WM_GETTEXT itself because GetWindowText does not fetch the text of a control in another
// process. The buffer holds 4095 characters and the terminator; when the window hangs or is gone,
// length stays 0 and the result is empty.
std::string WindowText(HWND window) {
  wchar_t text[4096] = L"";
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, &length);
  return Narrow(std::wstring(text, length));
}

namespace {

struct WindowSearch {
  DWORD processId;
  const wchar_t* windowClass;  // any class when null
  std::vector<HWND> found;
};

// A named function, not a lambda: the 32-bit build needs the stdcall convention.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Returning TRUE keeps the enumeration going, here past windows of other processes and hidden
  // ones.
  if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  if (!s->windowClass || wcscmp(name, s->windowClass) == 0) s->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* windowClass) {
  WindowSearch search{processId, windowClass, {}};
  // EnumWindows makes all its callbacks before it returns, so the search can live on this stack
  // frame.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

WizardProcess::WizardProcess(const std::string& programFolder, const std::string& workingFolder,
                             const std::string& arguments) {
  std::string exe = programFolder + "\\InstallOstvane.exe";
  CopyTo(WizardExe(), exe);
  // The quotes keep a path with spaces together as the program's name. CreateProcessW may write
  // into the command line, so it gets the string's own mutable buffer.
  std::wstring command = L"\"" + Widen(exe) + L"\"";
  if (!arguments.empty()) command += L" " + Widen(arguments);
  std::wstring folder = Widen(workingFolder.empty() ? programFolder : workingFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &info)) {
    // After a failed start process_ stays empty and processId_ stays 0; the test is marked as
    // failed, but the constructor returns normally.
    ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
    return;
  }
  CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
  // A run with switches may show no window at all; its watchers poll instead.
  if (arguments.empty()) WaitForInputIdle(info.hProcess, 10000);
}

// Samples the process about every 20 ms for its end and for visible windows. On a timeout ended
// stays false and exitCode keeps STILL_ACTIVE, and the destructor of the local wizard then
// terminates the process. The unsigned tick subtraction stays right when the counter wraps.
CommandRun RunWizard(const std::string& programFolder, const std::string& arguments,
                     DWORD timeoutMs) {
  CommandRun run;
  WizardProcess wizard(programFolder, "", arguments);
  DWORD start = GetTickCount();
  while (!(run.ended = !wizard.Running()) && GetTickCount() - start < timeoutMs) {
    run.windowShown |= !TopLevelWindows(wizard.ProcessId(), nullptr).empty();
    Sleep(20);
  }
  if (run.ended) run.exitCode = wizard.ExitCode();
  return run;
}

DWORD WizardProcess::ExitCode() {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

// TerminateProcess only starts the ending, hence the wait. The process handle stays open, so
// ExitCode can still be asked afterwards and gives 9 unless the wizard had already ended by
// itself.
void WizardProcess::Kill() {
  TerminateProcess(process_.get(), 9);
  WaitForSingleObject(process_.get(), 10000);
}

// Ends a wizard that a test left running. The wait gives Windows time to release the process's
// files, among them the copied program, which cannot be deleted while it runs.
WizardProcess::~WizardProcess() {
  if (process_ && Running()) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

// Keeps the handle for as long as it names a window and otherwise looks again for up to ten
// seconds. Only a visible form counts, and the result is null when none appears.
HWND WizardProcess::Form() {
  if (form_ && IsWindow(form_)) return form_;
  WaitUntil([&] {
    auto forms = TopLevelWindows(processId_, L"TForm1");
    form_ = forms.empty() ? nullptr : forms.front();
    return form_ != nullptr;
  });
  return form_;
}

HWND WizardProcess::Owner() { return GetWindow(Form(), GW_OWNER); }

// The control id comes from the name's row in the layout table. GetDlgItem sees direct children
// only, so a control that is not on the form itself is looked for once more inside Panel1. The
// result is null when neither holds it.
HWND WizardProcess::Control(std::string_view name) {
  std::size_t row = wizard::LayoutRow(name);
  HWND form = Form();
  HWND control = GetDlgItem(form, wizard::ControlId(row));
  if (!control) {
    HWND panel = GetDlgItem(form, wizard::ControlId(wizard::LayoutRow("Panel1")));
    control = GetDlgItem(panel, wizard::ControlId(row));
  }
  return control;
}

bool WizardProcess::Visible(std::string_view name) { return IsWindowVisible(Control(name)); }
bool WizardProcess::Enabled(std::string_view name) { return IsWindowEnabled(Control(name)); }

// A send that fails or times out leaves state at 0, which reads as unchecked.
bool WizardProcess::Checked(std::string_view name) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(Control(name), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED;
}

std::string WizardProcess::Text(std::string_view name) { return WindowText(Control(name)); }

// A RECT is two POINTs in a row, so both corners are mapped in one call. With the parent's client
// area at (100, 50), a control spanning (110, 70) to (190, 95) gives {10, 20, 80, 25}: right and
// bottom carry the width and height.
RECT WizardProcess::Bounds(std::string_view name) {
  HWND control = Control(name);
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Posted, not sent: a handler that opens a message box would hold a sent click until that box
// closed, and the test could never answer it.
void WizardProcess::Click(std::string_view name) { PostMessageW(Control(name), BM_CLICK, 0, 0); }

// A click toggles the box, so it is made only when the state differs. The click is posted, so the
// new state has to be waited for.
void WizardProcess::SetChecked(std::string_view name, bool checked) {
  if (Checked(name) != checked) {
    Click(name);
    WaitUntil([&] { return Checked(name) == checked; });
  }
}

bool WizardProcess::WaitVisible(std::string_view name, bool visible) {
  if (!WaitUntil([&] { return Visible(name) == visible; })) return false;
  // The wizard's one thread takes a sent message only between handlers (or
  // in a box's loop, which is also a page at rest).
  DWORD_PTR ignored;
  SendMessageTimeoutW(Form(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
  return true;
}

std::string AccessibleName(HWND control, long child) {
  // Declared before the interface pointer and so destroyed after it: the pointer is released while
  // the apartment object still exists.
  platform::win32::ComApartment com;
  platform::win32::ComPtr<IAccessible> accessible;
  if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, IID_IAccessible,
                                        accessible.put_void())))
    return "<no accessible object>";
  VARIANT which;
  VariantInit(&which);
  which.vt = VT_I4;
  which.lVal = child;
  BSTR name = nullptr;
  std::string result = "<no name>";
  // The call can succeed and still give no name, so the pointer is checked as well.
  if (SUCCEEDED(accessible->get_accName(which, &name)) && name) {
    result = Narrow(std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
  }
  return result;
}

// Read as a screen reader reads them: the list keeps no strings of its own.
std::vector<std::string> WizardProcess::FolderEntries() {
  HWND list = Control("DirectoryListBox1");
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  std::vector<std::string> entries;
  // Accessible children count from 1 while list entries count from 0, so entry 0 is child 1.
  for (LRESULT i = 0; i < count; ++i)
    entries.push_back(AccessibleName(list, static_cast<long>(i + 1)));
  return entries;
}

int WizardProcess::FolderEntry(const std::string& text) {
  auto entries = FolderEntries();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

int WizardProcess::SelectedFolderEntry() {
  return static_cast<int>(SendMessageW(Control("DirectoryListBox1"), LB_GETCURSEL, 0, 0));
}

// Clicks with the mouse messages a player's click would cause, because LB_SETCURSEL does not
// notify the list's parent. The entry is scrolled into view before its rectangle is read; one from
// 32 to 48 is clicked at height 40.
void WizardProcess::SelectFolderEntry(int index) {
  HWND list = Control("DirectoryListBox1");
  RECT item;
  SendMessageW(list, LB_SETTOPINDEX, index, 0);
  SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM(item.left + 30, (item.top + item.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  WaitUntil([&] { return SelectedFolderEntry() == index; });
}

// Selects first, which also scrolls the entry into view, then posts the second half of a double
// click. It does not wait for the folder to open; the caller has to.
void WizardProcess::OpenFolderEntry(int index) {
  SelectFolderEntry(index);
  HWND list = Control("DirectoryListBox1");
  RECT item;
  SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM(item.left + 30, (item.top + item.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

void WizardProcess::SelectDrive(char letter) {
  HWND box = Control("DriveComboBox1");
  wchar_t text[] = {static_cast<wchar_t>(tolower(letter)), L':', 0};
  // Starting at -1 searches the whole box from its first entry, and the comparison ignores case.
  LRESULT index = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text));
  SendMessageW(box, CB_SETCURSEL, index, 0);
  // As the box tells its parent when the player picks an entry.
  PostMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
}

// A box counts as ready once its text control exists, so that its text can be read. Buttons are
// gathered in the fixed order OK, Yes, No, skipping those the box lacks.
std::optional<Box> WizardProcess::WaitForBox(DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto boxes = TopLevelWindows(processId_, L"#32770");
        found = boxes.empty() ? nullptr : boxes.front();
        return found && GetDlgItem(found, ui::win32::kBoxTextId);
      },
      timeoutMs);
  if (!found) return std::nullopt;
  Box box;
  box.hwnd = found;
  box.caption = WindowText(found);
  box.text = WindowText(GetDlgItem(found, ui::win32::kBoxTextId));
  for (int id : {IDOK, IDYES, IDNO})
    if (HWND button = GetDlgItem(found, id)) box.buttons.push_back(WindowText(button));
  return box;
}

void WizardProcess::PressBoxButton(const Box& box, int id) {
  PostMessageW(GetDlgItem(box.hwnd, id), BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box.hwnd); });
}

// A true result takes the full time, since only the end of the wait shows that no box came.
bool WizardProcess::NoBoxWithin(DWORD ms) { return !WaitForBox(ms).has_value(); }

void WizardProcess::PressKeys(std::initializer_list<WORD> keys, HWND foreground) {
  PressKeysIn(foreground ? foreground : Form(), keys);
}

// SendInput delivers to whatever window is in front, so the target is brought there first, with up
// to three seconds to arrive. Each key goes down and up before the next one, so the list is a
// sequence and not a chord.
void PressKeysIn(HWND target, std::initializer_list<WORD> keys) {
  if (GetForegroundWindow() != target) {
    SetForegroundWindow(target);
    WaitUntil([&] { return GetForegroundWindow() == target; }, 3000);
  }
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(down);
    inputs.push_back(up);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void DismissBoxWithKey(HWND box, WORD key) {
  // The box is checked before each try, so that no further key goes to the window behind it once
  // it has closed.
  for (int attempt = 0; attempt < 3 && IsWindow(box); ++attempt) {
    PressKeysIn(box, {key});
    WaitUntil([&] { return !IsWindow(box); }, 3000);
  }
  if (IsWindow(box)) {
    ADD_FAILURE() << "the box ignored key " << key;
    PostMessageW(box, WM_CLOSE, 0, 0);
  }
}

void WizardProcess::CloseWindow() { PostMessageW(Form(), WM_SYSCOMMAND, SC_CLOSE, 0); }

bool WizardProcess::WaitForExit(DWORD timeoutMs) {
  return WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

// Any result but a timeout counts as not running, including the failed wait on an empty handle.
bool WizardProcess::Running() { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

}  // namespace driver
