#pragma once
// The application object's own window: hidden behind the form, it carries the
// task-bar button with the application title and owns the main form.
#include <windows.h>

#include <string>

#include "ui/win32/base_window.h"

namespace app {

class ApplicationWindow : public ui::win32::BaseWindow<ApplicationWindow> {
 public:
  explicit ApplicationWindow(const std::string& title);
  // The form that the task-bar button activates and restores.
  void SetMainForm(HWND form) { mainForm_ = form; }
  void Minimize();

 private:
  friend class ui::win32::BaseWindow<ApplicationWindow>;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND mainForm_ = nullptr;
};

}  // namespace app
