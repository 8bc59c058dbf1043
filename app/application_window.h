#pragma once
// The application object's own window: hidden behind the form, it carries the
// task-bar button with the application title and owns the main form.
#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace app {

class ApplicationWindow {
 public:
  explicit ApplicationWindow(const std::string& title);
  HWND hwnd() const { return window_.get(); }
  // The form that the task-bar button activates and restores.
  void SetMainForm(HWND form) { mainForm_ = form; }
  void Minimize();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  win32::UniqueWindow window_;
  HWND mainForm_ = nullptr;
};

}  // namespace app
