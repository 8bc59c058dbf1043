// What Windows reads from the built exe itself: manifest, version, icon; and
// the layout at a higher display resolution.
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/inflate.h"
#include "platform/win32/unicode.h"
#include "tests/windows/high_dpi_fixture.h"

namespace {

std::string Manifest(HMODULE exe) {
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  // An empty string makes each search for a manifest part fail by name in the caller.
  if (!found) return "";
  const char* data = static_cast<const char*>(LockResource(LoadResource(exe, found)));
  // Resource data carries no terminating null, so the length comes from SizeofResource. The copy
  // stays valid after the module is freed.
  return std::string(data, SizeofResource(exe, found));
}

// Reads one named string from the version block of the file on disk, without loading the exe. A
// missing block, language table or name all give "".
std::string VersionString(const std::string& exe, const char* name) {
  std::wstring path = platform::win32::Widen(exe);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> data(size);
  // A size of zero means there is no version data, and the test for it comes first so the empty
  // buffer is never filled.
  if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return "";
  wchar_t* value = nullptr;
  UINT length = 0;
  std::wstring query = L"\\StringFileInfo\\040904B0\\" + platform::win32::Widen(name);
  if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
    return "";
  // The length counts the terminating null, hence one less; the check for zero keeps the unsigned
  // subtraction from wrapping. The value points into data, so it is copied before that buffer
  // goes.
  return platform::win32::Narrow(std::wstring(value, length ? length - 1 : 0));
}

}  // namespace

TEST(BuiltExe, CarriesManifestVersionAndIcon) {
  std::string exe = driver::WizardExe();
  // Mapped as data, the exe runs no code and its resources can be read whatever the bitness of
  // this process.
  HMODULE module = LoadLibraryExW(platform::win32::Widen(exe).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  std::string manifest = Manifest(module);
  for (const char* part : {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
                           "level=\"asInvoker\"", "supportedOS", "dpiAware"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  // Every size the system reads as a picture of its own: opaque where the
  // emblem is, see-through around it.
  for (int size : {16, 24, 32, 48}) {
    // Loaded without LR_SHARED, so each icon belongs to this loop and is destroyed below.
    auto icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    // GetIconInfo hands out fresh copies of the colour and mask bitmaps, which the caller must
    // delete besides the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info)) << size;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel, rows need no padding, so size * size entries hold the whole picture.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size));
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &format,
                         DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // Checked only after the handles are released, so a failed read leaks nothing.
    EXPECT_EQ(rows, size);
    // Alpha is the top byte: 0xFF000000 gives 255, opaque, and 0x00FFFFFF gives 0, see-through.
    auto alpha = [](std::uint32_t pixel) { return pixel >> 24; };
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](auto p) { return alpha(p) == 255; }))
        << size;
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](auto p) { return alpha(p) == 0; }))
        << size;
  }
  FreeLibrary(module);

  EXPECT_EQ(VersionString(exe, "ProductName"), "Quellfront:Ostvane Configuration");
  EXPECT_EQ(VersionString(exe, "FileDescription"), "Quellfront:Ostvane configuration wizard");
  EXPECT_EQ(VersionString(exe, "OriginalFilename"), "InstallOstvane.exe");
  EXPECT_EQ(VersionString(exe, "FileVersion"), "1.0.0.0");
}

TEST_F(WizardRun, DriveBoxAndFolderListAreNamedAfterTheirLabel) {
  using driver::AccessibleName;
  auto& w = Start();
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DriveComboBox1"));
  // Neither control has a caption of its own to offer, so both must report the label's text; the
  // button below reports its own.
  EXPECT_EQ(AccessibleName(w.Control("DirectoryListBox1")),
            "Please locate your Unreal Tournament directory");
  EXPECT_EQ(AccessibleName(w.Control("DriveComboBox1")),
            "Please locate your Unreal Tournament directory");
  EXPECT_EQ(AccessibleName(w.Control("bnNext")), "Next  >>");
}

TEST_F(HighDpi, LayoutScalesFromThe96DpiNumbers) {
  auto& w = Start(program.path());
  RECT frame;
  GetWindowRect(w.Form(), &frame);
  // A frame still 508 wide means the dpi setting did not take, and every number below would fail
  // for that one reason.
  ASSERT_NE(frame.right - frame.left, 508) << "the program did not start at 144 dpi";
  // MulDiv rounds to nearest, halves upward: 508 becomes 762, and 377 becomes 566 from 565.5.
  auto scaled = [](int value) { return MulDiv(value, 144, 96); };
  EXPECT_EQ(frame.right - frame.left, scaled(508));
  EXPECT_EQ(frame.bottom - frame.top, scaled(377));
  RECT next = w.Bounds("bnNext");
  EXPECT_EQ(next.left, scaled(376));
  EXPECT_EQ(next.top, scaled(288));
  // The right field is compared as a width here, not as an edge: the scaled edges 677 and 564 lie
  // 113 apart.
  EXPECT_EQ(next.right, scaled(376 + 75) - scaled(376));
  driver::SaveScreenshot(w.Form(), "page1-144dpi");
  w.Next();
  ASSERT_TRUE(w.WaitVisible("DirectoryListBox1"));
  EXPECT_EQ(SendMessageW(w.Control("DirectoryListBox1"), LB_GETITEMHEIGHT, 0, 0), 24);
  driver::SaveScreenshot(w.Form(), "page2-144dpi");
}

// The picture on screen is the artwork the exe carries, pixel for pixel at
// 96 dpi: the packed resource, its decoding and the device bitmap together.
TEST_F(WizardRun, ThePictureShownIsTheArtworkTheExeCarries) {
  std::string exe = driver::WizardExe();
  HMODULE module = LoadLibraryExW(platform::win32::Widen(exe).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(10));
  ASSERT_NE(found, nullptr);
  auto* packed = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  std::vector<std::uint8_t> dib;
  ASSERT_TRUE(base::Inflate(packed, SizeofResource(module, found), dib, 1u << 24));
  // The unpacked picture lives in dib, so the module can go; packed must not be used from here on.
  FreeLibrary(module);
  const int width = 500, height = 350;
  // A 40-byte header, 256 palette entries of 4 bytes, then one byte a pixel: 176064 in all. The
  // width of 500 divides by 4, so rows carry no padding.
  ASSERT_EQ(dib.size(), 40u + 1024u + width * height);
  auto colour = [&](int x, int y) {  // rows are stored bottom-up
    // The pixel byte picks a palette entry, stored blue, green, red. The top left pixel (0, 0)
    // lies in stored row 349, at byte 1064 + 349 * 500 = 175564.
    const std::uint8_t* quad = &dib[40 + 4 * dib[40 + 1024 + (height - 1 - y) * width + x]];
    return RGB(quad[2], quad[1], quad[0]);
  };

  auto& w = Start();
  HWND image = w.Control("Image1");
  ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(image) != FALSE; }));
  Sleep(300);  // let the paint land
  POINT origin{0, 0};
  ClientToScreen(image, &origin);
  HDC screen = GetDC(nullptr);
  int differing = 0, sampled = 0;
  // The steps give 15 rows of 27 points, 405 at most, spread over the picture without the cost of
  // reading every pixel from the screen.
  for (int y = 5; y < height; y += 23) {
    for (int x = 3; x < width; x += 19) {
      // Controls over the picture cover parts of it; sample where it shows.
      POINT at{origin.x + x, origin.y + y};
      if (WindowFromPoint(at) != image) continue;
      ++sampled;
      if (GetPixel(screen, at.x, at.y) != colour(x, y)) ++differing;
    }
  }
  ReleaseDC(nullptr, screen);
  // Guards the next check: with the picture hidden or covered, nothing would be sampled and zero
  // differences would prove nothing.
  EXPECT_GT(sampled, 100);
  EXPECT_EQ(differing, 0) << "of " << sampled;
}
