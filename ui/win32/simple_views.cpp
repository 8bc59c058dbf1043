/*
 * Connects the simple controls of a form, from labels and buttons to memos and pictures, to their
 * models. Each constructor creates the window and brings it to the model's present state. Changes
 * then arrive through ModelChanged, while clicks go back to the model through the application's
 * Dispatch. Labels and check boxes size themselves to their text, so they measure again when the
 * caption, the font or the place changes. Panels and images have window procedures of their own
 * that paint them.
 */
#include "ui/win32/simple_views.h"

#include "base/mod_identity.h"
#include "platform/win32/late_bound.h"
#include "ui/win32/glyph_fallback.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/unicode.h"

namespace ui::win32 {

namespace {

std::wstring JoinLines(const std::vector<std::string>& lines) {
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An edit control breaks lines at this pair and not at a lone line feed. No break follows the
    // last line.
    if (i) text += L"\r\n";
    text += platform::win32::Widen(lines[i]);
  }
  return text;
}

}  // namespace

LabelView::LabelView(ui::Label& model, ui::Application& app, const ViewArgs& args)
    : View(model, app), minimumWidth_(args.bounds.right - args.bounds.left) {
  Create(args, L"STATIC", SS_OWNERDRAW);
  FitText();
}

void LabelView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Caption) FitText();
}

void LabelView::Place(const RECT& bounds, HFONT font, int dpi) {
  minimumWidth_ = bounds.right - bounds.left;
  // The base goes first, because FitText measures in the font the window holds and then corrects
  // the width.
  View::Place(bounds, font, dpi);
  FitText();
}

namespace {

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// A path too long for `room` keeps its drive and its last folders, with
// "..." between; other text keeps its start.
std::wstring Shortened(HDC dc, const std::wstring& text, int room) {
  if (TextWidth(dc, text) <= room) return text;
  std::size_t slash = text.find(L'\\');
  std::size_t cut = slash == std::wstring::npos ? 0 : slash + 1;
  std::wstring head = text.substr(0, cut) + L"...";
  std::wstring tail = text.substr(cut);
  // Whole folders go first. "C:\Games\Old\Saves" starts as "C:\..." plus "Games\Old\Saves", then
  // becomes "C:\...\Old\Saves" and "C:\...\Saves". Once no further backslash is left, single
  // characters are dropped from the front. The search starts at 1 to pass the backslash the tail
  // begins with. If even the head is too wide, it is returned alone.
  while (!tail.empty() && TextWidth(dc, head + tail) > room) {
    std::size_t next = tail.find(L'\\', 1);
    tail.erase(0, next == std::wstring::npos ? 1 : next);
  }
  return head + tail;
}

}  // namespace

namespace {

// Makes the window `width` wide, but never past its parent's edge.
void SetWidthWithinParent(HWND window, LONG width) {
  RECT r, parent;
  GetWindowRect(window, &r);
  // The rectangle is converted as two points, from screen to parent coordinates, so that its left
  // edge can be set against the parent's width.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  GetClientRect(GetParent(window), &parent);
  // In a parent 400 wide, a window starting at 60 gets at most 340. The zero position is ignored
  // because of SWP_NOMOVE.
  SetWindowPos(window, nullptr, 0, 0, std::min<LONG>(width, parent.right - r.left),
               r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void LabelView::FitText() {
  std::wstring text = platform::win32::Widen(model_.Caption());
  if (text.empty()) return;
  // As wide as its text.
  LONG width;
  {
    platform::win32::ScopedWindowDC dc(hwnd_);
    // Measured in the font OnDrawItem will draw with, which may be a fallback face with other
    // widths than the form's.
    platform::win32::ScopedSelect font(dc.get(), TextFont(dc.get()));
    width = TextWidth(dc.get(), text);
  }
  SetWidthWithinParent(hwnd_, width > 0 ? width : minimumWidth_);
  // A new caption of the same width does not change the size, so the repaint has to be asked for.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LabelView::~LabelView() {
  // The property holds the number of an atom that drawnFaceAtom_ releases after this body, so it
  // is removed first.
  if (hwnd_) RemovePropW(hwnd_, kDrawnFaceProperty);
}

HFONT LabelView::TextFont(HDC dc) {
  return SharedGlyphFallback().FontFor(
      dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)),
      platform::win32::Widen(model_.Caption()));
}

bool LabelView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  // Drawn here so that the window keeps its whole text for screen readers
  // while a long path is shown shortened.
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, PageBackground(hwnd_, dc));
  HFONT textFont = TextFont(dc);
  platform::win32::ScopedSelect font(dc, textFont);
  std::wstring face = FaceOf(dc, textFont);
  // Drawing happens often and the face seldom changes, so the atom and the property are renewed
  // just when it does.
  if (face != drawnFace_) {
    drawnFace_ = face;
    drawnFaceAtom_.reset(GlobalAddAtomW(face.c_str()));
    SetPropW(hwnd_, kDrawnFaceProperty,
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>(drawnFaceAtom_.get())));
  }
  std::wstring text = Shortened(dc, platform::win32::Widen(model_.Caption()), r.right - r.left);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
  return true;
}

ButtonView::ButtonView(ui::Button& model, ui::Application& app, const ViewArgs& args,
                       bool isDefault)
    : View(model, app), button_(model) {
  Create(args, L"BUTTON", WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
  // The model may have its shield set before the view exists, and no change would be announced for
  // that.
  if (button_.Shield()) ModelChanged(ui::Aspect::Shield);
}

void ButtonView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  // Drawn by the buttons of common controls 6, which the manifest asks for.
  if (aspect == ui::Aspect::Shield && hwnd_)
    SendMessageW(hwnd_, BCM_SETSHIELD, 0, button_.Shield() ? TRUE : FALSE);
}

void ButtonView::OnCommand(WORD code) {
  if (code == BN_CLICKED) app_.Dispatch([this] { button_.Click(); });
}

CheckBoxView::CheckBoxView(ui::CheckBox& model, ui::Application& app, const ViewArgs& args)
    : View(model, app), box_(model), layoutWidth_(args.bounds.right - args.bounds.left) {
  Create(args, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
  // Themed check boxes draw their text in the theme's colour; the classic look
  // keeps it white on black over the artwork.
  platform::win32::late::SetWindowTheme(hwnd_, L"", L"");
  SendMessageW(hwnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  FitText(WindowDpi(hwnd_));
}

void CheckBoxView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Checked)
    SendMessageW(hwnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  if (aspect == ui::Aspect::Caption) FitText(WindowDpi(hwnd_));
}

void CheckBoxView::Place(const RECT& bounds, HFONT font, int dpi) {
  layoutWidth_ = bounds.right - bounds.left;
  View::Place(bounds, font, dpi);
  FitText(dpi);
}

void CheckBoxView::FitText(int dpi) {
  LONG needed;
  {
    platform::win32::ScopedWindowDC dc(hwnd_);
    platform::win32::ScopedSelect font(
        dc.get(), reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    // The box and the gap after it come before the text.
    needed = TextWidth(dc.get(), platform::win32::Widen(model_.Caption())) +
             ScaleForDpi(13 + 4, dpi) + 1;
  }
  SetWidthWithinParent(hwnd_, std::max<LONG>(layoutWidth_, needed));
}

void CheckBoxView::OnCommand(WORD code) {
  // The automatic check box has already switched itself when the click is reported, so its state
  // is read and not toggled. Setting the check from ModelChanged reports no click, so the two do
  // not call each other in a loop.
  if (code == BN_CLICKED)
    app_.Dispatch(
        [this] { box_.SetChecked(SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED); });
}

MemoView::MemoView(ui::Memo& model, ui::Application& app, const ViewArgs& args)
    : View(model, app), memo_(model) {
  Create(args, L"EDIT", WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE);
  SetText();
}

void MemoView::SetText() {
  SetWindowTextW(hwnd_, JoinLines(memo_.Lines()).c_str());
  ShowScrollBarIfNeeded();
}

void MemoView::ShowScrollBarIfNeeded() {
  // Only when the lines truly cannot all be shown: a bar also takes width.
  ShowScrollBar(hwnd_, SB_VERT, FALSE);
  LRESULT lines = SendMessageW(hwnd_, EM_GETLINECOUNT, 0, 0);
  if (lines < 2) return;
  LRESULT last = SendMessageW(hwnd_, EM_LINEINDEX, lines - 1, 0);
  LRESULT first = SendMessageW(hwnd_, EM_POSFROMCHAR, 0, 0);
  LRESULT next = SendMessageW(hwnd_, EM_POSFROMCHAR, SendMessageW(hwnd_, EM_LINEINDEX, 1, 0), 0);
  // Positions are signed 16-bit values: a line scrolled off the top has a negative one.
  int lineHeight = static_cast<short>(HIWORD(next)) - static_cast<short>(HIWORD(first));
  int bottom =
      static_cast<short>(HIWORD(SendMessageW(hwnd_, EM_POSFROMCHAR, last, 0))) + lineHeight;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (lineHeight > 0 && bottom > client.bottom) ShowScrollBar(hwnd_, SB_VERT, TRUE);
}

ProgressView::ProgressView(ui::ProgressBar& model, ui::Application& app, const ViewArgs& args)
    : View(model, app), bar_(model) {
  Create(args, PROGRESS_CLASSW, 0);
  // The model's position is passed on unscaled, so it counts as a percentage.
  SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
  SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
}

void ProgressView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Position)
    SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
}

void MemoView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Lines) SetText();
}

void MemoView::Place(const RECT& bounds, HFONT font, int dpi) {
  View::Place(bounds, font, dpi);
  // A new width or font wraps the lines differently, so the need for a bar is decided again.
  ShowScrollBarIfNeeded();
}

HBRUSH MemoView::OnCtlColor(HDC dc) {
  // Read-only, yet drawn as a normal text box.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  // The system owns this brush, so nobody has to free it.
  return GetSysColorBrush(COLOR_WINDOW);
}

namespace {

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Views get the first look at a message; what they answer does not reach the handling below.
  if (RouteToView(message, wParam, lParam, result)) return result;
  // No frame and no scroll bar, so nothing outside the client area: the
  // default handling would only take a device context to draw nothing.
  if (message == WM_NCPAINT) return 0;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // The window may have no view attached at this moment. BeginPaint and EndPaint still run,
    // since without them the area would stay invalid and WM_PAINT would keep coming.
    if (auto* view = static_cast<ImageView*>(View::FromWindow(window))) view->Paint(dc);
    EndPaint(window, &paint);
    return 0;
  }
  // Reported as erased, so the background is not filled before the picture and does not flicker.
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_NCPAINT) return 0;  // no frame either, as the panel
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

PanelView::PanelView(ui::Panel& model, ui::Application& app, const ViewArgs& args)
    : View(model, app) {
  // WS_CLIPCHILDREN keeps the panel's fill from painting over its controls, and
  // WS_EX_CONTROLPARENT lets the Tab key reach them.
  Create(args, RegisterWindowClass(L"OstvanePanel", PanelProc), WS_CLIPCHILDREN,
         WS_EX_CONTROLPARENT);
}

ImageView::ImageView(ui::Image& model, ui::Application& app, const ViewArgs& args,
                     int bitmapResource)
    : View(model, app), picture_(bitmapResource) {
  Create(args, RegisterWindowClass(L"OstvaneImage", ImageProc), 0);
  // Needs the window from Create and a picture that could be decoded. Without artwork of the
  // program's own, backdrop_ stays null.
  if (!base::Mod().artwork.empty() && !picture_.empty())
    backdrop_ = std::make_unique<Backdrop>(hwnd_, picture_);
}

void ImageView::Paint(HDC dc) {
  if (picture_.empty()) return;
  // The window is as wide as the picture at 96 dpi; it scales with the resolution.
  RECT client;
  GetClientRect(hwnd_, &client);
  // The height follows from the width, not from the client area, to keep the proportions: a 200 by
  // 400 picture in a window 300 wide is drawn 600 high. The empty check above also keeps the
  // divisor from being zero.
  picture_.Paint(dc, 0, 0, client.right, MulDiv(picture_.height(), client.right, picture_.width()));
}

}  // namespace ui::win32
