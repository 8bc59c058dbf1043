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
  std::shared_ptr<Win32FolderReader::Spare> spare;
};

}  // namespace

struct Win32FolderReader::Spare {
  Spare() { InitializeCriticalSection(&lock); }
  ~Spare() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  // Set when `next` holds a look for the waiting thread, or the reader is gone.
  platform::win32::UniqueKernelHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  bool waiting = false;  // a thread waits for `next`
  bool closing = false;  // the reader is gone: the waiting thread ends
  LookJob* next = nullptr;
};

namespace {

// The job handed to the waiting thread, or null when none is waiting.
LookJob* WaitForNext(Win32FolderReader::Spare& spare) {
  EnterCriticalSection(&spare.lock);
  if (spare.closing || spare.waiting || !spare.wake) {
    LeaveCriticalSection(&spare.lock);
    return nullptr;
  }
  spare.waiting = true;
  LookJob* next = nullptr;
  while (!next && !spare.closing) {
    LeaveCriticalSection(&spare.lock);
    WaitForSingleObject(spare.wake.get(), INFINITE);
    EnterCriticalSection(&spare.lock);
    next = spare.next;
  }
  spare.next = nullptr;
  spare.waiting = false;
  LeaveCriticalSection(&spare.lock);
  return next;
}

DWORD WINAPI LookThread(void* param) {
  std::unique_ptr<LookJob> job(static_cast<LookJob*>(param));
  // The spare outlives the jobs it hands on, whoever lets go of it last.
  std::shared_ptr<Win32FolderReader::Spare> spare = job->spare;
  while (job) {
    // Nothing may leave a thread of its own; what the look learnt is what it
    // left in its results.
    try {
      job->look();
    } catch (...) {
    }
    InterlockedDecrement(job->running.get());
    // The message owns the job from here; a window already gone drops it.
    if (PostMessageW(job->window, kLookDone, 0, reinterpret_cast<LPARAM>(job.get()))) job.release();
    job.reset(WaitForNext(*spare));
  }
  return 0;
}

}  // namespace

Win32FolderReader::Win32FolderReader(ui::Application& application)
    : application_(application), spare_(base::MakeShared<Spare>()) {}

Win32FolderReader::~Win32FolderReader() {
  EnterCriticalSection(&spare_->lock);
  spare_->closing = true;
  if (spare_->wake) SetEvent(spare_->wake.get());
  LeaveCriticalSection(&spare_->lock);
}

void Win32FolderReader::Look(base::Job look, base::Job done) {
  // Made at the first look, on the window's thread: nothing of it at start-up.
  if (!window_) window_ = MessageOnlyWindow(L"OstvaneFolderReader", Proc, this);
  auto job = std::make_unique<LookJob>(
      LookJob{window_.get(), std::move(look), std::move(done), running_, spare_});
  InterlockedIncrement(running_.get());
  EnterCriticalSection(&spare_->lock);
  bool handed = spare_->waiting && !spare_->next;
  if (handed) {
    spare_->next = job.release();  // the waiting thread's now
    SetEvent(spare_->wake.get());
  }
  LeaveCriticalSection(&spare_->lock);
  if (handed) return;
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
