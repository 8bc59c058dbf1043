// The folder reader over threads: a look that waits for its folder holds up
// no other, each answer comes back on the window's thread, and a reader that
// goes leaves no thread of its own waiting for looks.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "ui/application.h"
#include "ui/win32/message_box.h"
#include "ui/win32/win32_folder_reader.h"

namespace {

// Pumps the window's messages until `done` or five seconds.
template <typename Done>
bool PumpUntil(Done done) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 5000) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

struct Event {
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(handle); }
};

TEST(FolderReader, ALookThatWaitsHoldsUpNoOtherAndEachAnswersOnTheWindowsThread) {
  ui::win32::Win32Dialogs dialogs;
  ui::Application application(dialogs);
  ui::win32::Win32FolderReader reader(application);
  const DWORD window = GetCurrentThreadId();
  // One look ends first, so that a thread is left waiting for the next.
  bool firstDone = false;
  reader.Look([] {}, [&] { firstDone = true; });
  ASSERT_TRUE(PumpUntil([&] { return firstDone; }));

  auto release = std::make_shared<Event>();
  DWORD lateThread = 0, doneThread = 0;
  bool lateDone = false;
  reader.Look(
      [release, &lateThread] {
        lateThread = GetCurrentThreadId();
        WaitForSingleObject(release->handle, 20000);
      },
      [&] { lateDone = true; });
  // Looks made while the first still waits: each answers at once.
  for (int i = 0; i < 3; ++i) {
    bool done = false;
    DWORD lookThread = 0;
    reader.Look([&lookThread] { lookThread = GetCurrentThreadId(); },
                [&] { done = true, doneThread = GetCurrentThreadId(); });
    ASSERT_TRUE(PumpUntil([&] { return done; })) << "look " << i << " waited for the late one";
    EXPECT_NE(lookThread, window);
    EXPECT_EQ(doneThread, window);
  }
  EXPECT_FALSE(lateDone);
  EXPECT_TRUE(reader.LooksWaiting());
  SetEvent(release->handle);
  ASSERT_TRUE(PumpUntil([&] { return lateDone; }));
  EXPECT_NE(lateThread, window);
  EXPECT_FALSE(reader.LooksWaiting());
}

TEST(FolderReader, AReaderThatGoesEndsTheThreadLeftWaitingForLooks) {
  ui::win32::Win32Dialogs dialogs;
  ui::Application application(dialogs);
  HANDLE thread = nullptr;
  {
    ui::win32::Win32FolderReader reader(application);
    bool done = false;
    reader.Look(
        [&thread] {
          DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                          SYNCHRONIZE, FALSE, 0);
        },
        [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_NE(thread, nullptr);
    // Its thread meanwhile goes to wait for the next look.
    Sleep(300);
  }
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

}  // namespace
