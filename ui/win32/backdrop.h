#pragma once
// The picture behind a page's captions and check boxes in a made program:
// the author's artwork may be light where the built-in one is black, so the
// controls over it show the picture under them and take a text colour that
// can be read on it.
#include <windows.h>

#include <vector>

#include "platform/win32/handles.h"
#include "ui/win32/packed_bitmap.h"

namespace ui::win32 {

class Backdrop {
 public:
  // `image` shows `picture` over its whole width; the controls that ask are
  // its siblings.
  Backdrop(HWND image, const PackedBitmap& picture);
  ~Backdrop();
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

  // The brush for `control`'s background, aligned so that it paints the
  // picture under the control, with the DC's text colour set to white on a
  // dark part of the picture and black on a light one. Null when it cannot
  // be made.
  HBRUSH BrushFor(HWND control, HDC dc);

 private:
  bool Render();

  HWND image_;
  HWND parent_;
  const PackedBitmap& picture_;
  platform::win32::UniqueBitmap rendered_;  // 32-bit, top-down, the image's client size
  platform::win32::UniqueHandle<HBRUSH, platform::win32::GdiTraits<HBRUSH>> brush_;
  const std::uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The background for a caption or check box on `control`'s parent: the
// parent's backdrop where it has one, else white on black.
HBRUSH PageBackground(HWND control, HDC dc);

}  // namespace ui::win32
