// SPDX-License-Identifier: MIT
// A small filter graph for hosts and tests: a PCM source, one filter in the
// middle (or none), and a null renderer that swallows every sample.
//
//   tessaly::graph::AudioGraph graph({44100, 2}, producer, {.sampleDurationMs = 100});
//   graph.Connect(filter);            // any IBaseFilter with pins "Input" and "Output"
//   graph.Run();                      // the source streams on its own thread
//   graph.WaitForCompletion();        // end of stream reached the renderer, or failure
//   graph.Stop();                     // also fine in mid-stream, from any application thread
//
// The source pulls interleaved 16-bit PCM from `producer` on its streaming
// thread, cuts it into media samples of the chosen duration and stamps them
// with stream times. The renderer counts what arrives (and, if asked, digests
// or keeps the bytes), so a test can check that a filter passed the audio through
// unchanged. Connecting negotiates the source's type through each input
// pin's check and then the same type through the filter's output pin.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "com/ComPtr.h"
#include "dshow/interfaces.h"
#include "graph/stream_record.h"

namespace tessaly::graph {

struct PcmFormat {
  std::uint32_t sampleRate = 48000;
  std::uint16_t channels = 2;  // samples are 16-bit
};

// Writes up to `maxFrames` interleaved frames (channels samples each) and
// returns how many it wrote: 0 at the end of the stream, negative on an
// error (the stream then ends without end of stream). Called on the
// streaming thread; a later Run calls it again where it left off.
using PcmProducer = std::function<std::int64_t(std::int16_t* interleaved, std::int64_t maxFrames)>;

// Plays `interleaved` once.
PcmProducer BufferProducer(std::vector<std::int16_t> interleaved, std::uint16_t channels);

struct GraphOptions {
  // Duration of each media sample, 10 to 1000 ms (clamped); the last sample
  // of a stream may be shorter.
  int sampleDurationMs = 100;
  // Keep a digest of every byte at both ends, to check that a filter passed
  // the audio through unchanged; off, both ends only count.
  bool digestBytes = false;
  // Keep every byte and sample identity at both ends (for short test
  // streams); implies digestBytes.
  bool recordSamples = false;

  RecordDetail Detail() const {
    return recordSamples ? RecordDetail::kSamples
           : digestBytes ? RecordDetail::kDigest
                         : RecordDetail::kCounts;
  }
};

enum class StreamOutcome {
  kEndOfStream,  // the producer ended and end of stream was delivered
  kStopped,      // Stop came first, or downstream refused a sample
  kFailed,       // the producer reported an error
};

class PcmSourceFilter;
class NullRendererFilter;

class AudioGraph {
 public:
  // Throws std::bad_alloc when its source and renderer cannot be created
  // (std::runtime_error on any other failure of theirs).
  AudioGraph(PcmFormat format, PcmProducer producer, GraphOptions options = {});
  // Stops the graph and breaks its connections.
  ~AudioGraph();
  AudioGraph(const AudioGraph&) = delete;
  AudioGraph& operator=(const AudioGraph&) = delete;

  // Source → filter "Input", filter "Output" → renderer; with a null filter,
  // source → renderer. The graph holds a reference to the filter. On failure
  // nothing stays connected and the failing pin's HRESULT is returned.
  HRESULT Connect(IBaseFilter* filter);
  // Pauses and runs every filter, renderer first; the source then streams.
  HRESULT Run();
  // Stops every filter, renderer first, so a stop in mid-stream reaches the
  // filter while the source may still be delivering; then joins the
  // streaming thread. Harmless when already stopped.
  HRESULT Stop();

  // Blocks until the streaming thread of the current run has ended.
  StreamOutcome WaitForCompletion();
  // The same with a time limit; empty when it passed first.
  std::optional<StreamOutcome> WaitForCompletion(std::chrono::milliseconds timeout);
  // S_OK after end of stream, else the failure that ended the stream.
  HRESULT StreamResult() const;

  // Replaces the producer; only while stopped.
  void SetProducer(PcmProducer producer);

  // The last run as it left the source and as it reached the renderer.
  StreamRecord Delivered() const;
  StreamRecord Rendered() const;
  bool EndOfStreamRendered() const;

  // The source's media type and the two end pins, for negotiation by hand.
  const AM_MEDIA_TYPE& MediaType() const;
  IPin* SourcePin() const;
  IPin* RendererPin() const;

 private:
  // Upstream first: source, filter (if any), renderer.
  std::vector<IBaseFilter*> Chain() const;
  void Disconnect();

  com::ComPtr<PcmSourceFilter> source_;
  com::ComPtr<NullRendererFilter> renderer_;
  com::ComPtr<IBaseFilter> filter_;
};

}  // namespace tessaly::graph
