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

  ScopedWindowDC screen(nullptr);
  return UniqueBitmap(CreateDIBitmap(screen.get(), &header, CBM_INIT, dib.data() + bits,
                                     reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                     DIB_RGB_COLORS));
}

}  // namespace win32
