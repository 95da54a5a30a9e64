// SPDX-License-Identifier: MIT
#include "dshow/CSeekingPassThru.h"

#include "dshow/CBasePin.h"
#include "dshow/call_trace.h"

template <typename Call>
HRESULT CSeekingPassThru::Upstream(Call call) {
  IPin* connected = nullptr;
  if (input_ == nullptr || FAILED(input_->ConnectedTo(&connected)) || connected == nullptr)
    return VFW_E_NOT_CONNECTED;
  void* seeking = nullptr;
  const HRESULT found = connected->QueryInterface(IID_IMediaSeeking, &seeking);
  connected->Release();
  if (FAILED(found) || seeking == nullptr) return E_NOTIMPL;
  auto* upstream = static_cast<IMediaSeeking*>(seeking);
  const HRESULT hr = call(*upstream);
  upstream->Release();
  return hr;
}

STDMETHODIMP CSeekingPassThru::GetCapabilities(DWORD* capabilities) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetCapabilities");
  if (capabilities == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetCapabilities(capabilities); });
}

STDMETHODIMP CSeekingPassThru::CheckCapabilities(DWORD* capabilities) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::CheckCapabilities");
  if (capabilities == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.CheckCapabilities(capabilities); });
}

STDMETHODIMP CSeekingPassThru::IsFormatSupported(const GUID* format) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::IsFormatSupported");
  if (format == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.IsFormatSupported(format); });
}

STDMETHODIMP CSeekingPassThru::QueryPreferredFormat(GUID* format) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::QueryPreferredFormat");
  if (format == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.QueryPreferredFormat(format); });
}

STDMETHODIMP CSeekingPassThru::GetTimeFormat(GUID* format) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetTimeFormat");
  if (format == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetTimeFormat(format); });
}

STDMETHODIMP CSeekingPassThru::IsUsingTimeFormat(const GUID* format) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::IsUsingTimeFormat");
  if (format == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.IsUsingTimeFormat(format); });
}

STDMETHODIMP CSeekingPassThru::SetTimeFormat(const GUID* format) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::SetTimeFormat");
  if (format == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.SetTimeFormat(format); });
}

STDMETHODIMP CSeekingPassThru::GetDuration(LONGLONG* duration) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetDuration");
  if (duration == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetDuration(duration); });
}

STDMETHODIMP CSeekingPassThru::GetStopPosition(LONGLONG* stop) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetStopPosition");
  if (stop == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetStopPosition(stop); });
}

STDMETHODIMP CSeekingPassThru::GetCurrentPosition(LONGLONG* current) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetCurrentPosition");
  if (current == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetCurrentPosition(current); });
}

STDMETHODIMP CSeekingPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat,
                                                 LONGLONG source, const GUID* sourceFormat) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::ConvertTimeFormat");
  if (target == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) {
    return s.ConvertTimeFormat(target, targetFormat, source, sourceFormat);
  });
}

STDMETHODIMP CSeekingPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                            DWORD stopFlags) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::SetPositions");
  return Upstream(
      [&](IMediaSeeking& s) { return s.SetPositions(current, currentFlags, stop, stopFlags); });
}

STDMETHODIMP CSeekingPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetPositions");
  return Upstream([&](IMediaSeeking& s) { return s.GetPositions(current, stop); });
}

STDMETHODIMP CSeekingPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetAvailable");
  return Upstream([&](IMediaSeeking& s) { return s.GetAvailable(earliest, latest); });
}

STDMETHODIMP CSeekingPassThru::SetRate(double rate) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::SetRate");
  return Upstream([&](IMediaSeeking& s) { return s.SetRate(rate); });
}

STDMETHODIMP CSeekingPassThru::GetRate(double* rate) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetRate");
  if (rate == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetRate(rate); });
}

STDMETHODIMP CSeekingPassThru::GetPreroll(LONGLONG* preroll) {
  TRACE_CALL_AT("output pin", "IMediaSeeking::GetPreroll");
  if (preroll == nullptr) return E_POINTER;
  return Upstream([&](IMediaSeeking& s) { return s.GetPreroll(preroll); });
}
