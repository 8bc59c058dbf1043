/*
 * Shows a modal message box built from an empty dialog template and returns the player's answer.
 * Show prepares the font and the template, disables the thread's other windows and runs the
 * dialog. On WM_INITDIALOG, BoxProc stores the state and has LayOut create, measure and place the
 * controls. Later commands end the dialog with a BoxAnswer, which Show passes back. The request
 * and the font live in Show's BoxState, which must last until the dialog has ended.
 */
#include "ui/win32/message_box.h"
#include "base/texts.h"

#include <algorithm>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "ui/win32/view.h"

namespace ui::win32 {

using platform::BoxAnswer;
using platform::BoxButtons;

namespace {

// Lives on Show's stack for the length of the modal call. The controls use the font without owning
// it, so it must not be freed while the box is up.
struct BoxState {
  const platform::MessageBoxRequest* request;
  platform::win32::UniqueFont font;
};

platform::win32::UniqueFont MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return platform::win32::UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
}

HWND AddControl(HWND box, const wchar_t* cls, const std::wstring& text, DWORD style, int id,
                HFONT font) {
  // Created with no size, since LayOut can place the controls only after it has measured the text.
  // For a child window the menu argument carries the control id.
  HWND control = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                 box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void LayOut(HWND box, BoxState& state) {
  const platform::MessageBoxRequest& request = *state.request;
  int dpi = WindowDpi(GetWindow(box, GW_OWNER));
  HFONT font = state.font.get();

  bool yesNo = request.buttons == platform::BoxButtons::YesNo;
  HWND icon = AddControl(box, L"STATIC", L"", SS_ICON, kBoxIconId, font);
  SendMessageW(icon, STM_SETICON,
               reinterpret_cast<WPARAM>(
                   LoadIconW(nullptr, request.kind == platform::BoxKind::Error  ? IDI_ERROR
                                      : request.kind == platform::BoxKind::Info ? IDI_INFORMATION
                                                                                : IDI_QUESTION)),
               0);
  std::wstring text = platform::win32::Widen(request.text);
  HWND label = AddControl(box, L"STATIC", text, SS_LEFT | SS_NOPREFIX, kBoxTextId, font);
  std::vector<HWND> buttons;
  if (yesNo) {
    DWORD yes = request.defaultNo ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON;
    DWORD no = request.defaultNo ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Creation order is tab order. WS_GROUP on the first button alone puts both in one group, so
    // the arrow keys move between them.
    buttons.push_back(AddControl(
        box, L"BUTTON", platform::win32::Widen(std::string(base::Text(base::TextId::YesButton))),
        yes | WS_TABSTOP | WS_GROUP, IDYES, font));
    buttons.push_back(AddControl(
        box, L"BUTTON", platform::win32::Widen(std::string(base::Text(base::TextId::NoButton))),
        no | WS_TABSTOP, IDNO, font));
  } else {
    buttons.push_back(AddControl(
        box, L"BUTTON", platform::win32::Widen(std::string(base::Text(base::TextId::OkButton))),
        BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, font));
  }

  // Measure the text in the box's font.
  RECT textRect{0, 0, ScaleForDpi(420, dpi), 0};
  {
    platform::win32::ScopedWindowDC dc(box);
    platform::win32::ScopedSelect selected(dc.get(), font);
    // Nothing is drawn here. The call wraps the text at the given width, then sets the bottom to
    // the height needed and narrows the right edge if the text is shorter. A single word wider
    // than the limit widens it instead.
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  }

  const int margin = ScaleForDpi(12, dpi), gap = ScaleForDpi(10, dpi),
            iconSize = GetSystemMetrics(SM_CXICON);
  const int buttonW = ScaleForDpi(75, dpi), buttonH = ScaleForDpi(23, dpi),
            buttonGap = ScaleForDpi(6, dpi);
  int textW = textRect.right, textH = textRect.bottom;
  int buttonsW = static_cast<int>(buttons.size()) * buttonW +
                 (static_cast<int>(buttons.size()) - 1) * buttonGap;
  int contentH = std::max(iconSize, textH);
  // Wide enough for both the text row and the button row. Unscaled, with a 32 pixel icon and text
  // 200 wide, the text row needs 12+32+10+200+12 = 266 and two buttons need 12+156+12 = 180, so
  // the client area is 266 wide and the buttons start at (266-156)/2 = 55.
  int clientW = std::max(margin + iconSize + gap + textW + margin, margin + buttonsW + margin);
  clientW = std::max(clientW, ScaleForDpi(180, dpi));
  int clientH = margin + contentH + margin + buttonH + margin;

  MoveWindow(icon, margin, margin, iconSize, iconSize, FALSE);
  // The text is centred against the icon when it is the shorter of the two: 16 high beside 32 puts
  // it 8 below the margin.
  MoveWindow(label, margin + iconSize + gap, margin + (contentH - textH) / 2, textW, textH, FALSE);
  int x = (clientW - buttonsW) / 2, y = margin + contentH + margin;
  for (HWND button : buttons) {
    MoveWindow(button, x, y, buttonW, buttonH, FALSE);
    x += buttonW + buttonGap;
  }

  // Centred on the screen, whatever the owner.
  RECT frame{0, 0, clientW, clientH};
  // The sizes so far are for the client area; this adds the caption and the frame, which
  // MoveWindow counts in.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  MoveWindow(box, work.left + (work.right - work.left - w) / 2,
             work.top + (work.bottom - work.top - h) / 2, w, h, FALSE);

  // The dialog manager must know the default id as well as the button style, or Enter would not
  // follow the button drawn as default. Focus goes to the same button.
  SendMessageW(box, DM_SETDEFID, !yesNo ? IDOK : request.defaultNo ? IDNO : IDYES, 0);
  SetFocus(request.defaultNo ? buttons.back() : buttons.front());
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before LayOut runs, because making controls and moving the focus can send messages
      // back to this procedure, and the command handling reads the state.
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      LayOut(box, *reinterpret_cast<BoxState*>(lParam));
      return FALSE;  // focus is set
    case WM_COMMAND: {
      bool yesNo = state->request->buttons == platform::BoxButtons::YesNo;
      switch (LOWORD(wParam)) {
        // A Yes/No box has no button with this id, so there it stands for the default answer. In a
        // box with one button it is the button itself.
        case IDOK:  // Enter
          EndDialog(box,
                    static_cast<INT_PTR>(!yesNo                      ? platform::BoxAnswer::Ok
                                         : state->request->defaultNo ? platform::BoxAnswer::No
                                                                     : platform::BoxAnswer::Yes));
          return TRUE;
        case IDYES:
          EndDialog(box, static_cast<INT_PTR>(platform::BoxAnswer::Yes));
          return TRUE;
        case IDNO:
          EndDialog(box, static_cast<INT_PTR>(platform::BoxAnswer::No));
          return TRUE;
        // The dialog manager sends this id for Esc even though no button carries it.
        case IDCANCEL:  // Esc
          EndDialog(
              box, static_cast<INT_PTR>(yesNo ? platform::BoxAnswer::No : platform::BoxAnswer::Ok));
          return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:  // the box's own close command
      // Handled here because the default handling would turn it into IDCANCEL. A Yes/No box could
      // then not tell its close command, answered Closed, from Esc, answered No.
      EndDialog(box, static_cast<INT_PTR>(state->request->buttons == platform::BoxButtons::YesNo
                                              ? platform::BoxAnswer::Closed
                                              : platform::BoxAnswer::Ok));
      return TRUE;
  }
  return FALSE;
}

// An empty dialog template: the controls are made and placed at run time.
std::vector<WORD> EmptyTemplate(const std::wstring& caption) {
  // The header leaves the control count at zero and must be followed directly by menu, class and
  // caption, each ending in a zero word. The header takes 9 words, so a caption of 5 letters gives
  // 9+1+1+5+1 = 17.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
  header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  words.insert(words.end(), caption.begin(), caption.end());
  words.push_back(0);
  return words;
}

// While a box is up, no other window of the program takes input: the
// dialog disables its owner, this the rest (the task-bar window above all,
// whose Close would otherwise start a second action under the box).
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND owner) : owner_(owner) {
    // Must run before the dialog is created, or the dialog would be found among the thread's
    // windows and disabled too.
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
  }
  ~OtherWindowsDisabled() {
    // A window may have been destroyed while the box was up, so each handle is checked before it
    // is enabled again.
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
      if (IsWindow(*it)) EnableWindow(*it, TRUE);
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  // A plain function: the 32-bit build's callbacks must be stdcall.
  static BOOL CALLBACK Disable(HWND window, LPARAM data) {
    auto* self = reinterpret_cast<OtherWindowsDisabled*>(data);
    // Windows that are already disabled are left out of the list. With one box opened over
    // another, the inner one therefore does not enable what the outer one disabled.
    if (window != self->owner_ && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      self->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND owner_;
  std::vector<HWND> disabled_;
};

}  // namespace

platform::BoxAnswer Win32Dialogs::Show(const platform::MessageBoxRequest& request) {
  BoxState state{&request, MessageFont()};
  std::vector<WORD> dialog = EmptyTemplate(platform::win32::Widen(request.caption));
  MessageBeep(request.kind == platform::BoxKind::Error  ? MB_ICONHAND
              : request.kind == platform::BoxKind::Info ? MB_ICONASTERISK
                                                        : MB_ICONQUESTION);
  // A handle whose window is gone would make the dialog fail, so the box is then shown without an
  // owner.
  HWND owner = owner_ && IsWindow(owner_) ? owner_ : nullptr;
  OtherWindowsDisabled others(owner);
  INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<DLGTEMPLATE*>(dialog.data()), owner,
                                           BoxProc, reinterpret_cast<LPARAM>(&state));
  // The dialog call returns 0 or -1 when it fails, and that counts as the box being closed. The
  // values of BoxAnswer must therefore stay above 0 to be told from a failure.
  if (answer <= 0)
    return request.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Closed
                                                          : platform::BoxAnswer::Ok;
  return static_cast<platform::BoxAnswer>(answer);
}

}  // namespace ui::win32
