// SPDX-License-Identifier: MIT
// Media types: the GUIDs that name a stream's kind, the wave format block
// with its Windows layout and AM_MEDIA_TYPE (the platform's own on Windows),
// and on both platforms the helpers and CMediaType, which owns its format
// block.
#pragma once

#include <cstddef>

#include "com/unknown.h"

#ifdef _WIN32

#include <mmreg.h>
#include <strmif.h>
#include <uuids.h>

#else

// {73647561-0000-0010-8000-00AA00389B71} 'auds'
DEFINE_GUID(MEDIATYPE_Audio, 0x73647561, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
            0x71);
// {73646976-0000-0010-8000-00AA00389B71} 'vids'
DEFINE_GUID(MEDIATYPE_Video, 0x73646976, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
            0x71);
// {00000001-0000-0010-8000-00AA00389B71}
DEFINE_GUID(MEDIASUBTYPE_PCM, 0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
            0x71);
// {00000003-0000-0010-8000-00AA00389B71}
DEFINE_GUID(MEDIASUBTYPE_IEEE_FLOAT, 0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
            0x9B, 0x71);
// {05589F81-C356-11CE-BF01-00AA0055595A}
DEFINE_GUID(FORMAT_WaveFormatEx, 0x05589F81, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55,
            0x59, 0x5A);
// {0F6417D6-C318-11D0-A43F-00A0C9223196}
DEFINE_GUID(FORMAT_None, 0x0F6417D6, 0xC318, 0x11D0, 0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31,
            0x96);

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Packed as on Windows: 18 bytes, no padding.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;  // CoTaskMemAlloc'd
};

#endif  // _WIN32

// Frees the format block (and releases pUnk) of a media type; the structure stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees the format block and the structure, for types handed out with CoTaskMemAlloc.
void DeleteMediaType(AM_MEDIA_TYPE* mt);
// Deep copy into an uninitialised `target`.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// An audio media type for a wave format, with the format block when `setFormat`.
HRESULT CreateAudioMediaType(const WAVEFORMATEX* format, AM_MEDIA_TYPE* mt, BOOL setFormat);

class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majorType);
  CMediaType(const AM_MEDIA_TYPE& other);
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const AM_MEDIA_TYPE& other);
  CMediaType& operator=(const CMediaType& other);
  ~CMediaType();

  // Same major type, subtype, format type and format bytes.
  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }

  BOOL IsValid() const { return majortype != GUID_NULL; }

  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  void SetSampleSize(ULONG size);
  ULONG GetSampleSize() const { return lSampleSize; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

  ULONG FormatLength() const { return cbFormat; }
  BYTE* Format() const { return pbFormat; }
  // Copies `length` bytes as the new format block.
  BOOL SetFormat(const BYTE* format, ULONG length);
  // Replaces the format block by an uninitialised one of `length` bytes.
  BYTE* AllocFormatBuffer(ULONG length);
  void ResetFormatBuffer();

 private:
  void InitMediaType();
  void Assign(const AM_MEDIA_TYPE& other);
};

namespace tessaly::dshow {

// A PCM wave format with the derived fields (block alignment, byte rate) filled in.
WAVEFORMATEX MakePcmWaveFormat(DWORD samplesPerSecond, WORD channels, WORD bitsPerSample);
// MEDIATYPE_Audio / MEDIASUBTYPE_PCM / FORMAT_WaveFormatEx for that format.
CMediaType MakePcmMediaType(DWORD samplesPerSecond, WORD channels, WORD bitsPerSample);

}  // namespace tessaly::dshow
