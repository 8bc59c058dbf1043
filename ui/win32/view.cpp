/*
 * Ties each control model to a Win32 child window, in both directions. Model changes arrive
 * through ModelChanged and become window calls, while notifications that a parent window receives
 * go through RouteToView, which finds the view by a property that Create puts on the window. A
 * view attaches to its model on construction, gets its window in Create and undoes both links in
 * its destructor. The rest serves windows in general: resolution lookup, class registration with
 * shared icons, and message-only windows that carry a pointer to their owner.
 */
#include "ui/win32/view.h"

#include "base/mod_identity.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace ui::win32 {

namespace {
// Marks the windows that have a view; other windows (a combo box's own
// list, say) pass their notifications on untouched.
constexpr const wchar_t* kViewProperty = L"OstvaneView";
}  // namespace

// Reads caption, visibility and enabled state from the model at this moment, so changes that
// ModelChanged dropped while there was no window are not lost. The window starts visible only if
// both the arguments and the model say so.
void View::Create(const ViewArgs& args, const wchar_t* windowClass, DWORD style, DWORD exStyle) {
  const RECT& r = args.bounds;
  hwnd_ = CreateWindowExW(
      exStyle, windowClass, platform::win32::Widen(model_.Caption()).c_str(),
      WS_CHILD | WS_CLIPSIBLINGS | (args.visible && model_.Visible() ? WS_VISIBLE : 0) | style,
      r.left, r.top, r.right - r.left, r.bottom - r.top, args.parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)), GetModuleHandleW(nullptr), nullptr);
  // Notifications sent while CreateWindowExW is still running find no property yet, so they are
  // not routed to this view.
  SetPropW(hwnd_, kViewProperty, this);
  if (args.font) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(args.font), FALSE);
  if (!model_.Enabled()) EnableWindow(hwnd_, FALSE);
}

void View::ModelChanged(ui::Aspect aspect) {
  if (!hwnd_) return;
  switch (aspect) {
    case ui::Aspect::Visible:
      // SW_SHOWNA shows the window without activating it.
      ShowWindow(hwnd_, model_.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case ui::Aspect::Enabled:
      EnableWindow(hwnd_, model_.Enabled());
      break;
    case ui::Aspect::Caption:
      SetWindowTextW(hwnd_, platform::win32::Widen(model_.Caption()).c_str());
      break;
    default:
      break;
  }
}

void View::Place(const RECT& bounds, HFONT font, int /*dpi*/) {
  // The z-order stays as it is because it also sets the tab order among siblings.
  SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up at run time, once: older Windows versions lack this export, and linking to it
  // directly would keep the program from starting there.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  platform::win32::ScopedWindowDC screen(nullptr);
  return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

// The cast is unchecked, so nothing but a View pointer may be stored under this property name.
View* View::FromWindow(HWND window) {
  return window ? static_cast<View*>(GetPropW(window, kViewProperty)) : nullptr;
}

// When it returns false, `result` is untouched and the caller goes on with its own handling.
bool RouteToView(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // Menu and accelerator commands carry no window in lParam; FromWindow then gives null and
      // they pass through.
      if (View* view = View::FromWindow(reinterpret_cast<HWND>(lParam))) {
        view->OnCommand(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (View* view = View::FromWindow(reinterpret_cast<HWND>(lParam))) {
        // A null brush, the base class's answer, means the view has no colours of its own.
        if (HBRUSH brush = view->OnCtlColor(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      View* view = View::FromWindow(item->hwndItem);
      if (view && view->OnDrawItem(*item)) {
        result = TRUE;
        return true;
      }
      return false;
    }
  }
  return false;
}

namespace {
// A made program's own icon, from its .ico file (checked when it was made):
// the image nearest `size` pixels, made once and kept while the window
// classes that show it live, which is the whole run. Null for the built-in mod.
HICON ModIcon(int size) {
  const std::vector<std::uint8_t>& ico = base::Mod().icon;
  if (ico.size() < 6) return nullptr;
  static HICON made[2];
  HICON& icon = made[size <= 16 ? 0 : 1];
  if (icon) return icon;
  std::size_t count = ico[4] | ico[5] << 8, best = 0;
  int bestGap = 1 << 20;
  for (std::size_t i = 0; i < count && 6 + i * 16 + 16 <= ico.size(); ++i) {
    // The width is a single byte, in which 0 stands for 256.
    int width = ico[6 + i * 16] ? ico[6 + i * 16] : 256;
    // For size 32, a 48-pixel image has gap 16 and a 24-pixel one 8 * 4 = 32, so the 48 wins. On a
    // tie the earlier entry stays.
    int gap = width >= size ? width - size : (size - width) * 4;  // larger scales down better
    if (gap < bestGap) bestGap = gap, best = i;
  }
  const std::uint8_t* entry = ico.data() + 6 + best * 16;
  // Little-endian bytes; the top one is cast first because shifting it as an int could reach the
  // sign bit.
  DWORD bytes = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<DWORD>(entry[11]) << 24;
  DWORD at = entry[12] | entry[13] << 8 | entry[14] << 16 | static_cast<DWORD>(entry[15]) << 24;
  // Compared by subtraction, since `at + bytes` could wrap around in 32 bits and pass.
  if (at > ico.size() || bytes > ico.size() - at) return nullptr;
  icon = CreateIconFromResourceEx(const_cast<PBYTE>(ico.data() + at), bytes, TRUE, 0x00030000, size,
                                  size, LR_DEFAULTCOLOR);
  return icon;
}
}  // namespace

const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC proc, int iconResource,
                                   HBRUSH background) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  // A name already registered keeps its first procedure, icons and background; the arguments of
  // later calls are ignored.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &cls)) return name;
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  if (iconResource) {
    // Loaded for the first class that shows the icon and kept for the others
    // (the application's and the form's): loading one costs start-up time.
    static int loadedResource = 0;
    static HICON bigIcon = nullptr, smallIcon = nullptr;
    if (iconResource != loadedResource) {
      // The small icon from the file's own small image: left empty, the system
      // scales the large one down, which costs start-up time and looks worse.
      HINSTANCE instance = GetModuleHandleW(nullptr);
      bigIcon = ModIcon(GetSystemMetrics(SM_CXICON));
      smallIcon = ModIcon(GetSystemMetrics(SM_CXSMICON));
      // The program's resource fills in for each size that ModIcon could not supply. Icons loaded
      // this way are shared, so they must not be destroyed.
      if (!bigIcon) bigIcon = LoadIconW(instance, MAKEINTRESOURCEW(iconResource));
      if (!smallIcon)
        smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconResource),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_SHARED));
      loadedResource = iconResource;
    }
    cls.hIcon = bigIcon;
    cls.hIconSm = smallIcon;
  }
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = background;
  cls.lpszClassName = name;
  RegisterClassExW(&cls);
  return name;
}

// The colours are set on the DC as well because the control draws its text with them; the brush
// only fills the rest. It is a stock object and needs no deleting.
HBRUSH WhiteOnBlack(HDC dc) {
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

}  // namespace ui::win32

namespace ui::win32 {

View::~View() {
  model_.DetachView(this);
  // The window may already have gone with its parent. If it lives on, the property must go, or
  // FromWindow would return a destroyed view.
  if (hwnd_ && IsWindow(hwnd_)) RemovePropW(hwnd_, kViewProperty);
}

platform::win32::UniqueWindow MessageOnlyWindow(const wchar_t* className, WNDPROC proc,
                                                void* owner) {
  platform::win32::UniqueWindow window(CreateWindowExW(0, RegisterWindowClass(className, proc), L"",
                                                       0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                       GetModuleHandleW(nullptr), nullptr));
  // Set only after creation, so `proc` already receives the creation messages with a null owner
  // and must allow for that.
  SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace ui::win32
