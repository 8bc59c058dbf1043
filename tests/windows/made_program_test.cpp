// A wizard made for a second mod (/make) from the released program alone,
// its package carried inside: byte for byte the same when made twice, its
// pages in its own artwork and name, and installed beside Ostvane into one
// game with its own shortcuts, entry, record and association; removing it
// leaves Ostvane whole.
#include <objbase.h>

#include "base/made_program.h"
#include "cli/exit_codes.h"
#include "integration/installed/installed_record.h"
#include "platform/win32/win32_file_system.h"
#include "resources/resource_ids.h"
#include "testing/driver/links.h"
#include "tests/windows/journey_fixture.h"
#include "wizard/layout.h"

namespace {

// The second mod's package: the demo's layout under the mod's own names
// (sizes kept, as its manifest gives them).
std::string KeldraPackage() {
  auto files = testsupport::DemoPackageFiles();
  auto rename = [](std::string text) {
    const std::pair<const char*, const char*> names[] = {
        {"Quellfront:Ostvane Demo", "Keldra Full Edition 2.0"},
        {"Ostvane team", "Keldra teams"},
        {"OstvaneDemo", "KeldraFull"},
        {"OST-Kallomere", "KEL-Start"},
        {"Kallomere", "Keldra"},
        {"Ostvane", "Keldra"}};
    for (const auto& [from, to] : names)
      for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, std::string(from).size(), to);
    return text;
  };
  for (auto& file : files) {
    file.name = rename(file.name);
    if (file.flags) file.content = rename(file.content);
  }
  return testsupport::WriteUmod(files);
}

void Put(std::string& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// 500 by 350, 24 bits: a blue left half, an orange right half, a white band.
std::string KeldraArtwork() {
  const int w = 500, h = 350, stride = w * 3;
  std::string b(54 + stride * h, '\0');
  b[0] = 'B', b[1] = 'M';
  Put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
  Put(b, 10, 54, 4);
  Put(b, 14, 40, 4);
  Put(b, 18, w, 4);
  Put(b, 22, h, 4);
  Put(b, 26, 1, 2);
  Put(b, 28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::size_t at = 54 + static_cast<std::size_t>(y) * stride + x * 3;
      bool band = y > 150 && y < 180;
      b[at] = static_cast<char>(band ? 255 : x < 250 ? 200 : 0);       // blue
      b[at + 1] = static_cast<char>(band ? 255 : x < 250 ? 60 : 140);  // green
      b[at + 2] = static_cast<char>(band ? 255 : x < 250 ? 20 : 255);  // red
    }
  return b;
}

// One 32 by 32 image of 32 bits, all green.
std::string KeldraIcon() {
  const int size = 32;
  std::string image(40 + size * size * 4 + size * 4, '\0');
  Put(image, 0, 40, 4);
  Put(image, 4, size, 4);
  Put(image, 8, size * 2, 4);
  Put(image, 12, 1, 2);
  Put(image, 14, 32, 2);
  for (int i = 0; i < size * size; ++i) Put(image, 40 + i * 4, 0xFF30C030, 4);
  std::string ico(6 + 16, '\0');
  Put(ico, 2, 1, 2);
  Put(ico, 4, 1, 2);
  ico[6] = ico[7] = static_cast<char>(size);
  Put(ico, 10, 1, 2);
  Put(ico, 12, 32, 2);
  Put(ico, 14, static_cast<std::uint32_t>(image.size()), 4);
  Put(ico, 18, 22, 4);
  return ico + image;
}

// A program started and waited for: its exit code.
DWORD RunProgram(const std::string& exe, const std::string& arguments, const std::string& folder) {
  std::wstring command = platform::win32::Widen("\"" + exe + "\" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      platform::win32::Widen(folder).c_str(), &startup, &info))
    return 0xFFFFFFFF;
  WaitForSingleObject(info.hProcess, 120000);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

constexpr const char* kName = "K\xC3\xA9ldra: D\xC3\xA4mmerung";  // Kéldra: Dämmerung

}  // namespace

class MadeProgram : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    RemoveKeldra();
    driver::CopyTo(driver::WizardExe(), program / "InstallOstvane.exe");
    driver::MakeFolders(author / "art");
    driver::WriteTextFile(author / "keldra.ini",
                          std::string("; Keldra's wizard\r\n[Mod]\r\nName=") + kName +
                              "\r\nShortName=Keldra\r\nIni=Keldra.ini\r\n"
                              "Package=KeldraFull.umod\r\nArtwork=art\\keldra.bmp\r\n"
                              "Icon=art/keldra.ico\r\nEmbed=KeldraFull.umod\r\n"
                              "SaveExtension=.ksa\r\nSaveClass=KeldraSave\r\n"
                              "[Texts.de]\r\nAppTitle=Keldra-Einrichtung\r\n");
    driver::WriteTextFile(author / "art\\keldra.bmp", KeldraArtwork());
    driver::WriteTextFile(author / "art\\keldra.ico", KeldraIcon());
    driver::WriteTextFile(author / "KeldraFull.umod", KeldraPackage());
    made = download / "InstallKeldra.exe";
  }
  void TearDown() override {
    Journey::TearDown();
    RemoveKeldra();
  }
  void RemoveKeldra() {
    DeleteFileW(platform::win32::Widen(driver::DesktopFolder() + "\\Keldra.lnk").c_str());
    driver::RemoveTree(programs + "\\Keldra");
    driver::RemoveTree(driver::LocalAppDataFolder() + "\\Programs\\Keldra");
    for (const char* key : {"KeldraSave", ".ksa"}) {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, platform::win32::Widen(key).c_str());
      RegDeleteTreeW(HKEY_CURRENT_USER,
                     platform::win32::Widen(std::string("Software\\Classes\\") + key).c_str());
    }
  }
  DWORD Make(const std::string& out) {
    return RunProgram(program / "InstallOstvane.exe",
                      "/silent /make=\"" + (author / "keldra.ini") + "\" /out=\"" + out + "\"",
                      program.path());
  }
  std::string Entry(const std::string& key) {
    return driver::GetString(HKEY_CURRENT_USER,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key,
                             "DisplayName")
        .value_or("(none)");
  }
  std::string Default(const std::string& key) {
    return driver::GetString(HKEY_CLASSES_ROOT, key, "")
        .value_or(driver::GetString(HKEY_CURRENT_USER, "Software\\Classes\\" + key, "")
                      .value_or("(none)"));
  }
  driver::TempFolder author{"author"}, download{"download"};
  std::string made;
};

TEST_F(MadeProgram, IsTheSameBytesWhenMadeTwiceAndRefusesAMistakeWithItsLine) {
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  ASSERT_EQ(Make(download / "again.exe"), static_cast<DWORD>(cli::kDone));
  std::string first = driver::ReadTextFile(made);
  EXPECT_GT(first.size(), driver::ReadTextFile(driver::WizardExe()).size());
  EXPECT_TRUE(first == driver::ReadTextFile(download / "again.exe"));
  // Made again over a program made so: replaced, the same bytes.
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  EXPECT_TRUE(first == driver::ReadTextFile(made));

  // A wrong artwork: refused with its line, and nothing written, nor replaced.
  driver::WriteTextFile(author / "art\\keldra.bmp", KeldraArtwork().substr(0, 1000));
  std::string log = download / "make.log";
  EXPECT_EQ(RunProgram(program / "InstallOstvane.exe",
                       "/silent /log=\"" + log + "\" /make=\"" + (author / "keldra.ini") +
                           "\" /out=\"" + made + "\"",
                       program.path()),
            static_cast<DWORD>(cli::kBadCommandLine));
  EXPECT_NE(driver::ReadTextFile(log).find("line 7: Artwork=art\\keldra.bmp: it is cut short"),
            std::string::npos)
      << driver::ReadTextFile(log);
  EXPECT_TRUE(first == driver::ReadTextFile(made));
  EXPECT_FALSE(driver::FileExists(made + ".making"));
  // Nor a file that is no made program.
  driver::WriteTextFile(author / "art\\keldra.bmp", KeldraArtwork());
  driver::WriteTextFile(download / "notes.txt", "the author's notes");
  EXPECT_EQ(Make(download / "notes.txt"), static_cast<DWORD>(cli::kBadCommandLine));
  EXPECT_EQ(driver::ReadTextFile(download / "notes.txt"), "the author's notes");
}

TEST_F(MadeProgram, ItsPagesShowTheAuthorsArtworkAndName) {
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  std::wstring command = platform::win32::Widen("\"" + made + "\" /lang=de");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             platform::win32::Widen(download.path()).c_str(), &startup, &info));
  // Ended whatever the test finds: a page left open would keep the run waiting.
  struct Ended {
    HANDLE process;
    ~Ended() {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  } ended{info.hProcess};
  CloseHandle(info.hThread);
  HWND form = nullptr;
  driver::WaitUntil([&] {
    auto forms = driver::TopLevelWindows(info.dwProcessId, L"TForm1");
    form = forms.empty() ? nullptr : forms.front();
    return form != nullptr && IsWindowVisible(form);
  });
  ASSERT_NE(form, nullptr);
  Sleep(500);
  EXPECT_EQ(driver::WindowText(form), std::string("Einrichtung von ") + kName);
  auto owners = driver::TopLevelWindows(info.dwProcessId, L"OstvaneApplication");
  ASSERT_FALSE(owners.empty());
  EXPECT_EQ(driver::WindowText(owners.front()), "Keldra-Einrichtung");
  // The author's icon, carried (the windows' class icon is the made program's
  // own handle, which another process cannot read under Wine).
  std::string why;
  platform::win32::Win32FileSystem fs;
  auto file = fs.OpenForReading(made, why);
  ASSERT_TRUE(file);
  auto carried = base::ReadCarriedMod(*file);
  ASSERT_TRUE(carried);
  EXPECT_TRUE(std::string(carried->icon.begin(), carried->icon.end()) == KeldraIcon());
  // The artwork: blue on the left, orange on the right, where the built-in is neither.
  // (Read off the screen: another process's window gives no pixels under Wine.)
  auto pixel = [&](POINT point) {
    ClientToScreen(form, &point);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
  };
  COLORREF left = pixel({20, 20}), right = pixel({480, 20});
  EXPECT_EQ(left, RGB(20, 60, 200));
  EXPECT_EQ(right, RGB(255, 140, 0));
  driver::SaveScreenshot(form, "made-program-page1-de");

  // Captions over light artwork: the picture under them, not a black box,
  // and dark letters that can be read on it.
  HWND panel = GetDlgItem(form, wizard::ControlId(wizard::LayoutRow("Panel1")));
  auto control = [&](std::string_view name) {
    return GetDlgItem(panel, wizard::ControlId(wizard::LayoutRow(name)));
  };
  auto lightness = [](COLORREF c) {
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
  };
  // The step caption is empty on page 1: all of it is background.
  RECT empty;
  GetWindowRect(control("Label2"), &empty);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&empty), 2);
  const int inside = empty.left + 1;
  EXPECT_EQ(pixel({inside, (empty.top + empty.bottom) / 2}), pixel({inside, empty.top - 3}));
  EXPECT_NE(pixel({inside, (empty.top + empty.bottom) / 2}), RGB(0, 0, 0));
  PostMessageW(GetDlgItem(form, wizard::ControlId(wizard::LayoutRow("bnNext"))), BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(control("Label1")) != FALSE; }));
  Sleep(500);
  RECT caption;
  GetWindowRect(control("Label1"), &caption);
  // Read in one piece: a pixel at a time off Wine's screen takes seconds.
  const int w = caption.right - caption.left, h = caption.bottom - caption.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP shot = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, shot);
  BitBlt(memory, 0, 0, w, h, screen, caption.left, caption.top, SRCCOPY);
  int background = 0, darker = 0, lighter = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = GetPixel(memory, x, y);
      if (c == RGB(255, 140, 0))
        ++background;
      else if (lightness(c) < lightness(RGB(255, 140, 0)))
        ++darker;
      else
        ++lighter;
    }
  SelectObject(memory, old);
  DeleteObject(shot);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(background, w * h / 2) << "the caption's background is the artwork";
  EXPECT_GT(darker, 0) << "the caption's letters are drawn";
  EXPECT_EQ(lighter, 0) << "letters lighter than light artwork";
  driver::SaveScreenshot(form, "made-program-page2-de");
}

// A resource of a program's file, read as Explorer reads a file's icon;
// empty when it has none.
std::string FileResource(const std::string& exe, LPCWSTR type, LPCWSTR id) {
  HMODULE module = LoadLibraryExW(platform::win32::Widen(exe).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return std::string();
  std::string bytes;
  if (HRSRC found = FindResourceW(module, id, type)) {
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data) bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

TEST_F(MadeProgram, ItsFileShowsTheAuthorsIconAndWithoutOneOstvanes) {
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  std::string group = FileResource(made, RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_OSTVANE));
  ASSERT_EQ(group.size(), 6u + 14);
  std::string ico = KeldraIcon();
  // The .ico's one entry: 32 by 32, 32 bits, its size; then its resource id.
  EXPECT_TRUE(group.compare(6, 12, ico, 6, 12) == 0);
  WORD id = static_cast<WORD>(static_cast<unsigned char>(group[18]) |
                              static_cast<unsigned char>(group[19]) << 8);
  EXPECT_TRUE(FileResource(made, RT_ICON, MAKEINTRESOURCEW(id)) == ico.substr(22));
  // The manifest and the version stay the released program's.
  for (LPCWSTR type : {RT_MANIFEST, RT_VERSION})
    EXPECT_TRUE(FileResource(made, type, MAKEINTRESOURCEW(1)) ==
                FileResource(driver::WizardExe(), type, MAKEINTRESOURCEW(1)));
  EXPECT_FALSE(FileResource(made, RT_MANIFEST, MAKEINTRESOURCEW(1)).empty());

  // Without Icon=, made from the made program itself: Ostvane's icon again.
  std::string text = driver::ReadTextFile(author / "keldra.ini");
  text.erase(text.find("Icon="), std::string("Icon=art/keldra.ico\r\n").size());
  driver::WriteTextFile(author / "keldra.ini", text);
  std::string plain = download / "plain.exe";
  ASSERT_EQ(
      RunProgram(made, "/silent /make=\"" + (author / "keldra.ini") + "\" /out=\"" + plain + "\"",
                 download.path()),
      static_cast<DWORD>(cli::kDone));
  std::string released =
      FileResource(driver::WizardExe(), RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_OSTVANE));
  ASSERT_FALSE(released.empty());
  EXPECT_TRUE(FileResource(plain, RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_OSTVANE)) == released);
  EXPECT_FALSE(released == group);
}

TEST_F(MadeProgram, InstalledBesideOstvaneEachKeepsItsOwnAndRemovingOneLeavesTheOtherWhole) {
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  std::string root = InstallGame();
  WithPackage();
  ASSERT_EQ(driver::RunWizard(program.path(), "/silent /dir=\"" + root + "\"", 60000).exitCode,
            static_cast<DWORD>(cli::kDone));
  std::string log = download / "keldra.log";
  ASSERT_EQ(RunProgram(made, "/silent /dir=\"" + root + "\" /log=\"" + log + "\"", download.path()),
            static_cast<DWORD>(cli::kDone))
      << driver::ReadTextFile(log);
  EXPECT_NE(driver::ReadTextFile(log).find("package KeldraFull.umod carried inside"),
            std::string::npos)
      << driver::ReadTextFile(log);

  std::string hash = integration::InstalledKey(root).substr(sizeof "QuellfrontOstvane" - 1);
  HRESULT com = CoInitialize(nullptr);
  auto ostvaneLinks = [&] {
    for (const std::string& link : {DesktopLink(), MenuLink()}) {
      EXPECT_EQ(driver::ReadLink(link).arguments, "INI=Kallomere.ini") << link;
    }
    EXPECT_NE(Entry("QuellfrontOstvane" + hash), "(none)");
    EXPECT_TRUE(
        driver::FileExists(driver::LocalAppDataFolder() + "\\Programs\\Ostvane\\Installed.ini"));
    EXPECT_EQ(Default(".usa"), "UTSave");
    EXPECT_TRUE(driver::FileExists(root + "\\System\\OstvaneDemo.u"));
    EXPECT_TRUE(driver::FileExists(root + "\\Maps\\OST-Kallomere.unr"));
    EXPECT_NE(driver::ReadTextFile(root + "\\System\\Manifest.ini").find("[OstvaneDemo]"),
              std::string::npos);
  };
  ostvaneLinks();
  const std::string keldraLinks[] = {driver::DesktopFolder() + "\\Keldra.lnk",
                                     programs + "\\Keldra\\Keldra.lnk"};
  for (const std::string& link : keldraLinks) {
    EXPECT_EQ(driver::ReadLink(link).arguments, "INI=Keldra.ini") << link;
  }
  EXPECT_EQ(Entry("Keldra" + hash), "Keldra Full Edition 2.0 (" + root + ")");
  std::string keldraUninstaller =
      driver::LocalAppDataFolder() + "\\Programs\\Keldra\\InstallOstvane.exe";
  EXPECT_TRUE(driver::FileExists(keldraUninstaller));
  EXPECT_EQ(Default(".ksa"), "KeldraSave");
  EXPECT_TRUE(driver::FileExists(root + "\\System\\KeldraFull.u"));
  EXPECT_NE(driver::ReadTextFile(root + "\\System\\Manifest.ini").find("[KeldraFull]"),
            std::string::npos);

  // Removed by its own entry's uninstaller, with the download gone.
  DeleteFileW(platform::win32::Widen(made).c_str());
  EXPECT_EQ(
      RunProgram(keldraUninstaller, "/remove /silent /dir=\"" + root + "\" /log=\"" + log + "\"",
                 download.path()),
      static_cast<DWORD>(cli::kDone));
  for (const std::string& link : keldraLinks) EXPECT_FALSE(driver::FileExists(link)) << link;
  EXPECT_EQ(Entry("Keldra" + hash), "(none)");
  EXPECT_EQ(Default(".ksa"), "(none)");
  EXPECT_FALSE(driver::FileExists(root + "\\System\\KeldraFull.u"));
  // Nothing of its record's lines left (an emptied section's header may stay).
  std::string record = driver::ReadTextFile(root + "\\System\\Manifest.ini");
  EXPECT_TRUE(record.find("KeldraFull.u") == std::string::npos &&
              record.find("Group=KeldraFull") == std::string::npos &&
              record.find("KEL-Start") == std::string::npos)
      << driver::ReadTextFile(root + "\\System\\Manifest.ini") << driver::ReadTextFile(log);
  ostvaneLinks();
  if (SUCCEEDED(com)) CoUninitialize();
}

TEST_F(MadeProgram, ACarriedPackageIsInstalledByItselfWhereTheGamesInstallerWouldBeHandedOne) {
  // The game registered and a program for packages: a package beside the
  // program would be handed on; the one carried inside is no file to hand.
  ASSERT_EQ(Make(made), static_cast<DWORD>(cli::kDone));
  std::string root = InstallGame();
  driver::RegisterGame(root);
  WithPackageHandler();
  std::string log = download / "keldra.log";
  EXPECT_EQ(RunProgram(made, "/silent /dir=\"" + root + "\" /log=\"" + log + "\"", download.path()),
            static_cast<DWORD>(cli::kDone))
      << driver::ReadTextFile(log);
  EXPECT_TRUE(driver::FileExists(root + "\\System\\KeldraFull.u")) << driver::ReadTextFile(log);
  EXPECT_TRUE(
      driver::FileExists(driver::LocalAppDataFolder() + "\\Programs\\Keldra\\Installed.ini"));
}
