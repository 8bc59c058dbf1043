/*
 * Paints a page's picture into an off-screen bitmap and hands it to the controls over it as a
 * pattern brush. The Backdrop registers itself as a property of the image's parent, where
 * PageBackground finds it from any sibling control. BrushFor renders on first use and again when
 * the image's size changes, then picks the text colour from the pixels under the control.
 */
#include "ui/win32/backdrop.h"

#include <algorithm>

#include "ui/win32/view.h"

namespace ui::win32 {
namespace {
const wchar_t kBackdropProperty[] = L"OstvaneBackdrop";
}  // namespace

Backdrop::Backdrop(HWND image, const PackedBitmap& picture)
    : image_(image), parent_(GetParent(image)), picture_(picture) {
  if (parent_) SetPropW(parent_, kBackdropProperty, this);
}

Backdrop::~Backdrop() {
  // Gone from the parent first: its controls may still paint while the
  // page's windows are taken down.
  if (parent_ && IsWindow(parent_) && GetPropW(parent_, kBackdropProperty) == this)
    RemovePropW(parent_, kBackdropProperty);
}

bool Backdrop::Render() {
  RECT client;
  if (!GetClientRect(image_, &client) || client.right <= 0 || client.bottom <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top-down: rows as the screen shows them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::win32::UniqueBitmap bitmap(
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return false;
  platform::win32::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
  if (!dc) return false;
  {
    platform::win32::ScopedSelect selected(dc.get(), bitmap.get());
    RECT all = client;
    // Whatever the scaled picture leaves uncovered at the bottom stays black.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // As the image window paints it: the picture's width to the window's.
    picture_.Paint(dc.get(), 0, 0, client.right,
                   MulDiv(picture_.height(), client.right, std::max(1, picture_.width())));
  }
  // GDI may batch its drawing; the pixels are read directly later, so it must be finished first.
  GdiFlush();
  brush_.reset(CreatePatternBrush(bitmap.get()));
  if (!brush_) return false;
  rendered_ = std::move(bitmap);
  // Points into rendered_'s own memory and is valid only while that bitmap is held.
  pixels_ = static_cast<const std::uint32_t*>(bits);
  width_ = client.right;
  height_ = client.bottom;
  return true;
}

HBRUSH Backdrop::BrushFor(HWND control, HDC dc) {
  RECT client;
  GetClientRect(image_, &client);
  if (!rendered_ || client.right != width_ || client.bottom != height_) {
    rendered_.reset();
    pixels_ = nullptr;
    if (!Render()) return nullptr;
  }
  // Where the control's client area starts in the image's.
  POINT origin{0, 0};
  MapWindowPoints(control, image_, &origin, 1);
  RECT area;
  GetClientRect(control, &area);
  OffsetRect(&area, origin.x, origin.y);
  RECT picture{0, 0, width_, height_};
  // Keeps the loop inside pixels_. A control wholly outside the image leaves count at 0 and gets
  // white text.
  IntersectRect(&area, &area, &picture);
  // Mean luminance under the control (ITU-R BT.601 weights, in 1/1000ths).
  unsigned long long sum = 0, count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
      // White sums to 255000 a pixel and gives black text; grey 128 gives exactly 128000, which is
      // not above the limit, so white.
      sum += 299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF);
      ++count;
    }
  bool light = count && sum / count > 128 * 1000;
  SetTextColor(dc, light ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  // A control at (40, 100) in the image sets the origin to (-40, -100), so its corner shows
  // picture pixel (40, 100).
  SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  return brush_.get();
}

HBRUSH PageBackground(HWND control, HDC dc) {
  HWND parent = control ? GetParent(control) : nullptr;
  if (auto* backdrop =
          parent ? static_cast<Backdrop*>(GetPropW(parent, kBackdropProperty)) : nullptr) {
    if (HBRUSH brush = backdrop->BrushFor(control, dc)) return brush;
  }
  return WhiteOnBlack(dc);
}

}  // namespace ui::win32
