// SPDX-License-Identifier: MIT
#include "graph/pcm_source_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "com/new_object.h"

namespace tessaly::graph {
namespace {

constexpr LONG kBufferCount = 4;
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;

}  // namespace

PcmSourcePin::PcmSourcePin(PcmSourceFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(NAME("PCM source output pin"), filter, lock, phr, L"Output"),
      source_(filter) {}

HRESULT PcmSourcePin::CheckMediaType(const CMediaType* mediaType) {
  return *mediaType == source_->MediaType() ? S_OK : S_FALSE;
}

HRESULT PcmSourcePin::GetMediaType(int position, CMediaType* mediaType) {
  if (mediaType == nullptr) return E_POINTER;
  if (position != 0) return S_FALSE;
  *mediaType = source_->MediaType();
  return S_OK;
}

HRESULT PcmSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  request->cBuffers = std::max(request->cBuffers, kBufferCount);
  request->cbBuffer = std::max<LONG>(
      request->cbBuffer, static_cast<LONG>(source_->FramesPerSample() * source_->BlockAlign()));
  request->cbAlign = std::max<LONG>(request->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

PcmSourceFilter::PcmSourceFilter(PcmFormat format, PcmProducer producer, int sampleDurationMs,
                                 RecordDetail detail, HRESULT* phr)
    : CBaseFilter(NAME("PCM source"), nullptr, &filterLock_, kClassId),
      format_(format),
      producer_(std::move(producer)),
      mediaType_(dshow::MakePcmMediaType(format.sampleRate, format.channels, 16)),
      framesPerSample_(std::max<std::int64_t>(1, static_cast<std::int64_t>(format.sampleRate) *
                                                     std::clamp(sampleDurationMs, 10, 1000) /
                                                     1000)),
      detail_(detail) {
  if (const HRESULT hr = com::NewOwned(pin_, this, &filterLock_); FAILED(hr)) *phr = hr;
}

PcmSourceFilter::~PcmSourceFilter() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
}

CBasePin* PcmSourceFilter::GetPin(int n) {
  return n == 0 ? pin_.get() : nullptr;
}

void PcmSourceFilter::SetProducer(PcmProducer producer) {
  CAutoLock lock(&filterLock_);
  if (IsStopped()) producer_ = std::move(producer);
}

STDMETHODIMP PcmSourceFilter::Pause() {
  CAutoLock lock(&filterLock_);
  const bool starting = IsStopped();
  const HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr) || !starting || !pin_->IsConnected()) return hr;
  if (thread_.joinable()) thread_.join();  // an earlier run that ended by itself
  {
    std::lock_guard status(statusMutex_);
    running_ = true;
    outcome_ = StreamOutcome::kStopped;
    result_ = S_OK;
    delivered_ = StreamRecord{};
  }
  stopRequested_ = false;
  thread_ = std::thread([this] { Stream(); });
  return hr;
}

STDMETHODIMP PcmSourceFilter::Stop() {
  CAutoLock lock(&filterLock_);
  stopRequested_ = true;
  // Decommitting the allocator (pin Inactive) wakes a thread waiting for a buffer.
  const HRESULT hr = CBaseFilter::Stop();
  if (thread_.joinable()) thread_.join();
  return hr;
}

std::int64_t PcmSourceFilter::FillFrames(std::int16_t* interleaved) {
  std::int64_t filled = 0;
  while (filled < framesPerSample_) {
    const std::int64_t wanted = framesPerSample_ - filled;
    const std::int64_t produced =
        producer_ ? producer_(interleaved + filled * format_.channels, wanted) : 0;
    if (produced < 0) return -1;
    if (produced == 0) break;
    filled += std::min(produced, wanted);
  }
  return filled;
}

void PcmSourceFilter::Stream() {
  const std::int64_t blockAlign = BlockAlign();
  std::vector<std::int16_t> unalignedScratch;
  std::int64_t framePosition = 0;
  bool first = true;

  while (!stopRequested_) {
    com::ComPtr<IMediaSample> sample;
    HRESULT hr = pin_->GetDeliveryBuffer(sample.Receive(), nullptr, nullptr, 0);
    if (FAILED(hr)) return Finish(StreamOutcome::kStopped, stopRequested_ ? S_OK : hr);

    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || data == nullptr ||
        sample->GetSize() < framesPerSample_ * blockAlign) {
      return Finish(StreamOutcome::kFailed, E_FAIL);
    }
    // The producer writes straight into the sample, unless an allocator
    // handed out a buffer not aligned for 16-bit samples.
    const bool aligned = reinterpret_cast<std::uintptr_t>(data) % alignof(std::int16_t) == 0;
    if (!aligned)
      unalignedScratch.resize(static_cast<std::size_t>(framesPerSample_) * format_.channels);
    const std::int64_t frames =
        FillFrames(aligned ? reinterpret_cast<std::int16_t*>(data) : unalignedScratch.data());
    if (frames < 0) return Finish(StreamOutcome::kFailed, E_FAIL);
    if (frames == 0) break;

    const auto bytes = static_cast<std::size_t>(frames * blockAlign);
    if (!aligned) std::memcpy(data, unalignedScratch.data(), bytes);
    sample->SetActualDataLength(static_cast<LONG>(bytes));
    REFERENCE_TIME start = framePosition * kUnitsPerSecond / format_.sampleRate;
    framePosition += frames;
    REFERENCE_TIME end = framePosition * kUnitsPerSecond / format_.sampleRate;
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(first ? TRUE : FALSE);
    first = false;
    {
      std::lock_guard status(statusMutex_);
      delivered_.Add(sample.Get(), data, bytes, detail_);
    }
    hr = pin_->Deliver(sample.Get());
    if (hr != S_OK) return Finish(StreamOutcome::kStopped, FAILED(hr) ? hr : S_OK);
    if (frames < framesPerSample_) break;  // the producer ran dry within this sample
  }
  if (stopRequested_) return Finish(StreamOutcome::kStopped, S_OK);
  const HRESULT hr = pin_->DeliverEndOfStream();
  Finish(SUCCEEDED(hr) ? StreamOutcome::kEndOfStream : StreamOutcome::kStopped, hr);
}

void PcmSourceFilter::Finish(StreamOutcome outcome, HRESULT result) {
  {
    std::lock_guard status(statusMutex_);
    running_ = false;
    outcome_ = outcome;
    result_ = result;
  }
  streamEnded_.notify_all();
}

bool PcmSourceFilter::WaitForStreamEnd(std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock status(statusMutex_);
  const auto ended = [this] { return !running_; };
  if (!timeout) {
    streamEnded_.wait(status, ended);
    return true;
  }
  return streamEnded_.wait_for(status, *timeout, ended);
}

StreamOutcome PcmSourceFilter::Outcome() const {
  std::lock_guard status(statusMutex_);
  return outcome_;
}

HRESULT PcmSourceFilter::StreamResult() const {
  std::lock_guard status(statusMutex_);
  return result_;
}

StreamRecord PcmSourceFilter::Delivered() const {
  std::lock_guard status(statusMutex_);
  return delivered_;
}

}  // namespace tessaly::graph
