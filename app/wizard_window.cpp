#include "app/wizard_window.h"

#include "app/form_font.h"

#include <algorithm>
#include <functional>

#include "ui/win32/accessible_name.h"
#include "ui/win32/browser_views.h"
#include "ui/win32/simple_views.h"
#include "platform/win32/unicode.h"
#include "resources/resource_ids.h"
#include "wizard/intro_text.h"
#include "wizard/layout.h"

namespace app {

namespace {

constexpr UINT kDestroyAfterClose = WM_APP + 1;

// Win32 tabs through siblings in their z-order, top first: the form's own
// controls (the panel among them) in tab order, then the panel's; tab stops
// first, then the rest with later rows above earlier ones.
std::vector<std::size_t> SiblingOrder() {
  std::vector<std::size_t> rows(wizard::kControlLayout.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  std::stable_sort(rows.begin(), rows.end(), [](std::size_t a, std::size_t b) {
    const auto& la = wizard::kControlLayout[a];
    const auto& lb = wizard::kControlLayout[b];
    if (la.parent != lb.parent) return la.parent == wizard::Parent::Form;
    bool ta = la.tabOrder >= 0, tb = lb.tabOrder >= 0;
    if (ta != tb) return ta;
    if (ta) return la.tabOrder < lb.tabOrder;
    return a > b;
  });
  return rows;
}

// Stands in for a hidden control's view until the control is first shown.
class Placeholder final : public platform::ControlView {
 public:
  Placeholder(platform::Control& model, std::function<void()> onShown)
      : model_(model), onShown_(std::move(onShown)) {
    model_.AttachView(this);
  }
  ~Placeholder() override { model_.DetachView(this); }
  void ModelChanged(platform::Aspect aspect) override {
    if (aspect == platform::Aspect::Visible && model_.Visible()) onShown_();
  }

 private:
  platform::Control& model_;
  std::function<void()> onShown_;
};

}  // namespace

WizardWindow::WizardWindow(wizard::TForm1& form, platform::Application& application,
                           ApplicationWindow& owner)
    : form_(form), application_(application), owner_(owner) {
  dpi_ = win32::WindowDpi(nullptr);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* windowClass =
      win32::RegisterWindowClass(L"TForm1", Proc, IDI_OSTVANE, GetSysColorBrush(COLOR_BTNFACE));

  const wizard::FormLayout& layout = wizard::kFormLayout;
  CreateWindowExW(WS_EX_CONTROLPARENT, windowClass,
                  win32::Widen(std::string(layout.caption)).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, layout.left, layout.top,
                  Scale(layout.width), Scale(layout.height), owner.hwnd(), nullptr, instance, this);
  owner_.SetMainForm(hwnd_);
  // The monitor the form opens on may have its own resolution.
  int dpi = win32::WindowDpi(hwnd_);
  if (dpi != dpi_) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, 0, 0, Scale(layout.width), Scale(layout.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetFont(MakeFont());
  CreateViews();
  form_.OnClosed = [this] { PostMessageW(hwnd_, kDestroyAfterClose, 0, 0); };
}

FormFont WizardWindow::MakeFont() const {
  return MakeFormFont(dpi_, wizard::IntroLines(), wizard::ClosingLines());
}

void WizardWindow::SetFont(FormFont font) {
  font_ = std::move(font.font);
  // The face and size chosen, for whoever checks from outside that the texts
  // fit (a font handle does not cross processes).
  SetPropW(hwnd_, kFontHeightProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(font.height)));
  fontFace_.reset(GlobalAddAtomW(font.face.c_str()));
  SetPropW(hwnd_, kFontFaceProperty,
           reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fontFace_.get())));
}

RECT WizardWindow::Bounds(std::size_t row) const {
  const wizard::ControlLayout& layout = wizard::kControlLayout[row];
  RECT bounds{Scale(layout.left), Scale(layout.top), Scale(layout.left + layout.width),
              Scale(layout.top + layout.height)};
  if (layout.kind == wizard::ControlKind::Panel) {
    // Aligned to the form's left edge: as high as the client area.
    RECT client;
    GetClientRect(hwnd_, &client);
    bounds.bottom = std::max<LONG>(bounds.bottom, client.bottom);
  }
  return bounds;
}

void WizardWindow::ApplyDpi(int dpi, const RECT& frame) {
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls take the new font before the old one is deleted.
  FormFont font = MakeFont();
  for (std::size_t i = 0; i < views_.size(); ++i)
    views_[i]->Place(Bounds(rows_[i]), font.font.get(), dpi_);
  SetFont(std::move(font));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void WizardWindow::CreateViews() {
  // Hidden controls cost start-up time (a drop-down list is a window of its
  // own): they are made when page 2 first shows one.
  for (std::size_t row : SiblingOrder()) {
    platform::Control& control = form_.ControlAt(row);
    if (!control.Visible() && wizard::kControlLayout[row].kind != wizard::ControlKind::Panel) {
      placeholders_.push_back(
          std::make_unique<Placeholder>(control, [this] { CreateDeferredViews(); }));
      deferredRows_.push_back(row);
      continue;
    }
    views_.push_back(MakeView(row));
    rows_.push_back(row);
    if (wizard::kControlLayout[row].kind == wizard::ControlKind::Panel)
      panel_ = views_.back()->hwnd();
  }
}

void WizardWindow::CreateDeferredViews() {
  if (deferredRows_.empty()) return;
  std::vector<std::size_t> rows;
  rows.swap(deferredRows_);
  for (std::size_t row : rows) {
    views_.push_back(MakeView(row));
    rows_.push_back(row);
  }
  // Tab order is z-order: each window goes back to its place among its siblings.
  HWND previous[2] = {HWND_TOP, HWND_TOP};  // on the form, on the panel
  for (std::size_t row : SiblingOrder()) {
    auto at = std::find(rows_.begin(), rows_.end(), row);
    if (at == rows_.end()) continue;
    HWND window = views_[static_cast<std::size_t>(at - rows_.begin())]->hwnd();
    HWND& after = previous[wizard::kControlLayout[row].parent == wizard::Parent::Form ? 0 : 1];
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = window;
  }
}

std::unique_ptr<win32::View> WizardWindow::MakeView(std::size_t row) {
  const wizard::ControlLayout& layout = wizard::kControlLayout[row];
  win32::ViewArgs args;
  args.parent = layout.parent == wizard::Parent::Form ? hwnd_ : panel_;
  args.bounds = Bounds(row);
  args.font = font_.get();
  args.id = wizard::ControlId(row);
  auto& app = application_;
  platform::Control& control = form_.ControlAt(row);
  // The row's kind says what its control is.
  switch (layout.kind) {
    case wizard::ControlKind::Panel:
      return std::make_unique<win32::PanelView>(control, app, args);
    case wizard::ControlKind::Image:
      return std::make_unique<win32::ImageView>(control, app, args, IDB_ARTWORK);
    case wizard::ControlKind::Label:
      return std::make_unique<win32::LabelView>(control, app, args);
    case wizard::ControlKind::Memo:
      return std::make_unique<win32::MemoView>(static_cast<platform::Memo&>(control), app, args);
    case wizard::ControlKind::CheckBox:
      return std::make_unique<win32::CheckBoxView>(static_cast<platform::CheckBox&>(control), app,
                                                   args);
    case wizard::ControlKind::Button:
      return std::make_unique<win32::ButtonView>(static_cast<platform::Button&>(control), app, args,
                                                 &control == &form_.bnNext);
    case wizard::ControlKind::DriveBox: {
      auto view = std::make_unique<win32::DriveComboView>(
          static_cast<platform::DriveComboBox&>(control), app, args);
      // Named after the label above it: its own text is the drive chosen.
      win32::GiveAccessibleName(view->hwnd(), form_.Label1.Caption());
      return view;
    }
    case wizard::ControlKind::ProgressBar:
      return std::make_unique<win32::ProgressView>(static_cast<platform::ProgressBar&>(control),
                                                   app, args);
    case wizard::ControlKind::FolderList:
      return std::make_unique<win32::FolderListView>(
          static_cast<platform::DirectoryListBox&>(control), app, args,
          wizard::kFolderListItemHeight, form_.Label1.Caption());
  }
  return nullptr;
}

void WizardWindow::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (first) SetFocus(first);
}

LRESULT WizardWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (win32::RouteToView(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CLOSE:
      // A request that arrives while a box is up (posted from outside) waits
      // for nobody: the box is modal to the whole program.
      if (IsWindowEnabled(hwnd_)) application_.Dispatch([this] { form_.Close(); });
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
      RemovePropW(hwnd_, kFontHeightProperty);
      RemovePropW(hwnd_, kFontFaceProperty);
      break;
    case DM_GETDEFID:
      return MAKELRESULT(wizard::ControlId(wizard::LayoutRow("bnNext")), DC_HASDEFID);
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_DPICHANGED:
      ApplyDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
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
    if (focus && IsChild(hwnd_, focus)) focus_ = focus;
    return;
  }
  HWND target = focus_ && IsWindow(focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_)
                    ? focus_
                    : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (target) SetFocus(target);
}

}  // namespace app
