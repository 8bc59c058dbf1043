#pragma once
// The wizard form on screen: its window, built from the layout table, with a
// view over each of TForm1's controls.
#include <windows.h>

#include <array>
#include <memory>

#include "app/application_window.h"
#include "app/form_font.h"
#include "platform/win32/handles.h"
#include "ui/win32/base_window.h"
#include "ui/win32/view.h"
#include "ui/win32/view_set.h"
#include "wizard/form.h"
#include "wizard/layout.h"

namespace app {

class WizardWindow : public ui::win32::BaseWindow<WizardWindow>, private ui::win32::ViewMaker {
 public:
  WizardWindow(wizard::TForm1& form, ui::Application& application, ApplicationWindow& owner);
  void Show();

 private:
  friend class ui::win32::BaseWindow<WizardWindow>;
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  void OnDpiChanged(int dpi, const RECT& frame);

  void CreateViews();
  std::unique_ptr<ui::win32::View> MakeView(std::size_t row) override;
  RECT Bounds(std::size_t row) const override;
  // How the view of a layout row's control is made, as of now.
  ui::win32::ViewArgs Args(std::size_t row) const;
  // The control of each layout row, with the maker of its type.
  struct Slot {
    ui::Control* control = nullptr;
    std::unique_ptr<ui::win32::View> (*make)(WizardWindow&, ui::Control&,
                                             const ui::win32::ViewArgs&) = nullptr;
  };
  template <class Model>
  static std::unique_ptr<ui::win32::View> MakeAs(WizardWindow& window, ui::Control& control,
                                                 const ui::win32::ViewArgs& args) {
    // `Model` is the type the control was handed over as: the cast is exact.
    return window.MakeView(static_cast<Model&>(control), args);
  }
  // One maker for each type of control.
  std::unique_ptr<ui::win32::View> MakeView(ui::Panel& panel, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::Image& image, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::Label& label, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::Memo& memo, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::CheckBox& box, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::Button& button, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::DriveComboBox& box,
                                            const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::DirectoryListBox& list,
                                            const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::ProgressBar& bar, const ui::win32::ViewArgs& args);
  std::unique_ptr<ui::win32::View> MakeView(ui::ComboBox& box, const ui::win32::ViewArgs& args);

  FormFont MakeFont() const;
  void SetFont(FormFont font);
  int Scale(int value) const { return ui::win32::ScaleForDpi(value, dpi_); }

  wizard::TForm1& form_;
  ui::Application& application_;
  ApplicationWindow& owner_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  platform::win32::UniqueFont font_;
  FontProperties fontProperties_;
  std::array<Slot, wizard::kControlLayout.size()> slots_;
  ui::win32::ViewSet views_{*this};
  HWND focus_ = nullptr;
};

}  // namespace app
