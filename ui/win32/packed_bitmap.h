#pragma once
// A picture carried as a deflated device-independent bitmap (RCDATA), kept
// decoded in memory and painted from there.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace ui::win32 {

class PackedBitmap {
 public:
  // A made program's own artwork, else the resource; empty when the resource
  // is missing or not an uncompressed 8-bit DIB.
  explicit PackedBitmap(int resource);

  bool empty() const { return dib_.empty(); }
  int width() const { return empty() ? 0 : info()->bmiHeader.biWidth; }
  int height() const { return empty() ? 0 : info()->bmiHeader.biHeight; }
  // Draws the whole picture into the rectangle at (x, y).
  void Paint(HDC dc, int x, int y, int width, int height) const;

 private:
  // Kept when a DIB of 8 or 24 bits, uncompressed, whole.
  void Take(std::vector<std::uint8_t> dib);
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(dib_.data()); }

  std::vector<std::uint8_t> dib_;  // header, palette, rows
  std::size_t bitsOffset_ = 0;
};

}  // namespace ui::win32
