// SPDX-License-Identifier: MIT
// A source filter that cuts 16-bit PCM from a producer into media samples
// of a fixed duration and pushes them downstream on its own streaming
// thread, from Pause until the producer ends (then it delivers end of
// stream), fails, or the filter stops.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "dshow/streams.h"
#include "graph/audio_graph.h"

namespace tessaly::graph {

class PcmSourceFilter;

class PcmSourcePin final : public CBaseOutputPin {
 public:
  PcmSourcePin(PcmSourceFilter* filter, CCritSec* lock, HRESULT* phr);

  // Only the source's own format.
  HRESULT CheckMediaType(const CMediaType* mediaType) override;
  HRESULT GetMediaType(int position, CMediaType* mediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  PcmSourceFilter* source_;
};

class PcmSourceFilter final : public CBaseFilter {
 public:
  // {6C3F2E1A-5B0D-4C7E-9A41-0E8D2B7C5F10}: the graph's own source.
  static constexpr CLSID kClassId = {
      0x6C3F2E1A, 0x5B0D, 0x4C7E, {0x9A, 0x41, 0x0E, 0x8D, 0x2B, 0x7C, 0x5F, 0x10}};

  // Sets `*phr` when its pin cannot be created; create it with com::NewObject.
  PcmSourceFilter(PcmFormat format, PcmProducer producer, int sampleDurationMs, RecordDetail detail,
                  HRESULT* phr);
  ~PcmSourceFilter() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;

  const CMediaType& MediaType() const { return mediaType_; }
  std::int64_t FramesPerSample() const { return framesPerSample_; }
  // Bytes per frame of 16-bit samples.
  std::int64_t BlockAlign() const { return 2 * static_cast<std::int64_t>(format_.channels); }
  void SetProducer(PcmProducer producer);

  // Blocks until the streaming thread of the current run has ended; false
  // when the timeout passed first.
  bool WaitForStreamEnd(std::optional<std::chrono::milliseconds> timeout);
  StreamOutcome Outcome() const;
  HRESULT StreamResult() const;
  StreamRecord Delivered() const;

 private:
  void Stream();
  // Fills up to framesPerSample_ frames from the producer; negative on error.
  std::int64_t FillFrames(std::int16_t* interleaved);
  void Finish(StreamOutcome outcome, HRESULT result);

  CCritSec filterLock_;
  PcmFormat format_;
  PcmProducer producer_;
  CMediaType mediaType_;
  std::int64_t framesPerSample_;
  RecordDetail detail_;
  std::unique_ptr<PcmSourcePin> pin_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};

  mutable std::mutex statusMutex_;
  std::condition_variable streamEnded_;
  bool running_ = false;  // a streaming thread was started and has not ended
  StreamOutcome outcome_ = StreamOutcome::kStopped;
  HRESULT result_ = S_OK;
  StreamRecord delivered_;
};

}  // namespace tessaly::graph
