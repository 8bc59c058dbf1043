#pragma once
// RAII owners for the Win32 handles this program holds.
#include <windows.h>

#include <objbase.h>
#include <shtypes.h>

#include <utility>

namespace platform::win32 {

// Each handle kind's traits say how it is closed and which value means
// "none": most use null, file and find handles INVALID_HANDLE_VALUE.
template <typename Handle, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Empty(); }
  Handle* put() {
    reset();
    return &handle_;
  }
  Handle release() { return std::exchange(handle_, Traits::Empty()); }
  void reset(Handle handle = Traits::Empty()) {
    if (handle_ != Traits::Empty()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Empty();
};

template <typename Handle>
struct NullIsEmpty {
  static Handle Empty() { return Handle(); }
};
struct InvalidIsEmpty {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
};

struct KeyTraits : NullIsEmpty<HKEY> {
  static void Close(HKEY key) { RegCloseKey(key); }
};
template <typename Object>
struct GdiTraits : NullIsEmpty<Object> {
  static void Close(Object object) { DeleteObject(object); }
};
struct WindowTraits : NullIsEmpty<HWND> {
  static void Close(HWND window) { DestroyWindow(window); }
};
struct FindTraits : InvalidIsEmpty {
  static void Close(HANDLE find) { FindClose(find); }
};
struct FileTraits : InvalidIsEmpty {
  static void Close(HANDLE file) { CloseHandle(file); }
};
struct KernelTraits : NullIsEmpty<HANDLE> {
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

// Memory the shell and COM hand out (item lists, strings).
struct CoTaskMemTraits : NullIsEmpty<LPITEMIDLIST> {
  static void Close(LPITEMIDLIST memory) { CoTaskMemFree(memory); }
};

struct AtomTraits : NullIsEmpty<ATOM> {
  static void Close(ATOM atom) { GlobalDeleteAtom(atom); }
};
using UniqueKey = UniqueHandle<HKEY, KeyTraits>;
// A global atom: a short text another process can read by its number.
using UniqueGlobalAtom = UniqueHandle<ATOM, AtomTraits>;
using UniqueItemList = UniqueHandle<LPITEMIDLIST, CoTaskMemTraits>;
using UniqueFont = UniqueHandle<HFONT, GdiTraits<HFONT>>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiTraits<HBITMAP>>;
using UniqueWindow = UniqueHandle<HWND, WindowTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindTraits>;
using UniqueFile = UniqueHandle<HANDLE, FileTraits>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelTraits>;

// A window's device context for a moment: GetDC paired with ReleaseDC.
class ScopedWindowDC {
 public:
  explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedWindowDC(const ScopedWindowDC&) = delete;
  ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory device context, deleted with DeleteDC.
struct MemoryDCTraits : NullIsEmpty<HDC> {
  static void Close(HDC dc) { DeleteDC(dc); }
};
using UniqueMemoryDC = UniqueHandle<HDC, MemoryDCTraits>;

// An object selected into a device context until the end of the scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~ScopedSelect() {
    if (old_) SelectObject(dc_, old_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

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
  // Takes over a reference the caller holds.
  static ComPtr Adopt(T* ptr) {
    ComPtr owner;
    owner.ptr_ = ptr;
    return owner;
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  void** put_void() { return reinterpret_cast<void**>(&ptr_); }

 private:
  T* ptr_ = nullptr;
};

// A COM object of our own, born with the one reference the owner holds; it
// deletes itself when its last reference is released.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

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

}  // namespace platform::win32
