// SPDX-License-Identifier: MIT
// Creating objects with the allocation and the constructor's result both
// checked, the object owned from the first moment.
//
//   com::ComPtr<PcmSourceFilter> source;
//   HRESULT hr = com::NewObject(source, format, producer, duration, detail);
//   if (FAILED(hr)) return hr;              // nothing leaked, `source` untouched
//
// An object whose constructor takes a trailing `HRESULT* phr` (the COM
// convention for a constructor that can fail) is given one, and a failure it
// reports there deletes the object again. NewObject is for reference-counted
// objects, which are born with no reference and deleted by their last
// Release; NewOwned is for parts such as pins that another object owns
// outright and whose references go to their owner.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "com/ComPtr.h"

namespace tessaly::com {
namespace detail {

// `new (std::nothrow) Object(args..., &hr)` or, for a constructor without
// the result parameter, `new (std::nothrow) Object(args...)`.
template <typename Object, typename... Args>
Object* Construct(HRESULT& hr, Args&&... args) {
  if constexpr (std::is_constructible_v<Object, Args&&..., HRESULT*>) {
    return new (std::nothrow) Object(std::forward<Args>(args)..., &hr);
  } else {
    return new (std::nothrow) Object(std::forward<Args>(args)...);
  }
}

}  // namespace detail

// Creates an Object held by `object` with one reference. E_OUTOFMEMORY when
// it cannot be allocated, the constructor's failure when it reports one;
// `object` is set only on success.
template <typename Object, typename... Args>
HRESULT NewObject(ComPtr<Object>& object, Args&&... args) {
  HRESULT hr = S_OK;
  Object* const created = detail::Construct<Object>(hr, std::forward<Args>(args)...);
  if (created == nullptr) return E_OUTOFMEMORY;
  ComPtr<Object> held(created);  // the first reference: releasing it deletes the object
  if (FAILED(hr)) return hr;
  object = std::move(held);
  return S_OK;
}

// Creates an Object owned by `object`, with the same checks as NewObject.
template <typename Object, typename... Args>
HRESULT NewOwned(std::unique_ptr<Object>& object, Args&&... args) {
  HRESULT hr = S_OK;
  std::unique_ptr<Object> created(detail::Construct<Object>(hr, std::forward<Args>(args)...));
  if (!created) return E_OUTOFMEMORY;
  if (FAILED(hr)) return hr;
  object = std::move(created);
  return S_OK;
}

}  // namespace tessaly::com
