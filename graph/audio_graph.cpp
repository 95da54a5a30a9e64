// SPDX-License-Identifier: MIT
#include "graph/audio_graph.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "com/new_object.h"
#include "graph/null_renderer_filter.h"
#include "graph/pcm_source_filter.h"

namespace tessaly::graph {
namespace {

com::ComPtr<IPin> FindPin(IBaseFilter* filter, LPCWSTR name) {
  com::ComPtr<IPin> pin;
  filter->FindPin(name, pin.Receive());
  return pin;
}

// Breaks the connection of `pin` on both sides.
void DisconnectPin(IPin* pin) {
  if (pin == nullptr) return;
  com::ComPtr<IPin> peer;
  if (SUCCEEDED(pin->ConnectedTo(peer.Receive())) && peer) peer->Disconnect();
  pin->Disconnect();
}

void ThrowOnFailure(HRESULT hr, const char* filter) {
  if (SUCCEEDED(hr)) return;
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  throw std::runtime_error(std::string("cannot create the graph's ") + filter);
}

}  // namespace

PcmProducer BufferProducer(std::vector<std::int16_t> interleaved, std::uint16_t channels) {
  auto samples = std::make_shared<const std::vector<std::int16_t>>(std::move(interleaved));
  auto position = std::make_shared<std::size_t>(0);  // in frames
  const std::size_t stride = std::max<std::size_t>(channels, 1);
  return [samples, position, stride](std::int16_t* out, std::int64_t maxFrames) -> std::int64_t {
    const std::size_t total = samples->size() / stride;
    const std::size_t frames = std::min<std::size_t>(
        total - *position, static_cast<std::size_t>(std::max<std::int64_t>(maxFrames, 0)));
    std::copy_n(samples->begin() + static_cast<std::ptrdiff_t>(*position * stride), frames * stride,
                out);
    *position += frames;
    return static_cast<std::int64_t>(frames);
  };
}

AudioGraph::AudioGraph(PcmFormat format, PcmProducer producer, GraphOptions options) {
  // Each filter is owned as soon as it exists: a failure of the second
  // releases the first.
  ThrowOnFailure(com::NewObject(source_, format, std::move(producer), options.sampleDurationMs,
                                options.Detail()),
                 "source");
  ThrowOnFailure(com::NewObject(renderer_, options.Detail()), "renderer");
}

AudioGraph::~AudioGraph() {
  Stop();
  Disconnect();
}

std::vector<IBaseFilter*> AudioGraph::Chain() const {
  std::vector<IBaseFilter*> chain{source_.Get()};
  if (filter_) chain.push_back(filter_.Get());
  chain.push_back(renderer_.Get());
  return chain;
}

void AudioGraph::Disconnect() {
  DisconnectPin(SourcePin());
  DisconnectPin(RendererPin());
  if (filter_) {
    DisconnectPin(FindPin(filter_.Get(), L"Input").Get());
    DisconnectPin(FindPin(filter_.Get(), L"Output").Get());
  }
  filter_.Reset();
}

HRESULT AudioGraph::Connect(IBaseFilter* filter) {
  Stop();
  Disconnect();
  if (filter == nullptr) return SourcePin()->Connect(RendererPin(), nullptr);

  const auto input = FindPin(filter, L"Input");
  const auto output = FindPin(filter, L"Output");
  if (!input || !output) return VFW_E_NOT_FOUND;
  filter_ = com::ComPtr<IBaseFilter>(filter);
  HRESULT hr = SourcePin()->Connect(input.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = output->Connect(RendererPin(), nullptr);
  if (FAILED(hr)) Disconnect();
  return hr;
}

HRESULT AudioGraph::Run() {
  const auto chain = Chain();
  // Renderer first, so every filter is ready before the source pushes.
  for (auto filter = chain.rbegin(); filter != chain.rend(); ++filter) {
    const HRESULT hr = (*filter)->Pause();
    if (FAILED(hr)) {
      Stop();
      return hr;
    }
  }
  for (auto filter = chain.rbegin(); filter != chain.rend(); ++filter) {
    const HRESULT hr = (*filter)->Run(0);
    if (FAILED(hr)) {
      Stop();
      return hr;
    }
  }
  return S_OK;
}

HRESULT AudioGraph::Stop() {
  HRESULT result = S_OK;
  const auto chain = Chain();
  for (auto filter = chain.rbegin(); filter != chain.rend(); ++filter) {
    const HRESULT hr = (*filter)->Stop();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

StreamOutcome AudioGraph::WaitForCompletion() {
  source_->WaitForStreamEnd(std::nullopt);
  return source_->Outcome();
}

std::optional<StreamOutcome> AudioGraph::WaitForCompletion(std::chrono::milliseconds timeout) {
  if (!source_->WaitForStreamEnd(timeout)) return std::nullopt;
  return source_->Outcome();
}

HRESULT AudioGraph::StreamResult() const {
  return source_->StreamResult();
}

void AudioGraph::SetProducer(PcmProducer producer) {
  source_->SetProducer(std::move(producer));
}

StreamRecord AudioGraph::Delivered() const {
  return source_->Delivered();
}

StreamRecord AudioGraph::Rendered() const {
  return renderer_->Rendered();
}

bool AudioGraph::EndOfStreamRendered() const {
  return renderer_->EndOfStreamRendered();
}

const AM_MEDIA_TYPE& AudioGraph::MediaType() const {
  return source_->MediaType();
}

IPin* AudioGraph::SourcePin() const {
  return source_->GetPin(0);
}

IPin* AudioGraph::RendererPin() const {
  return renderer_->GetPin(0);
}

}  // namespace tessaly::graph
