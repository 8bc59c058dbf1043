#pragma once
// The wizard form on screen: its window, built from the layout table, with a
// view over each of TForm1's controls.
#include <windows.h>

#include <memory>

#include "app/application_window.h"
#include "app/form_font.h"
#include "platform/win32/handles.h"
#include "ui/win32/base_window.h"
#include "ui/win32/view.h"
#include "ui/win32/view_set.h"
#include "wizard/form.h"

namespace app {

class WizardWindow : public win32::BaseWindow<WizardWindow> {
 public:
  WizardWindow(wizard::TForm1& form, platform::Application& application, ApplicationWindow& owner);
  void Show();

 private:
  friend class win32::BaseWindow<WizardWindow>;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  void OnDpiChanged(int dpi, const RECT& frame);

  void CreateViews();
  // How the view of a layout row's control is made, as of now.
  win32::ViewArgs Args(std::size_t row) const;
  // One maker for each type of control.
  std::unique_ptr<win32::View> MakeView(platform::Panel& panel, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::Image& image, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::Label& label, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::Memo& memo, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::CheckBox& box, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::Button& button, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::DriveComboBox& box, const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::DirectoryListBox& list,
                                        const win32::ViewArgs& args);
  std::unique_ptr<win32::View> MakeView(platform::ProgressBar& bar, const win32::ViewArgs& args);

  RECT Bounds(std::size_t row) const;
  FormFont MakeFont() const;
  void SetFont(FormFont font);
  int Scale(int value) const { return win32::ScaleForDpi(value, dpi_); }

  wizard::TForm1& form_;
  platform::Application& application_;
  ApplicationWindow& owner_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  win32::UniqueFont font_;
  FontProperties fontProperties_;
  win32::ViewSet views_;
  HWND focus_ = nullptr;
};

}  // namespace app
