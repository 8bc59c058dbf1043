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
  // Leaves every look still waiting behind: its answer is dropped.
  ~Win32FolderReader() override = default;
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
};

}  // namespace ui::win32
