#include "app/application_window.h"

#include "platform/win32/unicode.h"
#include "ui/win32/view.h"
#include "resources/resource_ids.h"

namespace app {

ApplicationWindow::ApplicationWindow(const std::string& title) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* windowClass =
      ui::win32::RegisterWindowClass(L"OstvaneApplication", Proc, IDI_OSTVANE);
  int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  CreateWindowExW(0, windowClass, platform::win32::Widen(title).c_str(),
                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                  nullptr, nullptr, instance, this);
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void ApplicationWindow::Minimize() {
  if (mainForm_) ShowWindow(mainForm_, SW_HIDE);
  ShowWindow(hwnd_, SW_MINIMIZE);
}

LRESULT ApplicationWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = hwnd_;
  HWND form = mainForm_;
  switch (message) {
    case WM_ACTIVATE:
      // The task-bar button stands for the form: activating it activates the form.
      if (LOWORD(wParam) != WA_INACTIVE && form && IsWindowEnabled(form) && !IsIconic(window)) {
        ShowWindow(form, SW_SHOW);
        SetActiveWindow(form);
      }
      return 0;
    case WM_CLOSE:
      // The task-bar button's Close, or a polite end from outside: the same
      // request as the form's own close command. While a box is up the form
      // is disabled and the request starts nothing.
      if (form && IsWindowEnabled(form)) PostMessageW(form, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (form && IsWindowEnabled(form)) PostMessageW(form, WM_CLOSE, 0, 0);
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_RESTORE && form) {
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        ShowWindow(form, SW_SHOW);
        SetForegroundWindow(form);
        return result;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace app
