/*
 * Copies a window's rectangle, or the primary screen, from the desktop into a bitmap, then builds
 * a 24-bit BMP in memory and hands it to WriteTextFile. The pixels come from the screen itself, so
 * whatever covers the window is in the picture too.
 */
#include "testing/driver/screenshot.h"

#include <cstdlib>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"
#include "testing/driver/sandbox.h"

namespace driver {

void SaveScreenshot(HWND window, const std::string& name) {
  const char* folder = std::getenv("OSTVANE_SCREENSHOTS");
  if (!folder || !*folder) return;
  Sleep(300);  // let the last paint land
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (window) GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  platform::win32::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
  HGDIOBJ old = SelectObject(memory, bitmap.get());
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old object
  // goes back first.
  SelectObject(memory, old);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  // BMP rows are padded to four bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives 16.
  int stride = ((w * 3) + 3) & ~3;
  std::vector<char> pixels(static_cast<std::size_t>(stride) * h);
  GetDIBits(memory, bitmap.get(), 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::string data(reinterpret_cast<char*>(&file), sizeof file);
  data.append(reinterpret_cast<char*>(&header), sizeof header);
  data.append(pixels.data(), pixels.size());
  WriteTextFile(std::string(folder) + "\\" + name + ".bmp", data);
}

}  // namespace driver
