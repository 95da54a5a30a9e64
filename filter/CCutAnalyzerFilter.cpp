// SPDX-License-Identifier: MIT
#include "filter/CCutAnalyzerFilter.h"

#include <cstring>
#include <new>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/parameter_ids.h"

namespace {

// The filter hands the host's parameter ids and values to the analyzer as
// they are: the public names must mean the analyzer's ids.
constexpr bool SameId(std::int32_t hostId, tessaly::ParameterId id) {
  return hostId == static_cast<std::int32_t>(id);
}
static_assert(SameId(kParameterStateSmoothingSpan, tessaly::ParameterId::kStateSmoothingSpan));
static_assert(SameId(kParameterStoredOnly2, tessaly::ParameterId::kStoredOnly2));
static_assert(SameId(kParameterBlockLength, tessaly::ParameterId::kBlockLength));
static_assert(SameId(kParameterRatioCentre, tessaly::ParameterId::kRatioCentre));
static_assert(SameId(kParameterStoredOnly5, tessaly::ParameterId::kStoredOnly5));
static_assert(SameId(kParameterStoredOnly6, tessaly::ParameterId::kStoredOnly6));
static_assert(SameId(kParameterVariant, tessaly::ParameterId::kVariant));
static_assert(SameId(kParameterFixedSeven, tessaly::ParameterId::kFixedSeven));
static_assert(SameId(kParameterAnalysisEnabled, tessaly::ParameterId::kAnalysisEnabled));
static_assert(SameId(kParameterMode, tessaly::ParameterId::kMode));
static_assert(SameId(kParameterLengthClass, tessaly::ParameterId::kLengthClass));
static_assert(SameId(kParameterLengthLimitOverride, tessaly::ParameterId::kLengthLimitOverride));
static_assert(kVariantAlternativeRules ==
              static_cast<std::int32_t>(tessaly::Variant::kAlternativeRules));
static_assert(kVariantStandardRules == static_cast<std::int32_t>(tessaly::Variant::kStandardRules));
static_assert(kVariantAlternativeRulesWeightFive ==
              static_cast<std::int32_t>(tessaly::Variant::kAlternativeRulesWeightFive));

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
    : CCutAnalyzerFilter(outer, phr, NewAnalyzer()) {}

CCutAnalyzerFilter::CCutAnalyzerFilter(LPUNKNOWN outer, HRESULT* phr,
                                       std::unique_ptr<tessaly::ICutAnalyzer> analyzer)
    : CTransInPlaceFilter(NAME("Tessaly (Morvane)"), outer, CLSID_CutAnalyzerFilter, phr, true),
      session_(std::move(analyzer)) {}

// No finish pass here: a stream still open when the filter goes is dropped.
CCutAnalyzerFilter::~CCutAnalyzerFilter() = default;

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

  CAutoLock lock(&sessionLock_);
  session_.AcceptFormat(static_cast<std::int32_t>(format.nSamplesPerSec), format.nChannels,
                        format.wBitsPerSample);
  return S_OK;
}

HRESULT CCutAnalyzerFilter::StartStreaming() {
  return CTransInPlaceFilter::StartStreaming();
}

HRESULT CCutAnalyzerFilter::StopStreaming() {
  {
    CAutoLock lock(&sessionLock_);
    session_.FinishStream();
  }
  return CTransInPlaceFilter::StopStreaming();
}

HRESULT CCutAnalyzerFilter::EndOfStream() {
  {
    CAutoLock lock(&sessionLock_);
    session_.FinishStream();
  }
  return CTransInPlaceFilter::EndOfStream();
}

HRESULT CCutAnalyzerFilter::Transform(IMediaSample* sample) {
  CAutoLock lock(&sessionLock_);
  session_.BeginBuffer();
  if (sample == nullptr) return E_POINTER;

  const std::int64_t length = sample->GetActualDataLength();
  BYTE* data = nullptr;
  // A sample whose buffer cannot be reached is passed on unanalysed.
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return S_OK;

  session_.AnalyseBuffer(data, length);
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::GetParameter(std::int32_t id, std::int32_t* value) {
  if (value == nullptr) return E_POINTER;
  CAutoLock lock(&sessionLock_);
  return session_.GetParameter(id, *value);
}

STDMETHODIMP CCutAnalyzerFilter::SetParameter(std::int32_t id, std::int32_t value) {
  CAutoLock lock(&sessionLock_);
  return session_.SetParameter(id, value);
}

const tessaly::ResultList& CCutAnalyzerFilter::CopyFor(std::uint8_t selector) const {
  return selector == 0 ? session_.ProgrammeCopy() : session_.CommercialCopy();
}

STDMETHODIMP CCutAnalyzerFilter::GetResultCount(std::uint8_t selector, std::int32_t* count) {
  if (count == nullptr) return E_POINTER;
  CAutoLock lock(&sessionLock_);
  if (!session_.RefreshResults()) return E_FAIL;
  *count = static_cast<std::int32_t>(CopyFor(selector).size());
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::GetResults(std::uint8_t selector, std::int32_t count,
                                            CutResultRecord* records) {
  if (records == nullptr) return E_FAIL;
  CAutoLock lock(&sessionLock_);
  const tessaly::ResultList& copy = CopyFor(selector);
  if (count < 0 || static_cast<std::size_t>(count) != copy.size()) return E_FAIL;
  for (std::size_t i = 0; i < copy.size(); ++i) {
    records[i] = CutResultRecord{copy[i].start, copy[i].end, copy[i].length};
  }
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::ReleaseAnalyzer() {
  CAutoLock lock(&sessionLock_);
  session_.ReleaseAnalyzer();
  return S_OK;
}

STDMETHODIMP CCutAnalyzerFilter::SetStartOffset(std::int64_t time) {
  CAutoLock lock(&sessionLock_);
  return session_.SetStartOffset(time) ? S_OK : E_FAIL;
}

STDMETHODIMP CCutAnalyzerFilter::SetFileName(const char* name) {
  if (name == nullptr) return E_POINTER;
  CAutoLock lock(&sessionLock_);
  return session_.SetFileName(name) ? S_OK : E_FAIL;
}
