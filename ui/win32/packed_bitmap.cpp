#include "ui/win32/packed_bitmap.h"

#include <cstring>

#include "base/inflate.h"
#include "base/mod_identity.h"

namespace ui::win32 {

PackedBitmap::PackedBitmap(int resource) {
  // A made program's own artwork, checked when it was made (8 or 24 bits).
  const std::vector<std::uint8_t>& own = base::Mod().artwork;
  if (!own.empty()) {
    Take(std::vector<std::uint8_t>(own));
    return;
  }
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10));  // RCDATA
  if (!found) return;
  auto* packed = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  std::vector<std::uint8_t> dib;
  // Room for the picture in one piece: growing the buffer on the way cost
  // more than decoding. Pages are only touched as they are written.
  dib.reserve(1u << 20);
  if (!packed || !base::Inflate(packed, SizeofResource(module, found), dib, 16u << 20)) return;
  Take(std::move(dib));
}

void PackedBitmap::Take(std::vector<std::uint8_t> dib) {
  BITMAPINFOHEADER header;
  if (dib.size() < sizeof header) return;
  std::memcpy(&header, dib.data(), sizeof header);
  if (header.biSize != sizeof header || (header.biBitCount != 8 && header.biBitCount != 24) ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biWidth > 8192 ||
      header.biHeight <= 0 || header.biHeight > 8192 || header.biClrUsed > 256)
    return;
  std::size_t colors = header.biBitCount == 24 ? 0 : header.biClrUsed ? header.biClrUsed : 256;
  std::size_t stride =
      (static_cast<std::size_t>(header.biWidth) * (header.biBitCount / 8) + 3) & ~std::size_t{3};
  std::size_t bits = sizeof header + colors * sizeof(RGBQUAD);
  if (dib.size() != bits + stride * static_cast<std::size_t>(header.biHeight)) return;
  dib_ = std::move(dib);
  bitsOffset_ = bits;
}

void PackedBitmap::Paint(HDC dc, int x, int y, int width, int height) const {
  if (empty()) return;
  // Straight from the palette picture: a converted copy would cost start-up
  // time and four times the memory for no gain in painting.
  const void* bits = dib_.data() + bitsOffset_;
  if (width == this->width() && height == this->height()) {
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), bits, info(), DIB_RGB_COLORS);
    return;
  }
  int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin;
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  StretchDIBits(dc, x, y, width, height, 0, 0, this->width(), this->height(), bits, info(),
                DIB_RGB_COLORS, SRCCOPY);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
}

}  // namespace ui::win32
