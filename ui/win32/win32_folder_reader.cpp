#include "ui/win32/win32_folder_reader.h"

#include <memory>

#include "ui/win32/view.h"

namespace ui::win32 {

namespace {

constexpr UINT kLookDone = WM_APP + 8;

// What a look's thread owns: nothing of the reader, which may be gone when
// a folder answers at last.
struct LookJob {
  HWND window;
  base::Job look;
  base::Job done;
  std::shared_ptr<volatile LONG> running;
};

DWORD WINAPI LookThread(void* param) {
  std::unique_ptr<LookJob> job(static_cast<LookJob*>(param));
  // Nothing may leave a thread of its own; what the look learnt is what it
  // left in its results.
  try {
    job->look();
  } catch (...) {
  }
  InterlockedDecrement(job->running.get());
  // The message owns the job from here; a window already gone drops it.
  if (PostMessageW(job->window, kLookDone, 0, reinterpret_cast<LPARAM>(job.get()))) job.release();
  return 0;
}

}  // namespace

Win32FolderReader::Win32FolderReader(ui::Application& application) : application_(application) {}

void Win32FolderReader::Look(base::Job look, base::Job done) {
  // Made at the first look, on the window's thread: nothing of it at start-up.
  if (!window_) window_ = MessageOnlyWindow(L"OstvaneFolderReader", Proc, this);
  auto job =
      std::make_unique<LookJob>(LookJob{window_.get(), std::move(look), std::move(done), running_});
  InterlockedIncrement(running_.get());
  // A small stack: a look only asks the system about one folder.
  platform::win32::UniqueKernelHandle thread(CreateThread(
      nullptr, 64 * 1024, LookThread, job.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread) {
    job.release();  // the thread's now
    return;
  }
  // No thread to be had: the look runs here, the window waits for it.
  job->look();
  InterlockedDecrement(running_.get());
  application_.Dispatch(job->done);
}

bool Win32FolderReader::LooksWaiting() const { return *running_ != 0; }

LRESULT CALLBACK Win32FolderReader::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLookDone) {
    std::unique_ptr<LookJob> job(reinterpret_cast<LookJob*>(lParam));
    auto* reader = reinterpret_cast<Win32FolderReader*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (reader && job->done) reader->application_.Dispatch(job->done);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ui::win32
