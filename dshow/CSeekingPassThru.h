// SPDX-License-Identifier: MIT
// IMediaSeeking on a transform's output pin, passed through to the pin
// upstream of the filter's input: a graph seeks through the renderer, the
// renderer asks the pin it is connected to, and this pin hands every call
// on to the source side, which does the seeking. The object lives inside
// the pin and shares its identity and reference count.
#pragma once

#include "dshow/interfaces.h"

class CBasePin;

class CSeekingPassThru final : public IMediaSeeking {
 public:
  // `owner` answers QueryInterface, AddRef and Release; `input` is the
  // filter's input pin, whose connected pin receives every call.
  CSeekingPassThru(IUnknown* owner, CBasePin* input) : owner_(owner), input_(input) {}
  CSeekingPassThru(const CSeekingPassThru&) = delete;
  CSeekingPassThru& operator=(const CSeekingPassThru&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    return owner_->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }

  // Each answers VFW_E_NOT_CONNECTED while the input is unconnected and
  // E_NOTIMPL when the upstream pin cannot seek; otherwise upstream's answer.
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                            DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

 private:
  // Runs `call` on the upstream pin's IMediaSeeking.
  template <typename Call>
  HRESULT Upstream(Call call);

  IUnknown* owner_;
  CBasePin* input_;
};
