// SPDX-License-Identifier: MIT
#include "dshow/media_types.h"

#include <cstring>

void FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.pbFormat != nullptr) CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk != nullptr) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return;
  FreeMediaType(*mt);
  CoTaskMemFree(mt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (target == nullptr || source == nullptr) return E_POINTER;
  *target = *source;
  if (source->cbFormat != 0 && source->pbFormat != nullptr) {
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (target->pbFormat == nullptr) {
      target->cbFormat = 0;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
  } else {
    target->pbFormat = nullptr;
    target->cbFormat = 0;
  }
  if (target->pUnk != nullptr) target->pUnk->AddRef();
  return S_OK;
}

HRESULT CreateAudioMediaType(const WAVEFORMATEX* format, AM_MEDIA_TYPE* mt, BOOL setFormat) {
  if (format == nullptr || mt == nullptr) return E_POINTER;
  *mt = AM_MEDIA_TYPE{};
  mt->majortype = MEDIATYPE_Audio;
  // A wave subtype is its format tag in the first field of the PCM GUID.
  mt->subtype = MEDIASUBTYPE_PCM;
  mt->subtype.Data1 = format->wFormatTag;
  mt->bFixedSizeSamples = TRUE;
  mt->lSampleSize = format->nBlockAlign;
  mt->formattype = FORMAT_WaveFormatEx;
  if (setFormat != FALSE) {
    const ULONG length = sizeof(WAVEFORMATEX) + format->cbSize;
    mt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (mt->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(mt->pbFormat, format, length);
    mt->cbFormat = length;
  }
  return S_OK;
}

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {
  InitMediaType();
}

CMediaType::CMediaType(const GUID* majorType) : CMediaType() {
  majortype = *majorType;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) : AM_MEDIA_TYPE{} {
  Assign(other);
}

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} {
  Assign(other);
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other) {
  if (&other != this) {
    FreeMediaType(*this);
    Assign(other);
  }
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
  return *this = static_cast<const AM_MEDIA_TYPE&>(other);
}

CMediaType::~CMediaType() {
  FreeMediaType(*this);
}

void CMediaType::InitMediaType() {
  static_cast<AM_MEDIA_TYPE&>(*this) = AM_MEDIA_TYPE{};
  bFixedSizeSamples = TRUE;
  lSampleSize = 1;
}

void CMediaType::Assign(const AM_MEDIA_TYPE& other) {
  if (FAILED(CopyMediaType(this, &other))) {
    // Out of memory: keep the GUIDs, drop the format block.
    pbFormat = nullptr;
    cbFormat = 0;
  }
}

bool CMediaType::operator==(const CMediaType& other) const {
  if (majortype != other.majortype || subtype != other.subtype || formattype != other.formattype ||
      cbFormat != other.cbFormat) {
    return false;
  }
  return cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0;
}

void CMediaType::SetSampleSize(ULONG size) {
  lSampleSize = size;
  bFixedSizeSamples = size != 0 ? TRUE : FALSE;
}

BOOL CMediaType::SetFormat(const BYTE* format, ULONG length) {
  BYTE* buffer = AllocFormatBuffer(length);
  if (buffer == nullptr && length != 0) return FALSE;
  if (length != 0) std::memcpy(buffer, format, length);
  return TRUE;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  ResetFormatBuffer();
  if (length == 0) return nullptr;
  pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
  cbFormat = pbFormat != nullptr ? length : 0;
  return pbFormat;
}

void CMediaType::ResetFormatBuffer() {
  if (pbFormat != nullptr) CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

namespace tessaly::dshow {

WAVEFORMATEX MakePcmWaveFormat(DWORD samplesPerSecond, WORD channels, WORD bitsPerSample) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = samplesPerSecond;
  format.wBitsPerSample = bitsPerSample;
  format.nBlockAlign = static_cast<WORD>(channels * ((bitsPerSample + 7) / 8));
  format.nAvgBytesPerSec = samplesPerSecond * format.nBlockAlign;
  format.cbSize = 0;
  return format;
}

CMediaType MakePcmMediaType(DWORD samplesPerSecond, WORD channels, WORD bitsPerSample) {
  const WAVEFORMATEX format = MakePcmWaveFormat(samplesPerSecond, channels, bitsPerSample);
  AM_MEDIA_TYPE raw{};
  CMediaType type;
  if (SUCCEEDED(CreateAudioMediaType(&format, &raw, TRUE))) type = raw;
  FreeMediaType(raw);
  return type;
}

}  // namespace tessaly::dshow
