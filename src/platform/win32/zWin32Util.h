#pragma once
// Private to the Win32 backend: includes <windows.h>.
// <windows.h> first: the other Win32 headers build on it.
#include <windows.h>

#include <objbase.h>
// Our interfaces use these plain names; the A/W macros would rename them.
#undef GetClassName
#undef GetWindowText

#include <string>
#include <string_view>
#include <utility>

namespace win32 {

// UTF-16 only at the Win32 boundary; everything else is UTF-8.
std::wstring Widen(std::string_view AText);
std::string Narrow(std::wstring_view AText);
// Narrow of a NUL-terminated buffer of at most ACapacity characters.
std::string NarrowBuffer(const wchar_t* ABuffer, std::size_t ACapacity);

inline HWND ToHwnd(std::uintptr_t AWnd) { return reinterpret_cast<HWND>(AWnd); }
inline std::uintptr_t FromHwnd(HWND AWnd) { return reinterpret_cast<std::uintptr_t>(AWnd); }

// A kernel handle closed with CloseHandle.
class TKernelHandle {
 public:
  TKernelHandle() = default;
  explicit TKernelHandle(HANDLE AHandle) : FHandle(AHandle) {}
  ~TKernelHandle() { Reset(); }
  TKernelHandle(TKernelHandle&& AOther) noexcept : FHandle(std::exchange(AOther.FHandle, nullptr)) {}
  TKernelHandle& operator=(TKernelHandle&& AOther) noexcept {
    if (this != &AOther) {
      Reset();
      FHandle = std::exchange(AOther.FHandle, nullptr);
    }
    return *this;
  }
  TKernelHandle(const TKernelHandle&) = delete;
  TKernelHandle& operator=(const TKernelHandle&) = delete;

  HANDLE Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
  void Reset() {
    if (*this) CloseHandle(FHandle);
    FHandle = nullptr;
  }

 private:
  HANDLE FHandle = nullptr;
};

// A movable global block; freed unless ownership went to the clipboard.
class TGlobalBlock {
 public:
  TGlobalBlock() = default;
  explicit TGlobalBlock(SIZE_T ASize);
  ~TGlobalBlock() {
    if (FHandle) GlobalFree(FHandle);
  }
  TGlobalBlock(TGlobalBlock&& AOther) noexcept : FHandle(std::exchange(AOther.FHandle, nullptr)) {}
  TGlobalBlock(const TGlobalBlock&) = delete;
  TGlobalBlock& operator=(const TGlobalBlock&) = delete;
  TGlobalBlock& operator=(TGlobalBlock&&) = delete;

  HGLOBAL Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }
  // Copies ASize bytes in; false when the block cannot be locked.
  bool Fill(const void* AData, SIZE_T ASize);
  HGLOBAL Release() { return std::exchange(FHandle, nullptr); }

 private:
  HGLOBAL FHandle = nullptr;
};

// GlobalLock for the lifetime of the object.
class TGlobalLock {
 public:
  explicit TGlobalLock(HGLOBAL AHandle) : FHandle(AHandle), FData(AHandle ? GlobalLock(AHandle) : nullptr) {}
  ~TGlobalLock() {
    if (FData) GlobalUnlock(FHandle);
  }
  TGlobalLock(const TGlobalLock&) = delete;
  TGlobalLock& operator=(const TGlobalLock&) = delete;

  void* Data() const { return FData; }
  SIZE_T Size() const { return FData ? GlobalSize(FHandle) : 0; }

 private:
  HGLOBAL FHandle;
  void* FData;
};

// An open registry key.
class TRegKey {
 public:
  TRegKey() = default;
  ~TRegKey() {
    if (FKey) RegCloseKey(FKey);
  }
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;

  HKEY Get() const { return FKey; }
  HKEY* Receive() { return &FKey; }

 private:
  HKEY FKey = nullptr;
};

// COM on this thread for the lifetime of the object (apartment threaded, as
// the shell objects want it).
class TComScope {
 public:
  TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComScope() {
    // RPC_E_CHANGED_MODE: someone else initialised COM differently; it is
    // still usable, but not ours to uninitialise.
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;
  bool Usable() const { return SUCCEEDED(FResult) || FResult == RPC_E_CHANGED_MODE; }

 private:
  HRESULT FResult;
};

// Owning pointer to a COM interface.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() { Reset(); }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  T** Receive() {
    Reset();
    return &FPtr;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
  void Reset() {
    if (FPtr) FPtr->Release();
    FPtr = nullptr;
  }

 private:
  T* FPtr = nullptr;
};

}  // namespace win32
