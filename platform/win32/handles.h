#pragma once
// RAII owners for the Win32 handles this program holds.
#include <windows.h>

#include <objbase.h>

#include <utility>

namespace win32 {

template <typename Handle, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle()));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle(); }
  Handle* put() {
    reset();
    return &handle_;
  }
  void reset(Handle handle = Handle()) {
    if (handle_ != Handle()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Handle();
};

struct KeyTraits {
  static void Close(HKEY key) { RegCloseKey(key); }
};
struct GdiTraits {
  static void Close(HGDIOBJ object) { DeleteObject(object); }
};
struct WindowTraits {
  static void Close(HWND window) { DestroyWindow(window); }
};
struct FindTraits {
  static void Close(HANDLE find) {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
};
struct KernelTraits {
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

using UniqueKey = UniqueHandle<HKEY, KeyTraits>;
using UniqueFont = UniqueHandle<HFONT, GdiTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiTraits>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiTraits>;
using UniqueWindow = UniqueHandle<HWND, WindowTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindTraits>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelTraits>;

// A COM interface pointer that releases what it holds.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_) ptr_->Release();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  void** put_void() { return reinterpret_cast<void**>(&ptr_); }

 private:
  T* ptr_ = nullptr;
};

// COM for the user-interface thread, for as long as the program runs.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace win32
