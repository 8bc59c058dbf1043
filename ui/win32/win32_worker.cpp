#include "ui/win32/win32_worker.h"

#include <memory>

#include "ui/win32/view.h"

namespace ui::win32 {

namespace {
constexpr UINT kRunJob = WM_APP + 7;
}

Win32Worker::Win32Worker(ui::Application& application) : application_(application) {}

Win32Worker::~Win32Worker() { Wait(); }

void Win32Worker::Start(base::Job work, base::Job done) {
  Wait();
  // Made at the first work, on the window's thread: nothing of it at start-up.
  if (!window_) window_ = MessageOnlyWindow(L"OstvaneWorker", Proc, this);
  work_ = std::move(work);
  done_ = std::move(done);
  thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
  if (!thread_) {
    // No thread to be had: the work runs here, the window waits for it.
    work_();
    Post(std::move(done_));
  }
}

DWORD WINAPI Win32Worker::ThreadMain(void* self) {
  auto* worker = static_cast<Win32Worker*>(self);
  worker->work_();
  worker->Post(std::move(worker->done_));
  return 0;
}

void Win32Worker::Post(base::Job job) {
  auto owned = std::make_unique<base::Job>(std::move(job));
  // The message owns the job from here; its handler takes it back.
  if (PostMessageW(window_.get(), kRunJob, 0, reinterpret_cast<LPARAM>(owned.get())))
    owned.release();
}

void Win32Worker::Wait() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

LRESULT CALLBACK Win32Worker::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunJob) {
    std::unique_ptr<base::Job> job(reinterpret_cast<base::Job*>(lParam));
    auto* worker = reinterpret_cast<Win32Worker*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (worker && *job) worker->application_.Dispatch(*job);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ui::win32
