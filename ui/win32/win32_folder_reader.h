#pragma once
// The folder reader over Win32 threads, one a look; answers reach the
// window's thread as messages to a window of its own.
#include <windows.h>

#include <memory>

#include "base/shared.h"
#include "platform/folder_reader.h"
#include "platform/win32/handles.h"
#include "ui/application.h"

namespace ui::win32 {

class Win32FolderReader : public platform::FolderReader {
 public:
  explicit Win32FolderReader(ui::Application& application);
  // Leaves every look still waiting behind: its answer is dropped. The
  // thread kept for the next look ends.
  ~Win32FolderReader() override;
  void Look(base::Job look, base::Job done) override;
  // Whether a look is still waiting for its folder. Such a look may call the
  // services it was given at any time: a program that ends while one waits
  // ends its process at once (ExitProcess), before anything it uses is
  // destroyed.
  bool LooksWaiting() const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ui::Application& application_;
  platform::win32::UniqueWindow window_;  // message-only, made at the first look
  // The number of looks under way, shared with their threads.
  std::shared_ptr<volatile LONG> running_ = base::MakeShared<volatile LONG>(0);

 public:
  // A thread whose look has ended waits for the next one, shared with it: a
  // thread started for a look takes the window a millisecond and more before
  // it asks for its folder. One waits at most; a look that finds none waiting
  // (the one there is still asking a folder that does not answer) starts its own.
  struct Spare;

 private:
  std::shared_ptr<Spare> spare_;
};

}  // namespace ui::win32
