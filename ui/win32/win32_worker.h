#pragma once
// The worker over a Win32 thread; finished work and posted jobs reach the
// window's thread as messages to a window of its own.
#include <windows.h>

#include "platform/win32/handles.h"
#include "platform/worker.h"
#include "ui/application.h"

namespace ui::win32 {

class Win32Worker : public platform::Worker {
 public:
  explicit Win32Worker(ui::Application& application);
  ~Win32Worker() override;  // waits for the work
  void Start(base::Job work, base::Job done) override;
  void Post(base::Job job) override;
  void Wait() override;

 private:
  static DWORD WINAPI ThreadMain(void* self);
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ui::Application& application_;
  platform::win32::UniqueWindow
      window_;  // message-only, made at the first Start: receives the posted jobs
  platform::win32::UniqueKernelHandle thread_;
  base::Job work_;
  base::Job done_;
};

}  // namespace ui::win32
