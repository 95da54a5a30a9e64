// SPDX-License-Identifier: MIT
// The parts of the base classes a system graph manager uses beyond this
// project's own graph: pin and media-type enumerators, seeking passed
// upstream through the output pin, the reference clock, and copying samples
// when the downstream pin keeps an allocator of its own; several samples in
// one call, the downstream pin's allocator requirements, and the states.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/ComPtr.h"
#include "graph/audio_graph.h"
#include "tests/dshow/recording_filter.h"

namespace {

using tessaly::com::ComPtr;
using tessaly::graph::AudioGraph;
using tessaly::graph::BufferProducer;
using tessaly::graph::GraphOptions;
using tessaly::graph::PcmFormat;
using tessaly::graph::StreamOutcome;

// Only limits how long a hung stream can hold up the run.
constexpr std::chrono::seconds kGuard{60};

// Makes interleaved stereo, two values a frame. The odd multiplier keeps 65536 consecutive values
// distinct, so misplaced data shows in a byte comparison.
std::vector<std::int16_t> Ramp(std::size_t frames) {
  std::vector<std::int16_t> samples(frames * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
  }
  return samples;
}

std::wstring NameOf(IPin* pin) {
  PIN_INFO info{};
  EXPECT_EQ(pin->QueryPinInfo(&info), S_OK);
  // QueryPinInfo adds a reference to the filter it reports. Keeping it would leave the filter
  // alive after the test.
  if (info.pFilter != nullptr) info.pFilter->Release();
  return info.achName;
}

// Owns one recording filter that has not been put in a graph; each test connects or drives it by
// hand.
class HostInterfaces : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so filter_ has to stay declared
  // before object_, which is built from it.
  HostInterfaces() : filter_(new CRecordingFilter()), object_(filter_) {}

  ComPtr<IPin> Pin(LPCWSTR name) {
    ComPtr<IPin> pin;
    EXPECT_EQ(object_->FindPin(name, pin.Receive()), S_OK);
    return pin;
  }

  // Does not own the filter; object_ does. It gives access to the recorder's counts and to the
  // filter lock.
  CRecordingFilter* filter_;
  ComPtr<IBaseFilter> object_;
};

TEST_F(HostInterfaces, EnumPinsWalksInputThenOutputAndClonesItsPosition) {
  ComPtr<IEnumPins> pins;
  ASSERT_EQ(object_->EnumPins(pins.Receive()), S_OK);
  IPin* got[3] = {};
  // Starts at a value that cannot be right, so the check shows that Next wrote the count.
  ULONG fetched = 99;
  // Asking for more pins than remain still delivers those that exist, and S_FALSE marks the
  // shortfall.
  EXPECT_EQ(pins->Next(3, got, &fetched), S_FALSE);  // only two exist
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(NameOf(got[0]), L"Input");
  EXPECT_EQ(NameOf(got[1]), L"Output");
  // Next hands out referenced pins, and the plain array releases nothing by itself.
  got[0]->Release();
  got[1]->Release();
  // At the end of the list even a single pin is refused. The count may be null here because only
  // one pin is asked for.
  EXPECT_EQ(pins->Next(1, got, nullptr), S_FALSE);
  EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);  // more than one needs a count

  ASSERT_EQ(pins->Reset(), S_OK);
  // Moves past the input, so that a clone that started from the beginning would return "Input"
  // below.
  EXPECT_EQ(pins->Skip(1), S_OK);
  ComPtr<IEnumPins> clone;
  ASSERT_EQ(pins->Clone(clone.Receive()), S_OK);
  ComPtr<IPin> next;
  ASSERT_EQ(clone->Next(1, next.Receive(), nullptr), S_OK);
  EXPECT_EQ(NameOf(next.Get()), L"Output");
  // Reading from the clone has not moved the original: it still stands before the output, and
  // skipping five with one left falls short.
  EXPECT_EQ(pins->Skip(5), S_FALSE);
}

TEST_F(HostInterfaces, TheOutputPinListsTheInputsTypeOnceConnectedAndTheInputNone) {
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(100), 2));
  // Counts the types a pin offers. When `first` is given, the first type is handed to the caller,
  // who must delete it; the others are deleted here.
  const auto count = [](IPin* pin, AM_MEDIA_TYPE** first) {
    ComPtr<IEnumMediaTypes> types;
    EXPECT_EQ(pin->EnumMediaTypes(types.Receive()), S_OK);
    int n = 0;
    AM_MEDIA_TYPE* type = nullptr;
    // The pointer is checked as well because a failed EnumMediaTypes is only noted by the EXPECT
    // above and leaves nothing to walk.
    while (types && types->Next(1, &type, nullptr) == S_OK) {
      if (n++ == 0 && first != nullptr) {
        *first = type;
      } else {
        DeleteMediaType(type);
      }
    }
    return n;
  };
  // Before the input is connected the filter has no format, so its output has nothing to offer.
  EXPECT_EQ(count(Pin(L"Output").Get(), nullptr), 0);
  ASSERT_EQ(graph.SourcePin()->Connect(Pin(L"Input").Get(), nullptr), S_OK);
  // The input leaves the choice of type to the pin that connects to it, even after a connection
  // exists.
  EXPECT_EQ(count(Pin(L"Input").Get(), nullptr), 0);
  AM_MEDIA_TYPE* offered = nullptr;
  EXPECT_EQ(count(Pin(L"Output").Get(), &offered), 1);
  ASSERT_NE(offered, nullptr);
  EXPECT_EQ(CMediaType(*offered), CMediaType(graph.MediaType()));
  DeleteMediaType(offered);
  // Disconnect clears only the pin it is called on, so both ends have to be told.
  Pin(L"Input")->Disconnect();
  graph.SourcePin()->Disconnect();
}

TEST_F(HostInterfaces, WithoutAClockTheFilterReportsNoneAndTakesTheNameTheGraphGives) {
  ComPtr<IReferenceClock> clock;
  // Having no clock is not an error: the call succeeds and hands back null.
  EXPECT_EQ(object_->GetSyncSource(clock.Receive()), S_OK);
  EXPECT_FALSE(clock);
  FILTER_INFO info{};
  // The graph pointer is null, yet the name must still be stored.
  ASSERT_EQ(object_->JoinFilterGraph(nullptr, L"named by the graph"), S_OK);
  ASSERT_EQ(object_->QueryFilterInfo(&info), S_OK);
  EXPECT_EQ(std::wstring(info.achName), L"named by the graph");
  // A null graph also means that QueryFilterInfo added no reference that would need releasing
  // here.
  EXPECT_EQ(info.pGraph, nullptr);
}

// A clock that only counts its references: the filter must hold one while
// the clock is its sync source, and no more.
class CountingClock final : public IReferenceClock {
 public:
  // Follows the COM rule that a returned interface carries a reference for the caller, and that
  // the output is set to null when the interface is not supported.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IReferenceClock) {
      *ppv = static_cast<IReferenceClock*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  // Only counts and does not delete at zero, because the clock is a local variable of the test.
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP GetTime(REFERENCE_TIME* time) override {
    *time = 0;
    return S_OK;
  }
  STDMETHODIMP AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Unadvise(DWORD_PTR) override { return E_NOTIMPL; }

  // Public so that the test can read it directly at every step.
  ULONG references = 1;  // the test's own
};

TEST_F(HostInterfaces, TheFilterHoldsTheClockItIsGivenUntilItIsReplaced) {
  CountingClock clock;
  ASSERT_EQ(object_->SetSyncSource(&clock), S_OK);
  // One reference for the test and one for the filter.
  EXPECT_EQ(clock.references, 2u);
  ComPtr<IReferenceClock> given;
  // No ASSERT while the filter holds the clock: it must let go before the
  // clock goes.
  EXPECT_EQ(object_->GetSyncSource(given.Receive()), S_OK);
  EXPECT_EQ(given.Get(), &clock);
  EXPECT_EQ(clock.references, 3u);  // the caller's reference
  given.Reset();
  // Replacing the clock with null must release the filter's reference. The clock is destroyed at
  // the end of this test, so a pointer left behind would dangle.
  ASSERT_EQ(object_->SetSyncSource(nullptr), S_OK);
  EXPECT_EQ(clock.references, 1u);
  ASSERT_EQ(object_->GetSyncSource(given.Receive()), S_OK);
  EXPECT_FALSE(given);
  EXPECT_EQ(object_->GetSyncSource(nullptr), E_POINTER);
}

TEST_F(HostInterfaces, GetStateFollowsStopPauseAndRun) {
  // Only connects the filter. The graph is not run, and the transitions below are made on the
  // filter directly.
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(4800), 2));
  ASSERT_EQ(graph.Connect(object_.Get()), S_OK);
  // Starts as a state the filter is not in, so the check fails if GetState leaves it untouched.
  FILTER_STATE state = State_Running;
  ASSERT_EQ(object_->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  // Each transition, then the state GetState reports after it.
  const std::pair<HRESULT (*)(IBaseFilter&), FILTER_STATE> steps[] = {
      {[](IBaseFilter& f) { return f.Pause(); }, State_Paused},
      {[](IBaseFilter& f) { return f.Run(0); }, State_Running},
      {[](IBaseFilter& f) { return f.Pause(); }, State_Paused},
      {[](IBaseFilter& f) { return f.Stop(); }, State_Stopped},
      {[](IBaseFilter& f) { return f.Run(0); }, State_Running},
      {[](IBaseFilter& f) { return f.Stop(); }, State_Stopped},
  };
  for (const auto& [step, expected] : steps) {
    ASSERT_EQ(step(*object_.Get()), S_OK);
    // A timeout of 0 asks for the state at once; S_OK means that the transition is already
    // complete.
    ASSERT_EQ(object_->GetState(0, &state), S_OK);
    EXPECT_EQ(state, expected);
  }
  EXPECT_EQ(object_->GetState(0, nullptr), E_POINTER);
}

// An upstream pin that can seek: records what reaches it.
class RecordingSeeking final : public IMediaSeeking {
 public:
  // Takes no reference on the owner. This object is a member of the pin that it points to, so a
  // reference would keep the pair alive for good.
  explicit RecordingSeeking(IUnknown* owner) : owner_(owner) {}
  // Interface queries and reference counts all go to the owner, so a caller sees one COM object
  // whichever interface it holds.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    return owner_->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }

  // Returns a fixed value that the test can recognise after it has passed through the filter.
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override {
    *capabilities = 0x2B;
    return S_OK;
  }
  STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP IsFormatSupported(const GUID*) override { return S_OK; }
  STDMETHODIMP QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
  // Writes without a null check. The test that passes a null duration therefore relies on the
  // pass-through to stop it before it gets here.
  STDMETHODIMP GetDuration(LONGLONG* duration) override {
    *duration = 4'898'000'000;
    return S_OK;
  }
  STDMETHODIMP GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                            DWORD stopFlags) override {
    // A null position is recorded as -1, which keeps "not given" apart from a real position of 0.
    positions.push_back({current != nullptr ? *current : -1, currentFlags,
                         stop != nullptr ? *stop : -1, stopFlags});
    return S_OK;
  }
  STDMETHODIMP GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetRate(double rate) override {
    lastRate = rate;
    return S_OK;
  }
  STDMETHODIMP GetRate(double*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

  // One recorded SetPositions call, with the pointed-to values copied, since the caller's
  // variables may change afterwards.
  struct Positions {
    LONGLONG current;
    DWORD currentFlags;
    LONGLONG stop;
    DWORD stopFlags;
  };
  std::vector<Positions> positions;
  double lastRate = 0;

 private:
  // Not owned; it is the pin that contains this object.
  IUnknown* owner_;
};

// {3E1F0B52-6C7D-4A18-9B35-2D4C6E8F0A17}
DEFINE_GUID(CLSID_SeekingSource, 0x3E1F0B52, 0x6C7D, 0x4A18, 0x9B, 0x35, 0x2D, 0x4C, 0x6E, 0x8F,
            0x0A, 0x17);

// Declared ahead because the filter holds a pointer to its pin, while the pin's constructor takes
// the filter.
class SeekingSourcePin;

// A source filter with one output pin that answers IMediaSeeking; it never streams.
class SeekingSource final : public CBaseFilter {
 public:
  SeekingSource();
  // Defined after the pin class: destroying the unique_ptr needs the complete type, which is not
  // known here.
  ~SeekingSource() override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;
  SeekingSourcePin& OutputPin() { return *pin_; }

 private:
  // Shared with the pin and declared before it, so it is destroyed after the pin.
  CCritSec lock_;
  std::unique_ptr<SeekingSourcePin> pin_;
};

class SeekingSourcePin final : public CBaseOutputPin {
 public:
  SeekingSourcePin(SeekingSource* filter, CCritSec* lock, HRESULT* phr)
      : CBaseOutputPin(NAME("seeking source pin"), filter, lock, phr, L"Out") {}

  // Adds seeking to the pin's interfaces and leaves the rest to the base class. The filter under
  // test finds upstream seeking by asking for this interface.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(&seeking), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  // Accepts everything, so that the filter under test decides whether a type fits.
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  // Offers one type, which lets the test connect with a null type. S_FALSE tells the caller that
  // the list has ended.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position != 0) return S_FALSE;
    *type = tessaly::dshow::MakePcmMediaType(48000, 2, 16);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    request->cBuffers = 2;
    // 19200 bytes hold 4800 stereo 16-bit frames, 100 ms at 48000 Hz. No audio is sent, but a
    // connection still needs an allocator with valid properties.
    request->cbBuffer = 19200;
    request->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return allocator->SetProperties(request, &actual);
  }

  // The pin inherits IUnknown along more than one path, so the cast to IPin selects which one to
  // use.
  RecordingSeeking seeking{static_cast<IPin*>(this)};
};

SeekingSource::SeekingSource()
    : CBaseFilter(NAME("seeking source"), nullptr, &lock_, CLSID_SeekingSource) {
  HRESULT hr = S_OK;
  pin_ = std::make_unique<SeekingSourcePin>(this, &lock_, &hr);
}

SeekingSource::~SeekingSource() = default;

CBasePin* SeekingSource::GetPin(int n) {
  // Returns the pin without adding a reference; the filter keeps ownership.
  return n == 0 ? pin_.get() : nullptr;
}

TEST_F(HostInterfaces, TheOutputPinPassesSeekingToThePinUpstreamOfTheInput) {
  ComPtr<IMediaSeeking> seeking;
  // The interface is obtained before anything is connected and used for the whole test. Its
  // answers must follow the changing upstream pin, so a pointer looked up once and kept would not
  // do.
  ASSERT_EQ(Pin(L"Output").As(IID_IMediaSeeking, seeking), S_OK);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), VFW_E_NOT_CONNECTED);
  // The pass-through shares the pin's identity.
  ComPtr<IPin> back;
  ASSERT_EQ(seeking.As(IID_IPin, back), S_OK);
  // Asking the seeking interface for IPin has to lead back to the same pointer, as COM requires of
  // one object.
  EXPECT_EQ(back.Get(), Pin(L"Output").Get());

  {
    // Upstream that cannot seek.
    AudioGraph graph({48000, 2}, BufferProducer(Ramp(100), 2));
    ASSERT_EQ(graph.SourcePin()->Connect(Pin(L"Input").Get(), nullptr), S_OK);
    // An upstream pin without IMediaSeeking gives a different error from having no upstream pin at
    // all.
    EXPECT_EQ(seeking->GetDuration(&duration), E_NOTIMPL);
    // Frees the input for the next source and parts it from the graph's source before the graph is
    // destroyed at the end of this block.
    Pin(L"Input")->Disconnect();
    graph.SourcePin()->Disconnect();
  }

  auto* source = new SeekingSource();
  // Holds the source for the rest of the test; `source` and the reference `seen` below depend on
  // it.
  ComPtr<IBaseFilter> sourceObject(source);
  ASSERT_EQ(source->OutputPin().Connect(Pin(L"Input").Get(), nullptr), S_OK);
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 4'898'000'000);
  DWORD capabilities = 0;
  ASSERT_EQ(seeking->GetCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0x2Bu);
  LONGLONG start = 0;
  LONGLONG stop = 1'000'000;
  ASSERT_EQ(seeking->SetPositions(&start, 1, &stop, 1), S_OK);
  // The missing stop position must arrive upstream as null, not as a pointer to some default
  // value.
  ASSERT_EQ(seeking->SetPositions(&start, 1, nullptr, 0), S_OK);
  EXPECT_EQ(seeking->SetRate(2.0), S_OK);
  const auto& seen = source->OutputPin().seeking.positions;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].current, 0);
  EXPECT_EQ(seen[0].stop, 1'000'000);
  EXPECT_EQ(seen[1].stop, -1);
  EXPECT_EQ(seen[1].stopFlags, 0u);
  EXPECT_EQ(source->OutputPin().seeking.lastRate, 2.0);
  // The upstream object would write through the pointer, so E_POINTER shows that the null was
  // caught on the way.
  EXPECT_EQ(seeking->GetDuration(nullptr), E_POINTER);
  Pin(L"Input")->Disconnect();
  source->OutputPin().Disconnect();
}

// A renderer may ask the output pin for seeking from the streaming thread
// (on EndOfStream, for its stop position) just when Stop, on the
// application's thread, holds the filter lock and waits for that thread to
// leave the filter: the pass-through must not need the filter lock.
TEST_F(HostInterfaces, SeekingPassesUpstreamWhileStopHoldsTheFilterLock) {
  auto* source = new SeekingSource();
  ComPtr<IBaseFilter> sourceObject(source);
  ASSERT_EQ(source->OutputPin().Connect(Pin(L"Input").Get(), nullptr), S_OK);
  ComPtr<IMediaSeeking> seeking;
  ASSERT_EQ(Pin(L"Output").As(IID_IMediaSeeking, seeking), S_OK);
  // Fetched before the lock is taken, so the task below makes nothing but the ConnectedTo call.
  const ComPtr<IPin> input = Pin(L"Input");
  ComPtr<IPin> peer;

  LONGLONG duration = 0;
  // A future from std::async waits for its task when it is destroyed. Declared outside the locked
  // block, these wait after the lock is released, so a task that needs the lock makes the test
  // fail instead of hang.
  std::future<HRESULT> answer;
  std::future<HRESULT> connectedTo;
  {
    // The test thread plays the part of Stop and keeps the lock until both answers are in or the
    // waits run out.
    CAutoLock stopping(&filter_->FilterLock());
    // The call has to run on another thread: a critical section lets its owner enter again, so a
    // call from this thread would prove nothing.
    answer = std::async(std::launch::async, [&] { return seeking->GetDuration(&duration); });
    connectedTo =
        std::async(std::launch::async, [&] { return input->ConnectedTo(peer.Receive()); });
    // Ten seconds is far more than the call takes. Only one blocked on the lock would use them up.
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(connectedTo.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  EXPECT_EQ(answer.get(), S_OK);
  EXPECT_EQ(duration, 4'898'000'000);
  EXPECT_EQ(connectedTo.get(), S_OK);
  EXPECT_EQ(peer.Get(), static_cast<IPin*>(&source->OutputPin()));
  // Drops the reference ConnectedTo gave out before the connection is taken apart.
  peer.Reset();
  input->Disconnect();
  source->OutputPin().Disconnect();
}

// {5B2D8E41-0F6A-4C39-A7E2-1D9C3B5F7A60}
DEFINE_GUID(CLSID_OwnAllocatorRenderer, 0x5B2D8E41, 0x0F6A, 0x4C39, 0xA7, 0xE2, 0x1D, 0x9C, 0x3B,
            0x5F, 0x7A, 0x60);

class OwnAllocatorRenderer;

// A renderer whose input pin takes samples only from its own allocator, as
// some downstream filters insist: the in-place filter must copy into them.
class OwnAllocatorPin final : public CBaseInputPin {
 public:
  OwnAllocatorPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
      : CBaseInputPin(NAME("own allocator pin"), filter, lock, phr, L"In") {}

  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  // The values stand for buffer count, buffer size, alignment and prefix, in that order. The
  // allocator requirements test expects to read them back at the filter's input.
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override {
    if (properties == nullptr) return E_POINTER;
    *properties = ALLOCATOR_PROPERTIES{3, 8192, 8, 16};
    return S_OK;
  }
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override {
    IMemAllocator* own = nullptr;
    if (FAILED(GetAllocator(&own))) return E_FAIL;
    // The pointer is needed only for the comparison below, and the pin keeps its own reference, so
    // this one can go at once.
    own->Release();
    // Refusing any other allocator forces the filter's output to use this pin's. The filter's two
    // sides then have different allocators.
    if (allocator != own) return E_FAIL;
    return CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // The base class makes the state and flushing checks. A sample it turns away, including with
    // S_FALSE while flushing, is not recorded.
    if (hr != S_OK) return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::lock_guard lock(mutex);
    // Stores the address as an identity and takes no reference. The buffer is free to be reused,
    // so one address can appear more than once.
    samples.push_back(sample);
    // The contents are copied now because the buffer may be filled again after this call returns.
    bytes.insert(bytes.end(), data, data + sample->GetActualDataLength());
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    // S_OK means that both times are set. A sample with only a start time returns another success
    // code and is left out, so `times` can be shorter than `samples`.
    if (sample->GetTime(&start, &end) == S_OK) times.push_back(start);
    return S_OK;
  }

  STDMETHODIMP BeginFlush() override {
    // Noted before the base class acts, so the list keeps the order in which the calls came in.
    Note("BeginFlush");
    return CBaseInputPin::BeginFlush();
  }
  STDMETHODIMP EndFlush() override {
    Note("EndFlush");
    return CBaseInputPin::EndFlush();
  }
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override {
    // to_string writes a double with six decimals, so a rate of 1.0 is recorded as "1.000000".
    Note("NewSegment " + std::to_string(start) + " " + std::to_string(stop) + " " +
         std::to_string(rate));
    return S_OK;
  }
  STDMETHODIMP EndOfStream() override {
    Note("EndOfStream");
    return S_OK;
  }
  void Note(const std::string& call) {
    std::lock_guard lock(mutex);
    notifications.push_back(call);
  }

  // Guards the four vectors below. They are filled on the streaming thread and read by the test,
  // which must take this lock as well.
  std::mutex mutex;
  std::vector<std::string> notifications;
  std::vector<const void*> samples;
  std::vector<std::uint8_t> bytes;
  std::vector<REFERENCE_TIME> times;
};

class OwnAllocatorRenderer final : public CBaseFilter {
 public:
  OwnAllocatorRenderer()
      : CBaseFilter(NAME("own allocator renderer"), nullptr, &lock_, CLSID_OwnAllocatorRenderer) {
    HRESULT hr = S_OK;
    pin_ = std::make_unique<OwnAllocatorPin>(this, &lock_, &hr);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? pin_.get() : nullptr; }
  OwnAllocatorPin& InputPin() { return *pin_; }

 private:
  // Declared before the pin that uses it, so that it outlives the pin.
  CCritSec lock_;
  std::unique_ptr<OwnAllocatorPin> pin_;
};

// The graph's source, the filter, and downstream of it a renderer that keeps
// an allocator of its own; the chain is taken apart after each test, in the
// order the graph manager takes it apart.
class HostInterfacesDownstream : public HostInterfaces {
 protected:
  HostInterfacesDownstream() : renderer_(new OwnAllocatorRenderer()), rendererObject_(renderer_) {}

  // googletest calls this even after a failed ASSERT and before the members are destroyed, so a
  // chain that was only partly built is also taken apart.
  void TearDown() override {
    Pin(L"Output")->Disconnect();
    renderer_->InputPin().Disconnect();
    Pin(L"Input")->Disconnect();
    // A test may have ended before it made a graph.
    if (graph_) graph_->SourcePin()->Disconnect();
  }

  AudioGraph& MakeGraph(std::vector<std::int16_t> samples, GraphOptions options = {}) {
    // Builds the graph inside the optional, replacing any earlier one. The returned reference
    // stays valid until that happens again or the fixture is destroyed.
    return graph_.emplace(PcmFormat{48000, 2}, BufferProducer(std::move(samples), 2), options);
  }

  // Source to the filter's input, the filter's output to the renderer.
  void ConnectChain() {
    // The input comes first: the output refuses to connect until the input has settled the format.
    ASSERT_EQ(graph_->SourcePin()->Connect(Pin(L"Input").Get(), nullptr), S_OK);
    ASSERT_EQ(Pin(L"Output")->Connect(&renderer_->InputPin(), nullptr), S_OK);
  }

  // The renderer and the filter paused, ready for samples pushed by hand.
  void ConnectChainAndPause() {
    // An ASSERT in a helper returns only from that helper. The wrapper passes the failure on, so
    // nothing is paused on a broken chain.
    ASSERT_NO_FATAL_FAILURE(ConnectChain());
    // The downstream end is paused first, so that it can take samples as soon as the filter passes
    // them on.
    ASSERT_EQ(renderer_->Pause(), S_OK);
    ASSERT_EQ(object_->Pause(), S_OK);
  }

  // Optional because each test chooses its own audio and options, after the fixture has been
  // constructed.
  std::optional<AudioGraph> graph_;
  OwnAllocatorRenderer* renderer_;
  ComPtr<IBaseFilter> rendererObject_;
};

TEST_F(HostInterfacesDownstream, SamplesAreCopiedWhenTheDownstreamPinKeepsItsOwnAllocator) {
  const auto samples = Ramp(48000 + 77);
  AudioGraph& graph = MakeGraph(samples, GraphOptions{.recordSamples = true});
  ASSERT_NO_FATAL_FAILURE(ConnectChain());
  // The precondition for everything below: with a shared allocator the samples would pass through
  // without a copy.
  EXPECT_TRUE(filter_->UsingDifferentAllocators());
  // A copy waits for a free buffer downstream: the input can block.
  ComPtr<IMemInputPin> input;
  ASSERT_EQ(Pin(L"Input").As(IID_IMemInputPin, input), S_OK);
  EXPECT_EQ(input->ReceiveCanBlock(), S_OK);

  // The graph runs its own source and renderer; these two are run by hand.
  ASSERT_EQ(renderer_->Run(0), S_OK);
  ASSERT_EQ(object_->Run(0), S_OK);
  // The source starts last, when the filter and the renderer are ready to receive.
  ASSERT_EQ(graph.Run(), S_OK);
  ASSERT_EQ(graph.WaitForCompletion(kGuard), StreamOutcome::kEndOfStream);
  // Stopping goes the other way, source first, so nothing more is sent to a filter that has
  // stopped.
  graph.Stop();
  object_->Stop();
  renderer_->Stop();

  const auto delivered = graph.Delivered();
  std::vector<std::uint8_t> expected(samples.size() * 2);
  std::memcpy(expected.data(), samples.data(), expected.size());
  std::lock_guard lock(renderer_->InputPin().mutex);
  EXPECT_EQ(renderer_->InputPin().bytes, expected);
  // Asserted because the loop below uses one index for both lists.
  ASSERT_EQ(renderer_->InputPin().samples.size(), delivered.sampleIdentities.size());
  // Each delivered sample is a buffer of the renderer's allocator, not the
  // source's, and Transform saw that copy.
  for (std::size_t i = 0; i < delivered.sampleIdentities.size(); ++i) {
    EXPECT_NE(renderer_->InputPin().samples[i], delivered.sampleIdentities[i]);
  }
  // Transform has to work on the copy, since changes made to the source's buffer would not reach
  // the renderer.
  EXPECT_EQ(filter_->Transformed(), renderer_->InputPin().samples);
  // Times travel with the copies.
  ASSERT_EQ(renderer_->InputPin().times.size(), delivered.sampleIdentities.size());
  EXPECT_EQ(renderer_->InputPin().times.front(), 0);
  // A last start time above zero shows that times were really carried over and not left at zero
  // for all samples.
  EXPECT_GT(renderer_->InputPin().times.back(), 0);
}

TEST_F(HostInterfacesDownstream, FlushingNewSegmentAndEndOfStreamGoDownstream) {
  MakeGraph(Ramp(4800));
  ASSERT_NO_FATAL_FAILURE(ConnectChainAndPause());

  const auto input = Pin(L"Input");
  ComPtr<IMemInputPin> memInput;
  ASSERT_EQ(input.As(IID_IMemInputPin, memInput), S_OK);
  // In 100-ns units the segment runs from 1 s to 5 s. Three distinct arguments would show a mix-up
  // in the notification below.
  ASSERT_EQ(input->NewSegment(10'000'000, 50'000'000, 1.0), S_OK);
  ASSERT_EQ(input->BeginFlush(), S_OK);
  // While flushing, samples are refused without being transformed.
  IMediaSample* sample = nullptr;
  ComPtr<IMemAllocator> allocator;
  ASSERT_EQ(memInput->GetAllocator(allocator.Receive()), S_OK);
  // The source is not running in this test, so nobody else has committed its allocator.
  ASSERT_EQ(allocator->Commit(), S_OK);
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  // Refusal while flushing is S_FALSE, a success code: the sender should stop sending but has not
  // met an error.
  EXPECT_EQ(memInput->Receive(sample), S_FALSE);
  EXPECT_TRUE(filter_->Transformed().empty());
  ASSERT_EQ(input->EndFlush(), S_OK);
  // The same sample is accepted now, so the earlier refusal came from the flush and not from the
  // sample.
  EXPECT_EQ(memInput->Receive(sample), S_OK);
  EXPECT_EQ(filter_->Transformed().size(), 1u);
  // Gives the buffer back to its allocator before the chain is stopped and taken apart.
  sample->Release();
  ASSERT_EQ(input->EndOfStream(), S_OK);

  object_->Stop();
  renderer_->Stop();
  {
    std::lock_guard lock(renderer_->InputPin().mutex);
    // The whole list is compared, so a call that was forwarded twice or out of order fails as well
    // as one that went missing.
    EXPECT_EQ(renderer_->InputPin().notifications,
              (std::vector<std::string>{"NewSegment 10000000 50000000 1.000000", "BeginFlush",
                                        "EndFlush", "EndOfStream"}));
  }
}

TEST_F(HostInterfacesDownstream, ReceiveMultipleTakesTheSamplesInOrderAndNoneWhileFlushing) {
  MakeGraph(Ramp(4800));
  ASSERT_NO_FATAL_FAILURE(ConnectChainAndPause());

  const auto input = Pin(L"Input");
  ComPtr<IMemInputPin> memInput;
  ASSERT_EQ(input.As(IID_IMemInputPin, memInput), S_OK);
  // Three samples of different lengths and contents, from an allocator of
  // the test's own.
  const auto allocator = ComPtr<IMemAllocator>::Adopt(CMemAllocator::Create());
  // Three buffers because all three samples are held at once; with fewer, GetBuffer would block.
  // 64 bytes hold the longest sample, which has 48.
  ALLOCATOR_PROPERTIES request{3, 64, 1, 0};
  ALLOCATOR_PROPERTIES actual{};
  ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  // Owns the samples, while the plain array beside it is the form ReceiveMultiple takes.
  std::vector<ComPtr<IMediaSample>> held(3);
  IMediaSample* samples[3] = {};
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(allocator->GetBuffer(held[i].Receive(), nullptr, nullptr, 0), S_OK);
    samples[i] = held[i].Get();
    BYTE* data = nullptr;
    ASSERT_EQ(samples[i]->GetPointer(&data), S_OK);
    // The lengths are 16, 32 and 48 bytes, filled with 1, 2 and 3. The 96 expected bytes therefore
    // reveal both a wrong order and a wrong length.
    const int length = 16 * (i + 1);
    std::memset(data, i + 1, static_cast<std::size_t>(length));
    // Without this the sample would not report the intended length to the code that copies it.
    ASSERT_EQ(samples[i]->SetActualDataLength(length), S_OK);
    expected.insert(expected.end(), static_cast<std::size_t>(length),
                    static_cast<std::uint8_t>(i + 1));
  }

  // Starts at a value no call should report, so the check proves that the count was written.
  LONG processed = -1;
  EXPECT_EQ(memInput->ReceiveMultiple(samples, 3, &processed), S_OK);
  EXPECT_EQ(processed, 3);
  EXPECT_EQ(filter_->Transformed().size(), 3u);
  {
    std::lock_guard lock(renderer_->InputPin().mutex);
    EXPECT_EQ(renderer_->InputPin().bytes, expected);
  }
  // While flushing the first sample is refused, and nothing after it is taken.
  ASSERT_EQ(input->BeginFlush(), S_OK);
  // Reset so that the expected 0 cannot be confused with the 3 left by the call before.
  processed = -1;
  EXPECT_EQ(memInput->ReceiveMultiple(samples, 3, &processed), S_FALSE);
  EXPECT_EQ(processed, 0);
  // Unchanged from the first call: refused samples must not reach Transform.
  EXPECT_EQ(filter_->Transformed().size(), 3u);
  ASSERT_EQ(input->EndFlush(), S_OK);
  // Flushing has ended, so these calls fail for their null arguments and not because samples are
  // being refused.
  EXPECT_EQ(memInput->ReceiveMultiple(nullptr, 3, &processed), E_POINTER);
  EXPECT_EQ(memInput->ReceiveMultiple(samples, 3, nullptr), E_POINTER);

  object_->Stop();
  renderer_->Stop();
  // Returns the three buffers while their allocator is still alive.
  held.clear();
}

TEST_F(HostInterfacesDownstream, TheInputAsksForTheAllocatorPropertiesTheDownstreamPinRequires) {
  MakeGraph(Ramp(4800));
  ComPtr<IMemInputPin> memInput;
  ASSERT_EQ(Pin(L"Input").As(IID_IMemInputPin, memInput), S_OK);
  ALLOCATOR_PROPERTIES properties{};
  // Nothing downstream yet: no requirements of its own.
  EXPECT_EQ(memInput->GetAllocatorRequirements(&properties), E_NOTIMPL);
  ASSERT_NO_FATAL_FAILURE(ConnectChain());
  // Once the output is connected, the input answers with what the downstream pin requires, so the
  // source can provide buffers that would suit both sides.
  ASSERT_EQ(memInput->GetAllocatorRequirements(&properties), S_OK);
  EXPECT_EQ(properties.cBuffers, 3);
  EXPECT_EQ(properties.cbBuffer, 8192);
  EXPECT_EQ(properties.cbAlign, 8);
  EXPECT_EQ(properties.cbPrefix, 16);
  // Checked while connected, when there is an answer that would otherwise be written through the
  // null pointer.
  EXPECT_EQ(memInput->GetAllocatorRequirements(nullptr), E_POINTER);
}

TEST_F(HostInterfaces, SamplesStayInPlaceWhenBothNeighboursShareTheAllocator) {
  AudioGraph graph({48000, 2}, BufferProducer(Ramp(4800), 2));
  // Here the graph's own renderer is downstream. It accepts the source's allocator, unlike
  // OwnAllocatorPin, so this is the opposite of the copying case.
  ASSERT_EQ(graph.Connect(object_.Get()), S_OK);
  EXPECT_FALSE(filter_->UsingDifferentAllocators());
}

}  // namespace
