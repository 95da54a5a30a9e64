#include "filter/CCutAnalyzerFilter.h"

#include <cstring>
#include <new>

#include "analyzer/CCutAnalyzer.h"

namespace {

constexpr std::int32_t kParameterEnabled = kParameterAnalysisEnabled;
constexpr std::int32_t kModeDefault = 10;
constexpr std::int32_t kModeLevel = 11;

// REFERENCE_TIME units (100 ns) in the 0.1 s steps of the start offset.
constexpr std::int64_t kUnitsPerTenthSecond = 1'000'000;

std::unique_ptr<tessaly::ICutAnalyzer> NewAnalyzer() {
  try {
    return std::make_unique<tessaly::CCutAnalyzer>(g_hInst);
  } catch (const std::bad_alloc&) {
    return nullptr;  // not reported: the filter still passes audio through
  }
}

}  // namespace

CUnknown* WINAPI CCutAnalyzerFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  if (phr == nullptr) return nullptr;
  auto* filter = new (std::nothrow) CCutAnalyzerFilter(outer, phr);
  if (filter == nullptr) *phr = E_OUTOFMEMORY;
  return filter;
}

CCutAnalyzerFilter::CCutAnalyzerFilter(LPUNKNOWN outer, HRESULT* phr)
    : CCutAnalyzerFilter(outer, phr, nullptr) {
  analyzer = NewAnalyzer();
}

CCutAnalyzerFilter::CCutAnalyzerFilter(LPUNKNOWN outer, HRESULT* phr,
                                       std::unique_ptr<tessaly::ICutAnalyzer> analyzerIn)
    : CTransInPlaceFilter(NAME("Tessaly (Morvane)"), outer, CLSID_CutAnalyzerFilter, phr, true),
      analyzer(std::move(analyzerIn)) {}

// No finish pass here: a stream still open when the filter goes is dropped.
CCutAnalyzerFilter::~CCutAnalyzerFilter() {
  analyzer.reset();
  programmeCopy.clear();
  commercialCopy.clear();
}

STDMETHODIMP CCutAnalyzerFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_ICutAnalyzerControl) {
    return GetInterface(static_cast<ICutAnalyzerControl*>(this), ppv);
  }
  if (riid == IID_ICutAnalyzerFile) return GetInterface(static_cast<ICutAnalyzerFile*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CCutAnalyzerFilter::CheckInputType(const CMediaType* mtIn) {
  if (mtIn == nullptr) return E_POINTER;
  if (*mtIn->Type() != MEDIATYPE_Audio) return E_INVALIDARG;
  if (*mtIn->Subtype() != MEDIASUBTYPE_PCM) return E_INVALIDARG;
  if (*mtIn->FormatType() != FORMAT_WaveFormatEx || mtIn->Format() == nullptr ||
      mtIn->FormatLength() < sizeof(WAVEFORMATEX)) {
    return E_INVALIDARG;
  }
  WAVEFORMATEX format;
  std::memcpy(&format, mtIn->Format(), sizeof format);
  if (format.nSamplesPerSec != 44100 && format.nSamplesPerSec != 48000) return E_INVALIDARG;
  if (format.wBitsPerSample != 16 || format.nChannels != 2) return E_INVALIDARG;

  sampleRate = static_cast<std::int32_t>(format.nSamplesPerSec);
  bitsPerSample = format.wBitsPerSample;
  channels = format.nChannels;
  formatAccepted = true;
  return S_OK;
}

HRESULT CCutAnalyzerFilter::StartStreaming() {
  return CTransInPlaceFilter::StartStreaming();
}

void CCutAnalyzerFilter::FinishAnalysis() {
  if (!analyzer || !analysisStarted) return;
  if (mode == kModeDefault) {
    analyzer->Finish10();
  } else if (mode == kModeLevel) {
    analyzer->Finish11();
  } else {
    return;  // a mode the filter does not drive: the analysis stays started
  }
  analysisStarted = false;
  analyzer->Reset();
}

HRESULT CCutAnalyzerFilter::StopStreaming() {
  FinishAnalysis();
  return CTransInPlaceFilter::StopStreaming();
}

HRESULT CCutAnalyzerFilter::EndOfStream() {
  FinishAnalysis();
  return CTransInPlaceFilter::EndOfStream();
}

HRESULT CCutAnalyzerFilter::Transform(IMediaSample* sample) {
  if (formatAccepted && analysisEnabled && !analysisStarted && analyzer) {
    analyzer->Init(static_cast<std::uint32_t>(sampleRate), channels.value_or(0), bitsPerSample);
    analysisStarted = true;
  }
  if (sample == nullptr) return E_POINTER;

  const std::int64_t length = sample->GetActualDataLength();
  BYTE* data = nullptr;
  // A sample whose buffer cannot be reached is passed on unanalysed.
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return S_OK;

  if (formatAccepted && analysisEnabled && analysisStarted && analyzer) {
    if (mode == kModeDefault) {
      analyzer->ProcessBuffer10(data, length);
    } else if (mode == kModeLevel) {
      analyzer->ProcessBuffer11(data, length);
    }
  }
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::GetParameter(std::int32_t id, std::int32_t* value) {
  if (value == nullptr) return E_POINTER;
  if (id == kParameterEnabled) {
    *value = analysisEnabled ? 1 : 0;
    return S_OK;
  }
  if (analyzer) return analyzer->GetParameter(id, value);
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::SetParameter(std::int32_t id, std::int32_t value) {
  if (id == kParameterEnabled) {
    analysisEnabled = value == 1;
    return S_OK;
  }
  if (id == kParameterMode) mode = value;
  // The analyzer reads the value as unsigned.
  if (analyzer) return analyzer->SetParameter(id, static_cast<std::uint32_t>(value));
  return S_OK;
}

const tessaly::ResultList& CCutAnalyzerFilter::CopyFor(std::uint8_t selector) const {
  return selector == 0 ? programmeCopy : commercialCopy;
}

STDMETHODIMP CCutAnalyzerFilter::GetResultCount(std::uint8_t selector, std::int32_t* count) {
  if (count == nullptr) return E_POINTER;
  if (!analyzer) return E_FAIL;
  analyzer->GetResults(programmeCopy, commercialCopy);
  *count = static_cast<std::int32_t>(CopyFor(selector).size());
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::GetResults(std::uint8_t selector, std::int32_t count,
                                            CutResultRecord* records) {
  if (records == nullptr) return E_FAIL;
  const tessaly::ResultList& copy = CopyFor(selector);
  if (count < 0 || static_cast<std::size_t>(count) != copy.size()) return E_FAIL;
  for (std::size_t i = 0; i < copy.size(); ++i) {
    records[i] = CutResultRecord{copy[i].start, copy[i].end, copy[i].length};
  }
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::ReleaseAnalyzer() {
  analyzer.reset();
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::SetStartOffset(std::int64_t time) {
  // Whole tenths of a second, truncated toward zero; the low 32 bits count.
  const auto tenths = static_cast<std::int32_t>(time / kUnitsPerTenthSecond);
  const double seconds = tenths / 10.0;
  if (!analyzer) return E_FAIL;
  analyzer->SetStartOffset(seconds);
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::SetFileName(const char* name) {
  if (name == nullptr) return E_POINTER;
  if (!analyzer) return E_FAIL;
  analyzer->SetFileName(name);  // a name the analyzer refuses is not the host's concern
  return S_OK;
}
