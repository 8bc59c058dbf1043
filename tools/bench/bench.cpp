// Prints the wizard's speed and memory beside the floor for the same work on
// the same machine: a bare enumeration of the folder, a minimal window program.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "integration/package/delivery.h"
#include "platform/log.h"
#include "platform/win32/unicode.h"
#include "platform/win32/win32_file_system.h"
#include "testing/driver/sandbox.h"
#include "testing/driver/wizard_process.h"
#include "testing/support/umod_writer.h"
#include "ui/controls/directory_list_box.h"
#include "ui/win32/browser_views.h"
#include "ui/win32/message_box.h"
#include "ui/win32/win32_folder_reader.h"
#include "wizard/layout.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
// Start-ups vary by tens of milliseconds from one to the next on a busy
// machine: more rounds, each launching the three programs in turn.
constexpr int kStartRuns = 21;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A goal of 0: a figure to watch, with no goal to meet.
void Row(const char* figure, double value, double floor, const char* unit, double goal) {
  double ratio = value / floor;
  std::printf("%-34s %10.1f %-3s %10.1f %-3s %6.2f", figure, value, unit, floor, unit, ratio);
  if (goal > 0) std::printf("   <= %.1f  %s", goal, ratio <= goal ? "met" : "MISSED");
  std::printf("\n");
}

void PumpUntilIdle() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::string MakeFolders(const std::string& root, int count) {
  std::string folder = root + "\\" + std::to_string(count);
  driver::MakeFolders(folder);
  for (int i = 0; i < count; ++i)
    CreateDirectoryW(platform::win32::Widen(folder + "\\folder " + std::to_string(i)).c_str(),
                     nullptr);
  return folder;
}

std::size_t BareEnumeration(const std::string& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(platform::win32::Widen(folder + "\\*").c_str(), FindExInfoBasic,
                                 &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  std::size_t folders = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ++folders;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return folders;
}

// Asks a window for an answer every ten milliseconds from a thread of its
// own and keeps the longest wait: how long a player's click would have waited.
class AnswerProbe {
 public:
  explicit AnswerProbe(HWND window) : window_(window) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~AnswerProbe() { Stop(); }
  double Stop() {
    if (thread_) {
      stop_ = true;
      // Its last question still wants an answer from this thread.
      while (MsgWaitForMultipleObjectsEx(1, &thread_, INFINITE, QS_SENDMESSAGE,
                                         MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
      }
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return longestMs_;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* probe = static_cast<AnswerProbe*>(self);
    while (!probe->stop_) {
      auto start = Clock::now();
      DWORD_PTR result;
      SendMessageTimeoutW(probe->window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
      probe->longestMs_ = std::max(probe->longestMs_, Milliseconds(start));
      Sleep(10);
    }
    return 0;
  }
  HWND window_;
  HANDLE thread_ = nullptr;
  volatile bool stop_ = false;
  double longestMs_ = 0;
};

// Pumps the window's messages until the list has entered its folder.
void PumpUntilRead(const ui::DirectoryListBox& list) {
  for (;;) {
    PumpUntilIdle();
    if (!list.Reading()) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// The list's parent as the wizard's form is: the list's notifications, and
// the drawing of its entries, go back to its view. (A STATIC parent drops
// WM_DRAWITEM: the list was timed without its entries drawn.)
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ui::win32::RouteToView(message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeHost() {
  WNDCLASSW type{};
  type.lpfnWndProc = HostProc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  type.lpszClassName = L"OstvaneBenchHost";
  RegisterClassW(&type);  // the second list finds it registered
  return CreateWindowExW(0, type.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         400, 400, nullptr, nullptr, type.hInstance, nullptr);
}

// The folder list as the wizard has it: its model over the real file system,
// read away from the window's thread and drawn by its view in a window of
// its own.
void BenchFolderList(const std::string& folder, const char* figure) {
  ui::win32::Win32Dialogs dialogs;
  ui::Application application(dialogs);
  platform::win32::Win32FileSystem fs;
  ui::win32::Win32FolderReader reader(application);
  fs.SetWorkingFolder("C:\\");
  ui::DirectoryListBox list(fs, reader);
  HWND host = MakeHost();
  ui::win32::ViewArgs args;
  args.parent = host;
  args.bounds = {10, 10, 211, 195};
  ui::win32::FolderListView view(list, application, args, wizard::kFolderListItemHeight, "bench");
  list.Entries();
  PumpUntilRead(list);

  std::vector<double> shown, floor;
  double longestWait = 0;
  for (int run = 0; run < kRuns; ++run) {
    list.SetDirectory("C:\\");
    PumpUntilRead(list);
    auto start = Clock::now();
    BareEnumeration(folder);
    floor.push_back(Milliseconds(start));

    AnswerProbe probe(host);
    start = Clock::now();
    list.SetDirectory(folder);
    PumpUntilRead(list);
    UpdateWindow(view.hwnd());
    shown.push_back(Milliseconds(start));
    longestWait = std::max(longestWait, probe.Stop());
  }
  Row(figure, Median(shown), Median(floor), "ms", 1.1);
  std::printf(
      "  longest wait of the window for an answer meanwhile: %.1f ms (goal: under 100 ms)\n",
      longestWait);
  auto start = Clock::now();
  fs.Subfolders(folder);
  std::printf("  of which reading and sorting the names: %.1f ms\n", Milliseconds(start));
  DestroyWindow(host);
}

struct Launch {
  double shownMs = 0;
  double paintedMs = 0;  // the first pixels of the window on the screen
  std::size_t peakBytes = 0;
};

// The screen's colour at a point of the window's client area.
COLORREF ScreenPixel(HWND window, POINT point) {
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

// From process start until its window of `windowClass` is shown and the
// process idle; `afterShown` then drives it before its peak memory is read.
Launch Start(const std::string& exe, const std::string& folder, const wchar_t* windowClass,
             const std::function<void(DWORD, HWND)>& afterShown = nullptr) {
  std::wstring command = L"\"" + platform::win32::Widen(exe) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Where the memo lies on the wizard's first page: the window colour once
  // painted (the minimal window shows its button-face background there).
  const POINT probe{300, 100};
  // (The NSIS peer's welcome page is white there too.)
  const COLORREF painted = GetSysColor(
      wcscmp(windowClass, L"TForm1") == 0 || wcscmp(windowClass, L"#32770") == 0 ? COLOR_WINDOW
                                                                                 : COLOR_BTNFACE);
  auto start = Clock::now();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      platform::win32::Widen(folder).c_str(), &startup, &info))
    return {};
  HWND window = nullptr;
  Launch launch;
  for (int spin = 0; spin < 200000 && !window; ++spin) {
    auto windows = driver::TopLevelWindows(info.dwProcessId, windowClass);
    window = windows.empty() ? nullptr : windows.front();
    if (!window) Sleep(1);
  }
  while (window && ScreenPixel(window, probe) != painted && Milliseconds(start) < 20000) Sleep(1);
  launch.paintedMs = Milliseconds(start);
  WaitForInputIdle(info.hProcess, 20000);
  launch.shownMs = Milliseconds(start);
  if (afterShown) afterShown(info.dwProcessId, window);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  K32GetProcessMemoryInfo(info.hProcess, &memory, sizeof memory);
  launch.peakBytes = memory.PeakWorkingSetSize;
  TerminateProcess(info.hProcess, 0);
  WaitForSingleObject(info.hProcess, 5000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return launch;
}

// A package of `mb` megabytes in one file, as a large map or music pack is.
void WriteLargePackage(const std::string& file, std::size_t mb) {
  std::string content(mb << 20, '\0');
  for (std::size_t i = 0; i < content.size(); i += 512) content[i] = static_cast<char>(i >> 9);
  std::string manifest =
      "[Setup]\r\nProduct=OstvaneBench\r\nGroup=BenchGroup\r\n\r\n[BenchGroup]\r\n"
      "File=(Src=Music\\Bench.umx)\r\n";
  driver::WriteTextFile(file, testsupport::WriteUmod({{"Music\\Bench.umx", content},
                                                      {"System\\Manifest.ini", manifest, 3}}));
}

// The package installed by the unattended run (the game's installer would not
// find the game: it is not registered) against the system's copy of the same
// bytes on the same drive; the run's peak working set.
// In a process of its own (its peak working set is the install's): the
// package opened and installed as the wizard's page 4 does, one read with
// the CRC on the way. Writes "milliseconds peak-bytes" to `result`.
int InstallChild(const std::string& game, const std::string& package, const std::string& result) {
  platform::win32::Win32FileSystem fs;
  platform::NullLog log;
  auto start = Clock::now();
  integration::OpenedPackage opened;
  bool ok = integration::OpenPackage(fs, package, opened, log, false).empty() &&
            integration::InstallPackage(fs, opened, game, log).ok;
  double ms = Milliseconds(start);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  driver::WriteTextFile(result,
                        std::to_string(ms) + " " + std::to_string(memory.PeakWorkingSetSize));
  return ok ? 0 : 1;
}

// An upgrade in a process of its own ("upgrade-child"): the earlier
// version installed first, then the new one over it (timed) with what the
// first left as the earlier record, as the wizard's page 4 has it.
int UpgradeChild(const std::string& game, const std::string& earlier, const std::string& package,
                 const std::string& result) {
  platform::win32::Win32FileSystem fs;
  platform::NullLog log;
  integration::OpenedPackage first;
  if (!integration::OpenPackage(fs, earlier, first, log, false).empty()) return 1;
  integration::InstallResult installed = integration::InstallPackage(fs, first, game, log);
  if (!installed.ok) return 1;
  integration::InstalledGame previous;
  previous.gameDir = game;
  previous.product = first.plan.product;
  previous.files = installed.files;
  previous.iniLines = installed.iniLines;
  first.file.reset();
  auto start = Clock::now();
  integration::OpenedPackage opened;
  bool ok = integration::OpenPackage(fs, package, opened, log, false).empty() &&
            integration::InstallPackage(fs, opened, game, log, nullptr, &previous).ok;
  driver::WriteTextFile(result, std::to_string(Milliseconds(start)) + " 0");
  return ok ? 0 : 1;
}

// Runs `command` to its end; its exit code.
DWORD RunToEnd(std::wstring command, const std::string& folder, PROCESS_MEMORY_COUNTERS* memory) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      platform::win32::Widen(folder).c_str(), &startup, &info))
    return 1;
  WaitForSingleObject(info.hProcess, 600000);
  if (memory) {
    memory->cb = sizeof *memory;
    K32GetProcessMemoryInfo(info.hProcess, memory, sizeof *memory);
  }
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

// The system's copy of `package` to `target`, in ms; with `flush`, until
// the copy is on the disk.
double TimedCopy(const std::string& package, const std::string& target, bool flush) {
  DeleteFileW(platform::win32::Widen(target).c_str());
  auto start = Clock::now();
  CopyFileW(platform::win32::Widen(package).c_str(), platform::win32::Widen(target).c_str(), FALSE);
  if (flush) {
    platform::win32::UniqueFile copied(CreateFileW(platform::win32::Widen(target).c_str(),
                                                   GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (copied) FlushFileBuffers(copied.get());
  }
  return Milliseconds(start);
}

// The install in a process of its own ("install-child"): its exit code, the
// time it reports and its peak working set.
// With `earlier`, the upgrade from it ("upgrade-child").
DWORD TimedInstallChild(const std::string& game, const std::string& package,
                        const std::string& result, const std::string& folder, double& ms,
                        std::size_t& peak, const std::string& earlier = "") {
  auto quoted = [](const std::string& text) {
    return L" \"" + platform::win32::Widen(text) + L"\"";
  };
  std::wstring command = quoted(driver::TestProgramFolder() + "\\bench.exe").substr(1) +
                         (earlier.empty() ? L" install-child" : L" upgrade-child") + quoted(game) +
                         (earlier.empty() ? L"" : quoted(earlier)) + quoted(package) +
                         quoted(result);
  DWORD code = RunToEnd(command, folder, nullptr);
  ms = 0;
  std::size_t bytes = 0;
  std::sscanf(driver::ReadTextFile(result).c_str(), "%lf %zu", &ms, &bytes);
  peak = std::max(peak, bytes);
  return code;
}

void BenchInstall(const std::string& root, const std::string& program) {
  const std::size_t mb = 200;
  std::string game = root + "\\game";
  driver::MakeFolders(game + "\\System");
  driver::WriteTextFile(game + "\\System\\UnrealTournament.exe", "stands in for the game");
  WriteLargePackage(program + "\\OstvaneDemo.umod", mb);
  const std::string package = program + "\\OstvaneDemo.umod";
  const std::string result = root + "\\install-result.txt";
  const std::string manifest = "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n";
  std::vector<double> install, unattended, copy, copyFlushed;
  std::size_t peak = 0, unattendedPeak = 0;
  auto fresh = [&] {
    driver::RemoveTree(game + "\\Music");
    driver::WriteTextFile(game + "\\System\\Manifest.ini", manifest);
  };
  auto installed = [&] {
    return driver::ReadTextFile(game + "\\Music\\Bench.umx").size() == (mb << 20);
  };
  for (int run = 0; run < 5; ++run) {
    copy.push_back(TimedCopy(package, game + "\\copy.umod", false));
    // The floor of an install that keeps its files through a power cut:
    // the same copy, then on the disk.
    copyFlushed.push_back(TimedCopy(package, game + "\\copy.umod", true));

    fresh();
    double ms = 0;
    DWORD code = TimedInstallChild(game, package, result, program, ms, peak);
    install.push_back(ms);
    if (code != 0 || !installed()) std::printf("  the install did not complete\n");

    fresh();
    PROCESS_MEMORY_COUNTERS memory{};
    auto start = Clock::now();
    code = RunToEnd(L"\"" + platform::win32::Widen(program + "\\InstallOstvane.exe") +
                        L"\" /silent /tasks=desktop,package /dir=\"" +
                        platform::win32::Widen(game) + L"\"",
                    program, &memory);
    unattended.push_back(Milliseconds(start));
    unattendedPeak = std::max<std::size_t>(unattendedPeak, memory.PeakWorkingSetSize);
    if (code != 0 || !installed())
      std::printf("  the unattended run did not complete (exit code %lu)\n", code);
  }
  Row("installing a 200 MB package", Median(install), Median(copy), "ms", 1.3);
  Row("  against the copy flushed to the disk", Median(install), Median(copyFlushed), "ms", 1.1);
  std::printf("  peak working set while installing: %.1f MB (goal: under 32 MB)\n",
              peak / 1048576.0);
  std::printf(
      "  the whole unattended run (process start, the package checked before anything is "
      "written, then copied): %.1f ms (%.2f of the copy), peak working set %.1f MB\n",
      Median(unattended), Median(unattended) / Median(copy), unattendedPeak / 1048576.0);
}

// A package of `count` files of 1 KB, "S<first>.txt" on, in folders of a
// hundred (Wine looks a new name up by reading the whole folder, so one
// folder of 30,000 would time Wine's lookups, not the copy), their bytes
// from `seed`. Its last file's path below the game.
std::string WriteSmallPackage(const std::string& package, int first, int count, char seed) {
  std::vector<testsupport::UmodFile> files;
  std::string manifest =
      "[Setup]\r\nProduct=OstvaneBench\r\nGroup=BenchGroup\r\n\r\n[BenchGroup]\r\n";
  std::string name;
  for (int i = first; i < first + count; ++i) {
    name = "Small\\" + std::to_string(i / 100) + "\\S" + std::to_string(i) + ".txt";
    files.push_back({name, std::string(1000, static_cast<char>(seed + i % 26))});
    manifest += "File=(Src=" + name + ")\r\n";
  }
  files.push_back({"System\\Manifest.ini", manifest, 3});
  driver::WriteTextFile(package, testsupport::WriteUmod(files));
  return name;
}

void FreshGame(const std::string& game) {
  driver::RemoveTree(game + "\\Small");
  driver::WriteTextFile(game + "\\System\\Manifest.ini",
                        "[Setup]\r\nProduct=UnrealTournament\r\nGroup=UnrealTournament\r\n");
}

// A package of many small files, as a skin or voice pack is, installed as
// the wizard's page 4 does (in a process of its own) against the system's
// copy of the same bytes as one file on the same drive.
void BenchSmallFilesInstall(const std::string& root) {
  const int count = 30000;
  const std::string game = root + "\\small-game", package = root + "\\small\\OstvaneDemo.umod";
  const std::string result = root + "\\small-result.txt";
  driver::MakeFolders(game + "\\System");
  driver::MakeFolders(root + "\\small");
  driver::WriteTextFile(game + "\\System\\UnrealTournament.exe", "stands in for the game");
  const std::string last = game + "\\" + WriteSmallPackage(package, 0, count, 'a');
  std::vector<double> install, copy;
  for (int run = 0; run < 3; ++run) {
    copy.push_back(TimedCopy(package, game + "\\copy.umod", false));

    FreshGame(game);
    double ms = 0;
    std::size_t peak = 0;
    DWORD code = TimedInstallChild(game, package, result, root, ms, peak);
    install.push_back(ms);
    if (code != 0 || driver::ReadTextFile(last).size() != 1000)
      std::printf("  the install of 30,000 small files did not complete\n");
  }
  Row("installing 30,000 files of 1 KB", Median(install), Median(copy), "ms", 0);
}

// An upgrade of a package of 30,000 small files over its earlier version,
// whose files the new one ships two in three of (new bytes) and whose
// other 10,000 go, against the plain install of the new version.
void BenchSmallFilesUpgrade(const std::string& root) {
  const int count = 30000;
  const std::string game = root + "\\upgrade-game", folder = root + "\\upgrade";
  const std::string earlier = folder + "\\Earlier.umod", package = folder + "\\OstvaneDemo.umod";
  const std::string result = root + "\\upgrade-result.txt";
  driver::MakeFolders(game + "\\System");
  driver::MakeFolders(folder);
  driver::WriteTextFile(game + "\\System\\UnrealTournament.exe", "stands in for the game");
  WriteSmallPackage(earlier, 0, count, 'a');
  const std::string last = game + "\\" + WriteSmallPackage(package, count / 3, count, 'A');
  const std::string gone = game + "\\Small\\0\\S0.txt";
  std::vector<double> upgrade, install;
  for (int run = 0; run < 3; ++run) {
    FreshGame(game);
    double ms = 0;
    std::size_t peak = 0;
    DWORD code = TimedInstallChild(game, package, result, root, ms, peak);
    install.push_back(ms);
    if (code != 0 || driver::ReadTextFile(last).size() != 1000)
      std::printf("  the install of the new version did not complete\n");

    FreshGame(game);
    code = TimedInstallChild(game, package, result, root, ms, peak, earlier);
    upgrade.push_back(ms);
    if (code != 0 || driver::ReadTextFile(last).size() != 1000 ||
        GetFileAttributesW(platform::win32::Widen(gone).c_str()) != INVALID_FILE_ATTRIBUTES)
      std::printf("  the upgrade of 30,000 small files did not complete\n");
  }
  Row("upgrading 30,000 files of 1 KB", Median(upgrade), Median(install), "ms", 1.5);
}
}  // namespace

// A program made for another mod (/make) beside `program`'s wizard: a 24-bit
// artwork, a description and the demo's package carried inside. Its path,
// or empty when it could not be made.
std::string MakeModProgram(const std::string& root, const std::string& program) {
  std::string folder = root + "\\made";
  driver::MakeFolders(folder);
  const int w = 500, h = 350;
  std::string bmp(54 + w * 3 * h, '\x5A');
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (std::size_t at = 30; at < 54; ++at) bmp[at] = 0;
  driver::WriteTextFile(folder + "\\art.bmp", bmp);
  driver::WriteTextFile(folder + "\\KeldraFull.umod", testsupport::DemoPackage());
  driver::WriteTextFile(folder + "\\keldra.ini",
                        "[Mod]\r\nName=K\xC3\xA9ldra\r\nShortName=Keldra\r\nIni=Keldra.ini\r\n"
                        "Package=KeldraFull.umod\r\nArtwork=art.bmp\r\nEmbed=KeldraFull.umod\r\n");
  std::string made = folder + "\\InstallKeldra.exe";
  std::wstring command =
      platform::win32::Widen("\"" + program + "\\InstallOstvane.exe\" /silent /make=\"" + folder +
                             "\\keldra.ini\" /out=\"" + made + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return std::string();
  WaitForSingleObject(info.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code == 0 ? made : std::string();
}

// A made program reads its mod from its own file before its first page:
// its start-up beside the wizard's, in interleaved runs.
void BenchMadeProgram(const std::string& root, const std::string& program) {
  std::string made = MakeModProgram(root, program);
  if (made.empty()) {
    std::printf("  the program made for another mod could not be made\n");
    return;
  }
  std::vector<double> madeStart, ownStart, madePaint, ownPaint;
  for (int run = 0; run < kStartRuns; ++run) {
    Launch m = Start(made, program, L"TForm1");
    Launch o = Start(program + "\\InstallOstvane.exe", program, L"TForm1");
    madeStart.push_back(m.shownMs);
    madePaint.push_back(m.paintedMs);
    ownStart.push_back(o.shownMs);
    ownPaint.push_back(o.paintedMs);
  }
  std::printf("the program made for another mod (/make, package carried), beside the wizard:\n");
  Row("start-up until shown and idle", Median(madeStart), Median(ownStart), "ms", 1.05);
  Row("start-up until first painted", Median(madePaint), Median(ownPaint), "ms", 1.05);
}

// The window class a program's start-up is timed until.
const wchar_t* WindowClassOf(const std::string& exe) {
  if (exe.find("InstallOstvane") != std::string::npos) return L"TForm1";
  if (exe.find("Peer") != std::string::npos) return L"#32770";
  return L"MinimalWindow";
}

// Start-ups of the given programs in interleaved rounds: for trying a change
// to start-up against its floor and the peer without the whole bench.
void BenchStartups(const std::vector<std::string>& programs, const std::string& folder) {
  std::vector<std::vector<double>> shown(programs.size()), painted(programs.size());
  for (int run = 0; run < kStartRuns; ++run)
    for (std::size_t i = 0; i < programs.size(); ++i) {
      Launch launch = Start(programs[i], folder, WindowClassOf(programs[i]));
      shown[i].push_back(launch.shownMs);
      painted[i].push_back(launch.paintedMs);
    }
  for (std::size_t i = 0; i < programs.size(); ++i)
    std::printf("%-50s shown and idle %7.1f ms, first painted %7.1f ms\n", programs[i].c_str(),
                Median(shown[i]), Median(painted[i]));
}

// "bench install", "bench folders", "bench made": only the install's, the
// folder list's, or the made program's figures ("bench install large",
// "small" or "upgrade": only that row); "bench startup A.exe B.exe...": only
// those programs' start-ups.
int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "install-child")
    return InstallChild(argv[2], argv[3], argv[4]);
  if (argc == 6 && std::string(argv[1]) == "upgrade-child")
    return UpgradeChild(argv[2], argv[3], argv[4], argv[5]);
  driver::TempFolder root("bench");
  if (argc > 2 && std::string(argv[1]) == "startup") {
    BenchStartups(std::vector<std::string>(argv + 2, argv + argc), root.path());
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "made") {
    std::string program = root / "program";
    driver::MakeFolders(program);
    driver::CopyTo(driver::WizardExe(), program + "\\InstallOstvane.exe");
    BenchMadeProgram(root.path(), program);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "install") {
    std::string program = root / "program";
    driver::MakeFolders(program);
    driver::CopyTo(driver::WizardExe(), program + "\\InstallOstvane.exe");
    std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "large") BenchInstall(root.path(), program);
    if (only.empty() || only == "small") BenchSmallFilesInstall(root.path());
    if (only.empty() || only == "upgrade") BenchSmallFilesUpgrade(root.path());
    return 0;
  }
  std::string big = MakeFolders(root.path(), 20000);
  std::string small = MakeFolders(root.path(), 200);
  if (argc > 1 && std::string(argv[1]) == "folders") {
    BenchFolderList(small, "folder list, 200 subfolders");
    BenchFolderList(big, "folder list, 20,000 subfolders");
    return 0;
  }
  std::string program = root / "program";
  driver::MakeFolders(program);
  driver::CopyTo(driver::WizardExe(), program + "\\InstallOstvane.exe");
  std::string minimal = driver::TestProgramFolder() + "\\minimal_window.exe";
  std::string themed = driver::TestProgramFolder() + "\\minimal_themed_window.exe";

  std::printf("%-34s %14s %14s %6s   %s\n", "figure", "wizard", "floor", "ratio", "goal");
  BenchFolderList(small, "folder list, 200 subfolders");
  BenchFolderList(big, "folder list, 20,000 subfolders");

  // The installer a mod author would otherwise build (scripts/bench makes it
  // with makensis and names it here).
  const char* peerPath = std::getenv("OSTVANE_PEER");
  std::string peer = peerPath ? peerPath : "";
  if (!peer.empty()) driver::CopyTo(peer, program + "\\OstvanePeer.exe");

  std::vector<double> wizardStart, minimalStart, wizardPaint, minimalPaint, themedStart;
  std::vector<double> peerStart, peerPaint, wizardPeak, peerPeak;
  for (int run = 0; run < kStartRuns; ++run) {
    Launch wizard = Start(program + "\\InstallOstvane.exe", program, L"TForm1");
    Launch floor = Start(minimal, program, L"MinimalWindow");
    Launch themedFloor = Start(themed, program, L"MinimalWindow");
    wizardStart.push_back(wizard.shownMs);
    wizardPaint.push_back(wizard.paintedMs);
    wizardPeak.push_back(static_cast<double>(wizard.peakBytes));
    minimalStart.push_back(floor.shownMs);
    minimalPaint.push_back(floor.paintedMs);
    themedStart.push_back(themedFloor.shownMs);
    if (peer.empty()) continue;
    Launch nsis = Start(program + "\\OstvanePeer.exe", program, L"#32770");
    peerStart.push_back(nsis.shownMs);
    peerPaint.push_back(nsis.paintedMs);
    peerPeak.push_back(static_cast<double>(nsis.peakBytes));
  }
  Row("start-up until shown and idle", Median(wizardStart), Median(minimalStart), "ms", 1.2);
  Row("start-up until first painted", Median(wizardPaint), Median(minimalPaint), "ms", 1.2);
  // What of the gap any program pays that starts as the wizard must.
  std::printf(
      "  the minimal window with the wizard's manifest, common controls and COM: "
      "%.1f ms (%.2f of the floor); the wizard is %.2f of it\n",
      Median(themedStart), Median(themedStart) / Median(minimalStart),
      Median(wizardStart) / Median(themedStart));
  BenchMadeProgram(root.path(), program);
  if (!peer.empty()) {
    std::printf("beside the NSIS peer (the same four pages and work, Modern UI 2):\n");
    Row("start-up until shown and idle", Median(wizardStart), Median(peerStart), "ms", 0.7);
    Row("start-up until first painted", Median(wizardPaint), Median(peerPaint), "ms", 0.7);
    Row("peak working set on the first page", Median(wizardPeak) / 1024, Median(peerPeak) / 1024,
        "KB", 1.0);
  }

  // The wizard on page 2 at the 20,000-folder folder.
  Launch onPageTwo = Start(program + "\\InstallOstvane.exe", big, L"TForm1", [](DWORD, HWND form) {
    HWND next = GetDlgItem(form, wizard::ControlId(wizard::LayoutRow("bnNext")));
    HWND list = GetDlgItem(form, wizard::ControlId(wizard::LayoutRow("DirectoryListBox1")));
    PostMessageW(next, BM_CLICK, 0, 0);
    driver::WaitUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) > 20000; }, 60000);
  });
  Launch bare = Start(minimal, program, L"MinimalWindow");
  Row("peak working set, page 2 at 20,000", onPageTwo.peakBytes / 1024.0, bare.peakBytes / 1024.0,
      "KB", 2.0);
  BenchInstall(root.path(), program);
  BenchSmallFilesInstall(root.path());
  BenchSmallFilesUpgrade(root.path());
  return 0;
}
