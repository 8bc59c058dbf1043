/*
 * Puts the wizard form on screen as a Win32 window and keeps its controls matched to the model in
 * form_. The constructor fixes the dpi, then the font, then fills slots_ with a maker per layout
 * row and hands the rows to views_, which calls back into MakeView and Bounds. Handle offers each
 * message to the views first and passes user requests to the form through application_. Closing
 * runs in a loop: the form is asked, its OnClosed posts a message back, and that message destroys
 * the window and ends the message loop. The dpi_ and font_ members feed the geometry and the
 * views, so they must be current before views are made or placed.
 */
#include "app/wizard_window.h"

#include "app/form_font.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/short_sort.h"
#include "base/texts.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_shell.h"
#include "resources/resource_ids.h"
#include "ui/win32/accessible_name.h"
#include "ui/win32/browser_views.h"
#include "ui/win32/simple_views.h"
#include "wizard/intro_text.h"
#include "wizard/layout.h"

namespace app {

namespace {

// Posted rather than sent, so the window is destroyed from the message loop, after the form's own
// closing call has returned.
constexpr UINT kDestroyAfterClose = WM_APP + 1;

// Win32 tabs through siblings in their z-order, top first: the form's own
// controls (the panel among them) in tab order, then the panel's; tab stops
// first, then the rest with later rows above earlier ones.
std::vector<std::size_t> SiblingOrder() {
  std::vector<std::size_t> rows(wizard::kControlLayout.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  // Rows 0 to 3 of one parent with tab orders 2, -1, 0, -1 come out as 2, 0, 3, 1: tab stops by
  // tab order, then the others from the highest row down.
  base::SortShortList(rows, [](std::size_t a, std::size_t b) {
    const auto& la = wizard::kControlLayout[a];
    const auto& lb = wizard::kControlLayout[b];
    // Form rows first also puts the panel ahead of its children, whose Args look up the panel's
    // window as their parent.
    if (la.parent != lb.parent) return la.parent == wizard::Parent::Form;
    bool ta = la.tabOrder >= 0, tb = lb.tabOrder >= 0;
    if (ta != tb) return ta;
    if (ta) return la.tabOrder < lb.tabOrder;
    return a > b;
  });
  return rows;
}

}  // namespace

WizardWindow::WizardWindow(wizard::TForm1& form, ui::Application& application,
                           ApplicationWindow& owner)
    : form_(form), application_(application), owner_(owner) {
  dpi_ = ui::win32::WindowDpi(nullptr);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* windowClass =
      ui::win32::RegisterWindowClass(L"TForm1", Proc, IDI_OSTVANE, GetSysColorBrush(COLOR_BTNFACE));

  const wizard::FormLayout& layout = wizard::kFormLayout;
  CreateWindowExW(WS_EX_CONTROLPARENT, windowClass,
                  platform::win32::Widen(std::string(base::Text(layout.caption))).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, layout.left, layout.top,
                  Scale(layout.width), Scale(layout.height), owner.hwnd(), nullptr, instance, this);
  owner_.SetMainForm(hwnd_);
  // The monitor the form opens on may have its own resolution.
  int dpi = ui::win32::WindowDpi(hwnd_);
  // The size was scaled with a dpi read before the window existed. It is scaled again here, ahead
  // of the font and the views, so that both are made for the final value.
  if (dpi != dpi_) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, 0, 0, Scale(layout.width), Scale(layout.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Needs the window, which carries the published font properties, and must precede CreateViews,
  // since Args hands font_ to the views.
  SetFont(MakeFont());
  CreateViews();
  // These callbacks capture this, so the form must not raise them once this object is gone.
  form_.OnClosed = [this] { PostMessageW(hwnd_, kDestroyAfterClose, 0, 0); };
  // The handle as decimal text: 0x1A2B becomes "6699".
  form_.WindowNumber = std::to_string(reinterpret_cast<std::uintptr_t>(hwnd_));
  form_.OnLayoutChanged = [this] { views_.Place(font_.get(), dpi_); };
}

FormFont WizardWindow::MakeFont() const {
  return MakeFormFont(dpi_, wizard::IntroLines(), wizard::ClosingLines());
}

// Publish reads the height and face, then just the handle is kept. The assignment deletes the
// previous font, so no control may still be using it.
void WizardWindow::SetFont(FormFont font) {
  fontProperties_.Publish(hwnd_, font);
  font_ = std::move(font.font);
}

RECT WizardWindow::Bounds(std::size_t row) const {
  const wizard::ControlLayout& layout = wizard::kControlLayout[row];
  // The far edges are scaled as sums, so that adjoining controls keep a common edge. At 120 dpi,
  // left 10 and width 10 give a right edge of 25, where two separately rounded 12.5s would give 24
  // or 26.
  RECT bounds{Scale(layout.left), Scale(layout.top), Scale(layout.left + layout.width),
              Scale(layout.top + layout.height)};
  if (layout.kind == wizard::ControlKind::Panel) {
    // Aligned to the form's left edge: as high as the client area.
    RECT client;
    GetClientRect(hwnd_, &client);
    bounds.bottom = std::max<LONG>(bounds.bottom, client.bottom);
  }
  // The list gives up its lower strip while ComboBox1 shows. The result depends on the model's
  // state, so a change of visibility needs a new Place, which OnLayoutChanged does.
  if (layout.kind == wizard::ControlKind::FolderList && form_.ComboBox1.Visible())
    bounds.bottom -= Scale(wizard::kFolderListRoomForCopies);
  return bounds;
}

void WizardWindow::OnDpiChanged(int dpi, const RECT& frame) {
  // Set first, because MakeFont and Bounds read it. The window is resized before Place as well,
  // since the panel's height comes from the client area.
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls take the new font before the old one is deleted.
  FormFont font = MakeFont();
  views_.Place(font.font.get(), dpi_);
  SetFont(std::move(font));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void WizardWindow::CreateViews() {
  form_.ForEachControl([this](auto& control, std::string_view name) {
    using Model = std::remove_reference_t<decltype(control)>;
    // MakeAs<Model> records the control's static type here, so a view can be made later from the
    // row number alone, without a type switch.
    slots_.at(wizard::LayoutRow(name)) = {&control, &MakeAs<Model>};
  });
  for (std::size_t row : SiblingOrder()) {
    // The panel is every page's: never hidden, and the parent of the rest.
    bool deferrable = wizard::kControlLayout[row].kind != wizard::ControlKind::Panel;
    views_.Add(row, *slots_[row].control, deferrable);
  }
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(std::size_t row) {
  return slots_[row].make(*this, *slots_[row].control, Args(row));
}

ui::win32::ViewArgs WizardWindow::Args(std::size_t row) const {
  ui::win32::ViewArgs args;
  bool onForm = wizard::kControlLayout[row].parent == wizard::Parent::Form;
  args.parent = onForm ? hwnd_ : views_.Window(wizard::LayoutRow("Panel1"));
  args.bounds = Bounds(row);
  args.font = font_.get();
  args.id = wizard::ControlId(row);
  return args;
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::Panel& panel,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::PanelView>(panel, application_, args);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::Image& image,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::ImageView>(image, application_, args, IDB_ARTWORK);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::Label& label,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::LabelView>(label, application_, args);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::Memo& memo,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::MemoView>(memo, application_, args);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::CheckBox& box,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::CheckBoxView>(box, application_, args);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::Button& button,
                                                        const ui::win32::ViewArgs& args) {
  // The last argument is true for bnNext, the same button that DM_GETDEFID reports as the default.
  return std::make_unique<ui::win32::ButtonView>(button, application_, args,
                                                 &button == &form_.bnNext);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::DriveComboBox& box,
                                                        const ui::win32::ViewArgs& args) {
  auto view = std::make_unique<ui::win32::DriveComboView>(box, application_, args);
  // Named after the label above it: its own text is the drive chosen.
  ui::win32::GiveAccessibleName(view->hwnd(), form_.Label1.Caption());
  return view;
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::DirectoryListBox& list,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::FolderListView>(
      list, application_, args, wizard::kFolderListItemHeight, form_.Label1.Caption());
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::ProgressBar& bar,
                                                        const ui::win32::ViewArgs& args) {
  return std::make_unique<ui::win32::ProgressView>(bar, application_, args);
}

std::unique_ptr<ui::win32::View> WizardWindow::MakeView(ui::ComboBox& box,
                                                        const ui::win32::ViewArgs& args) {
  auto view = std::make_unique<ui::win32::ChoiceComboView>(box, application_, args);
  // Named after the label above the list, as the drive box is.
  ui::win32::GiveAccessibleName(view->hwnd(), form_.Label1.Caption());
  return view;
}

void WizardWindow::Show() {
  // Shown with its erasing left to the first paint: the form and every
  // control then take one device context each, not a second one to erase
  // before they paint (about 6 ms of start-up under Wine).
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_DEFERERASE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  // With no starting control this finds the first usable tab stop in the sibling order that
  // SiblingOrder set up.
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (first) SetFocus(first);
}

LRESULT WizardWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ui::win32::RouteToView(message, wParam, lParam, result)) return result;
  // The message number comes from a function call, so it is compared here instead of being a case
  // label.
  if (message == platform::win32::ProgressMessage()) {
    int percent = static_cast<int>(wParam);
    application_.Dispatch([this, percent] { form_.ElevatedProgress(percent); });
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      // A request that arrives while a box is up (posted from outside) waits
      // for nobody: the box is modal to the whole program.
      if (IsWindowEnabled(hwnd_)) application_.Dispatch([this] { form_.Close(); });
      // Returning without DefWindowProcW matters: the default handling would destroy the window at
      // once, before the form could decide.
      return 0;
    case WM_QUERYENDSESSION:
      return application_.DispatchQuery([this] { return form_.QueryEndSession(); }, true);
    case kDestroyAfterClose:
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      fontProperties_.Remove(hwnd_);
      // Breaks instead of returning, so that the default handling still runs for the window's last
      // message.
      break;
    case DM_GETDEFID:
      // IsDialogMessageW in the message loop asks this to learn which button Enter presses.
      return MAKELRESULT(wizard::ControlId(wizard::LayoutRow("bnNext")), DC_HASDEFID);
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so 0xF022 must still count as
      // SC_MINIMIZE, 0xF020. The owner then hides the form and minimizes its own window, which
      // holds the task-bar button.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        owner_.Minimize();
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void WizardWindow::OnActivate(WPARAM wParam) {
  // Keep the focus where it was across message boxes and task switches.
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Focus outside the form leaves the earlier remembered control in place.
    if (focus && IsChild(hwnd_, focus)) focus_ = focus;
    return;
  }
  // The remembered control may have been destroyed, hidden or disabled since, for example by a
  // page change. The first tab stop then takes the focus.
  HWND target = focus_ && IsWindow(focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_)
                    ? focus_
                    : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (target) SetFocus(target);
}

}  // namespace app
