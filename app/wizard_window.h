#pragma once
// The wizard form on screen: its window, built from the layout table, with a
// view over each of TForm1's controls.
#include <windows.h>

#include <memory>
#include <vector>

#include "app/application_window.h"
#include "app/form_font.h"
#include "ui/win32/base_window.h"
#include "platform/win32/handles.h"
#include "ui/win32/view.h"
#include "wizard/form.h"

namespace app {

// The form's property that holds its font's pixel height.
inline constexpr const wchar_t* kFontHeightProperty = L"OstvaneFontHeight";
// The form's property that holds a global atom naming its font's face.
inline constexpr const wchar_t* kFontFaceProperty = L"OstvaneFontFace";

class WizardWindow : public win32::BaseWindow<WizardWindow> {
 public:
  WizardWindow(wizard::TForm1& form, platform::Application& application, ApplicationWindow& owner);
  void Show();

 private:
  friend class win32::BaseWindow<WizardWindow>;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  void CreateViews();
  std::unique_ptr<win32::View> MakeView(std::size_t row);
  // The controls page 1 does not show come to life when one is first shown.
  void CreateDeferredViews();
  RECT Bounds(std::size_t row) const;
  FormFont MakeFont() const;
  void SetFont(FormFont font);
  // A new resolution: font, sizes and places from the 96-dpi layout again.
  void ApplyDpi(int dpi, const RECT& frame);
  int Scale(int value) const { return win32::ScaleForDpi(value, dpi_); }

  wizard::TForm1& form_;
  platform::Application& application_;
  ApplicationWindow& owner_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  win32::UniqueFont font_;
  win32::UniqueGlobalAtom fontFace_;
  std::vector<std::unique_ptr<win32::View>> views_;
  std::vector<std::size_t> rows_;  // the layout row of each view
  HWND panel_ = nullptr;
  std::vector<std::unique_ptr<platform::ControlView>> placeholders_;
  std::vector<std::size_t> deferredRows_;
  HWND focus_ = nullptr;
};

}  // namespace app
