#include "platform/win32/packed_bitmap.h"

#include <cstring>
#include <vector>

#include "platform/inflate.h"

namespace win32 {

UniqueBitmap LoadPackedBitmap(int resource) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10));  // RCDATA
  if (!found) return UniqueBitmap();
  auto* packed = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  std::vector<std::uint8_t> dib;
  // Room for the picture in one piece: growing the buffer on the way cost
  // more than decoding. Pages are only touched as they are written.
  dib.reserve(1u << 20);
  if (!packed || !platform::Inflate(packed, SizeofResource(module, found), dib, 16u << 20))
    return UniqueBitmap();

  BITMAPINFOHEADER header;
  if (dib.size() < sizeof header) return UniqueBitmap();
  std::memcpy(&header, dib.data(), sizeof header);
  if (header.biSize != sizeof header || header.biBitCount != 8 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biWidth > 8192 || header.biHeight <= 0 ||
      header.biHeight > 8192 || header.biClrUsed > 256)
    return UniqueBitmap();
  std::size_t colors = header.biClrUsed ? header.biClrUsed : 256;
  std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 3) & ~std::size_t{3};
  std::size_t bits = sizeof header + colors * sizeof(RGBQUAD);
  if (dib.size() != bits + stride * static_cast<std::size_t>(header.biHeight))
    return UniqueBitmap();

  // Straight to 32 bits a pixel, top row first: the form to paint fastest,
  // and cheaper than letting GDI convert the palette picture.
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = header.biWidth;
  format.bmiHeader.biHeight = -header.biHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (!bitmap || !pixels) return UniqueBitmap();
  std::uint32_t palette[256] = {};
  std::memcpy(palette, dib.data() + sizeof header, colors * sizeof(RGBQUAD));
  auto* out = static_cast<std::uint32_t*>(pixels);
  for (LONG y = header.biHeight - 1; y >= 0; --y) {
    const std::uint8_t* row = dib.data() + bits + stride * static_cast<std::size_t>(y);
    for (LONG x = 0; x < header.biWidth; ++x) *out++ = palette[row[x]];
  }
  return bitmap;
}

}  // namespace win32
