// SPDX-License-Identifier: MIT
// Holds one reference to a COM interface and releases it on destruction.
#pragma once

#include <utility>

#include "com/unknown.h"

namespace tessaly::com {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Adds a reference of its own to `pointer`.
  explicit ComPtr(Interface* pointer) : pointer_(pointer) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference the caller already owns.
  static ComPtr Adopt(Interface* pointer) {
    ComPtr held;
    held.pointer_ = pointer;
    return held;
  }

  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  void Reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  // Releases what is held and hands out the slot for an out-parameter.
  Interface** Receive() {
    Reset();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  // QueryInterface for `iid` into `target`.
  template <typename Other>
  HRESULT As(REFIID iid, ComPtr<Other>& target) const {
    if (pointer_ == nullptr) return E_POINTER;
    return pointer_->QueryInterface(iid, target.ReceiveVoid());
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace tessaly::com
