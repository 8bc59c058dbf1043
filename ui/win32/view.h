#pragma once
// The base of the thin Win32 views that mirror the portable control models.
#include <windows.h>

#include "platform/win32/handles.h"
#include "ui/application.h"
#include "ui/controls/control.h"

namespace ui::win32 {

// How a view's window is made: named fields, pixels already scaled.
struct ViewArgs {
  HWND parent = nullptr;
  RECT bounds{};  // left, top, right, bottom in the parent's client area
  HFONT font = nullptr;
  int id = 0;
  bool visible = true;
};

class View : public ui::ControlView {
 public:
  View(ui::Control& model, ui::Application& app) : model_(model), app_(app) {
    model_.AttachView(this);
  }
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  HWND hwnd() const { return hwnd_; }
  void ModelChanged(ui::Aspect aspect) override;
  // Moves the window and sets its font, as after a change of resolution.
  virtual void Place(const RECT& bounds, HFONT font, int dpi);

  // Notifications a control sends its parent, routed back to its view.
  virtual void OnCommand(WORD /*code*/) {}
  virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }

  static View* FromWindow(HWND window);

 protected:
  void Create(const ViewArgs& args, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);

  ui::Control& model_;
  ui::Application& app_;
  HWND hwnd_ = nullptr;
};

// For container windows: hands a child's notification to its view. Returns
// true with `result` set when a view handled it.
bool RouteToView(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// A length of the 96-dpi layout at another resolution.
inline int ScaleForDpi(int value, int dpi) { return MulDiv(value, dpi, USER_DEFAULT_SCREEN_DPI); }

// The resolution a window is shown at: its monitor's where Windows tells
// (Windows 10 and later), the system's otherwise.
int WindowDpi(HWND window);

// Registers a window class of this program once; returns its name.
const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC proc, int iconResource = 0,
                                   HBRUSH background = nullptr);

// A message-only window of its own class, `owner` in its GWLP_USERDATA: where
// work on other threads posts what the window's thread is to run.
platform::win32::UniqueWindow MessageOnlyWindow(const wchar_t* className, WNDPROC proc,
                                                void* owner);

// White text on black, as the options and labels over the artwork have it.
HBRUSH WhiteOnBlack(HDC dc);

}  // namespace ui::win32
