// SPDX-License-Identifier: MIT
// tessaly-graph-host: a small Windows application that uses the registered
// filter module in the system's DirectShow graph, as a recording
// application would. Each command checks one part of the contract and
// prints what it saw; the exit code is 0 when every check held.
//
//   registration MODULE       the filter as registered: category entry, merit,
//                             pins, class objects, unloading
//   faults MODULE             registration and unregistration with a failing
//                             step leave nothing half done and report the
//                             failure; ends registered
//   unregistered              the filter is gone from the category and from COM
//   analyse WAV MODE [RUNS]   File Source -> WAVE Parser -> filter -> Null
//                             Renderer, RUNS times; prints the result lists
//   grab WAV MODE             ... -> filter -> Sample Grabber -> Null Renderer;
//                             checks the bytes after the filter, prints the lists
//   copy WAV MODE             ... -> filter -> a renderer that takes samples from
//                             its own allocator only: the filter copies into
//                             it; checks the bytes, prints the lists
//   stop WAV MODE SECONDS SEEN
//                             the same, stopped by the application once SECONDS
//                             of audio have passed the filter (choose a point
//                             after a break, so that there is one to find);
//                             writes the audio that passed to the WAV file SEEN
//   seek WAV MODE SEEN        the Sample Grabber graph paused, seeked back to
//                             the start (a flush through the filter), then run
//                             to the end; writes the audio that passed to SEEN
//   refuse DIRECTORY          mono, 8-bit and 22050 Hz WAVs do not connect
//   example WAV               the Windows guide's application example between
//                             WAVE Parser and Null Renderer
#include <dshow.h>
#include <fcntl.h>
#include <io.h>
#include <qedit.h>
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/text.h"
#include "tessaly/cut_analyzer.h"
#include "tests/windows_host/application_example.h"
#include "tests/windows_host/dshow_graph.h"
#include "tests/windows_host/own_allocator_renderer.h"
#include "tests/windows_host/registration_faults.h"
#include "tests/windows_host/segment_report.h"
#include "tests/windows_host/wav_file.h"

namespace {

using tessaly::com::ComPtr;
using tessaly::windows_host::DshowGraph;

// Far beyond what a test stream needs: a hang guard only.
constexpr DWORD kStreamDeadlineMs = 120000;

int failures = 0;

void Check(bool held, const char* what, HRESULT hr = S_OK) {
  std::printf("%s %s", held ? "ok" : "FAIL", what);
  if (hr != S_OK) std::printf(" (0x%08lx)", static_cast<unsigned long>(hr));
  std::printf("\n");
  if (!held) ++failures;
}

std::wstring Wide(const char* text) {
  return tessaly::com::WideFromUtf8(text);
}

// --- registration ----------------------------------------------------------

struct CategoryEntry {
  std::wstring name;
  std::vector<BYTE> filterData;
};

// The filter's entry in the DirectShow filter category, if it has one.
bool FindInCategory(CategoryEntry& entry) {
  ComPtr<ICreateDevEnum> devices;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ICreateDevEnum, devices.ReceiveVoid()))) {
    return false;
  }
  ComPtr<IEnumMoniker> monikers;
  if (devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, monikers.Receive(), 0) != S_OK) {
    return false;
  }
  const std::wstring wanted = L"{740CFB92-4C0D-41DE-B729-7C82CE68B631}";
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK) {
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()))) {
      continue;
    }
    VARIANT value;
    VariantInit(&value);
    if (FAILED(bag->Read(L"CLSID", &value, nullptr)) || value.vt != VT_BSTR) continue;
    const bool ours = _wcsicmp(value.bstrVal, wanted.c_str()) == 0;
    VariantClear(&value);
    if (!ours) continue;
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) {
      entry.name = value.bstrVal;
    }
    VariantClear(&value);
    if (SUCCEEDED(bag->Read(L"FilterData", &value, nullptr)) && value.vt == (VT_ARRAY | VT_UI1)) {
      void* data = nullptr;
      const LONG size = static_cast<LONG>(value.parray->rgsabound[0].cElements);
      if (SUCCEEDED(SafeArrayAccessData(value.parray, &data))) {
        entry.filterData.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
        SafeArrayUnaccessData(value.parray);
      }
    }
    VariantClear(&value);
    return true;
  }
  return false;
}

DWORD Dword(const std::vector<BYTE>& data, std::size_t offset) {
  DWORD value = 0;
  if (offset + 4 <= data.size()) std::memcpy(&value, data.data() + offset, 4);
  return value;
}

// The stored filter data (version 2: merit, pin count, then per pin its
// flags and media types) against the setup record.
void CheckFilterData(const std::vector<BYTE>& data) {
  Check(data.size() >= 16, "the category entry carries filter data");
  Check(Dword(data, 4) == MERIT_DO_NOT_USE, "merit is MERIT_DO_NOT_USE");
  const DWORD pins = Dword(data, 8);
  Check(pins == 2, "two pins registered");
  std::size_t offset = 16;
  const DWORD expectedFlags[2] = {0, REG_PINFLAG_B_OUTPUT};
  for (DWORD pin = 0; pin < pins && pin < 2; ++pin) {
    const DWORD flags = Dword(data, offset + 4);
    const DWORD types = Dword(data, offset + 12);
    const DWORD mediums = Dword(data, offset + 16);
    Check(flags == expectedFlags[pin], pin == 0
                                           ? "first pin is an input, not rendered, one instance"
                                           : "second pin is an output, one instance");
    Check(types == 1, "each pin registers one media type");
    offset += 24 + 16 * types + 4 * mediums;
  }
}

std::wstring PinName(IPin* pin, PIN_DIRECTION* direction) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return L"?";
  if (info.pFilter != nullptr) info.pFilter->Release();
  *direction = info.dir;
  return info.achName;
}

void CheckPinsByClsid() {
  ComPtr<IBaseFilter> filter;
  const HRESULT hr = CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IBaseFilter, filter.ReceiveVoid());
  Check(SUCCEEDED(hr), "CoCreateInstance creates the filter by its CLSID", hr);
  if (FAILED(hr)) return;
  ComPtr<IEnumPins> pins;
  Check(SUCCEEDED(filter->EnumPins(pins.Receive())), "EnumPins");
  std::vector<std::wstring> names;
  std::vector<PIN_DIRECTION> directions;
  ComPtr<IPin> pin;
  while (pins && pins->Next(1, pin.Receive(), nullptr) == S_OK) {
    PIN_DIRECTION direction = PINDIR_INPUT;
    names.push_back(PinName(pin.Get(), &direction));
    directions.push_back(direction);
  }
  Check(names.size() == 2 && names[0] == L"Input" && directions[0] == PINDIR_INPUT &&
            names[1] == L"Output" && directions[1] == PINDIR_OUTPUT,
        "its pins are \"Input\" and \"Output\"");
  ComPtr<ICutAnalyzerControl> control;
  ComPtr<ICutAnalyzerFile> file;
  Check(SUCCEEDED(filter.As(IID_ICutAnalyzerControl, control)) &&
            SUCCEEDED(filter.As(IID_ICutAnalyzerFile, file)),
        "both control interfaces");
}

// An exported function by name; GetProcAddress hands out an untyped pointer.
template <typename Function>
Function EntryPoint(HMODULE library, const char* name) {
  const FARPROC address = GetProcAddress(library, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

void CheckModuleEntryPoints(const std::wstring& module) {
  HMODULE library = LoadLibraryW(module.c_str());
  Check(library != nullptr, "the module loads");
  if (library == nullptr) return;
  const auto getClassObject = EntryPoint<LPFNGETCLASSOBJECT>(library, "DllGetClassObject");
  const auto canUnloadNow = EntryPoint<LPFNCANUNLOADNOW>(library, "DllCanUnloadNow");
  Check(getClassObject != nullptr && canUnloadNow != nullptr, "the entry points are exported");
  if (getClassObject != nullptr && canUnloadNow != nullptr) {
    // {0C3B1A6E-9D4F-4E22-8A57-3F6E2D1C0B9A}: nothing this module serves.
    const CLSID other = {
        0x0C3B1A6E, 0x9D4F, 0x4E22, {0x8A, 0x57, 0x3F, 0x6E, 0x2D, 0x1C, 0x0B, 0x9A}};
    void* refused = nullptr;
    HRESULT hr = getClassObject(other, IID_IClassFactory, &refused);
    Check(hr == CLASS_E_CLASSNOTAVAILABLE && refused == nullptr,
          "DllGetClassObject refuses another CLSID with CLASS_E_CLASSNOTAVAILABLE", hr);
    {
      ComPtr<IClassFactory> factory;
      hr = getClassObject(CLSID_CutAnalyzerFilter, IID_IClassFactory, factory.ReceiveVoid());
      Check(SUCCEEDED(hr), "DllGetClassObject serves the filter's CLSID", hr);
      ComPtr<IBaseFilter> filter;
      if (factory) {
        hr = factory->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid());
        Check(SUCCEEDED(hr), "its class factory creates the filter", hr);
      }
      Check(canUnloadNow() == S_FALSE, "DllCanUnloadNow is S_FALSE while objects live");
    }
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow is S_OK once everything is released");
  }
  FreeLibrary(library);
}

bool ListedInCategory() {
  CategoryEntry entry;
  return FindInCategory(entry);
}

int Registration(const char* module) {
  CategoryEntry entry;
  Check(FindInCategory(entry), "the DirectShow filter category lists the filter");
  Check(entry.name == L"Tessaly (Morvane)", "under the name \"Tessaly (Morvane)\"");
  Check(_wcsicmp(tessaly::windows_host::InprocServerPath().c_str(), Wide(module).c_str()) == 0,
        "InprocServer32 is the module's path");
  Check(tessaly::windows_host::ThreadingModel() == L"Both", "ThreadingModel is \"Both\"");
  CheckFilterData(entry.filterData);
  CheckPinsByClsid();
  CheckModuleEntryPoints(Wide(module));
  return failures == 0 ? 0 : 1;
}

int Faults(const char* module) {
  return tessaly::windows_host::CheckRegistrationFaults(Wide(module), ListedInCategory) == 0 ? 0
                                                                                             : 1;
}

int Unregistered() {
  CategoryEntry entry;
  Check(!FindInCategory(entry), "the filter category no longer lists the filter");
  ComPtr<IBaseFilter> filter;
  const HRESULT hr = CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IBaseFilter, filter.ReceiveVoid());
  Check(hr == REGDB_E_CLASSNOTREG, "CoCreateInstance finds no class", hr);
  Check(!tessaly::windows_host::ServerKeyExists(), "the class's server key is gone");
  return failures == 0 ? 0 : 1;
}

// --- streaming -------------------------------------------------------------

// Collects every byte that leaves the filter. With a pause point it holds
// the streaming thread there until the application has begun to stop.
class GrabberCallback final : public ISampleGrabberCB {
 public:
  explicit GrabberCallback(std::size_t pauseAt = 0) : pauseAt_(pauseAt) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISampleGrabberCB) {
      *ppv = static_cast<ISampleGrabberCB*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack of the command, longer than the graph.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP SampleCB(double /*time*/, IMediaSample* /*sample*/) override { return S_OK; }
  STDMETHODIMP BufferCB(double /*time*/, BYTE* buffer, LONG length) override {
    std::unique_lock lock(mutex_);
    if (length > 0) bytes_.insert(bytes_.end(), buffer, buffer + length);
    largestSample_ = std::max(largestSample_, length);
    changed_.notify_all();
    if (pauseAt_ != 0 && !paused_ && bytes_.size() >= pauseAt_) {
      paused_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
    }
    return S_OK;
  }

  // Waits until the pause point was reached (false after the deadline).
  bool WaitForPause() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return paused_; });
  }
  // Waits until some audio has passed (false after the deadline).
  bool WaitForBytes() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return !bytes_.empty(); });
  }
  void ReleasePause() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  std::vector<BYTE> Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  LONG LargestSample() {
    std::lock_guard lock(mutex_);
    return largestSample_;
  }

 private:
  std::size_t pauseAt_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<BYTE> bytes_;
  LONG largestSample_ = 0;
  bool paused_ = false;
  bool stopping_ = false;
};

struct StreamGraph {
  DshowGraph graph;
  ComPtr<IBaseFilter> filter;
  ComPtr<ICutAnalyzerControl> control;
};

// File Source -> WAVE Parser -> the filter (analysing in `mode`) [-> Sample
// Grabber calling `grabber`] -> Null Renderer.
HRESULT BuildStreamGraph(StreamGraph& stream, const char* wav, int mode, GrabberCallback* grabber) {
  HRESULT hr = stream.graph.Create();
  if (FAILED(hr)) return hr;
  ComPtr<IBaseFilter> source;
  ComPtr<IBaseFilter> parser;
  ComPtr<IBaseFilter> sampleGrabber;
  ComPtr<IBaseFilter> renderer;
  if (FAILED(hr = stream.graph.AddFileSource(Wide(wav), source))) return hr;
  if (FAILED(hr = stream.graph.Add(tessaly::windows_host::kWaveParser, L"parser", parser))) {
    return hr;
  }
  if (FAILED(hr = stream.graph.Add(CLSID_CutAnalyzerFilter, L"Tessaly (Morvane)", stream.filter))) {
    return hr;
  }
  if (FAILED(hr = stream.filter.As(IID_ICutAnalyzerControl, stream.control))) return hr;
  stream.control->SetParameter(kParameterAnalysisEnabled, 1);
  stream.control->SetParameter(kParameterMode, mode);
  if (FAILED(hr = stream.graph.Add(tessaly::windows_host::kNullRenderer, L"renderer", renderer))) {
    return hr;
  }
  if (FAILED(hr = stream.graph.Connect(source.Get(), parser.Get()))) return hr;
  if (FAILED(hr = stream.graph.Connect(parser.Get(), stream.filter.Get()))) return hr;
  if (grabber == nullptr) return stream.graph.Connect(stream.filter.Get(), renderer.Get());

  if (FAILED(hr = stream.graph.Add(tessaly::windows_host::kSampleGrabber, L"grabber",
                                   sampleGrabber))) {
    return hr;
  }
  ComPtr<ISampleGrabber> control;
  if (FAILED(hr = sampleGrabber.As(IID_ISampleGrabber, control))) return hr;
  AM_MEDIA_TYPE audio{};
  audio.majortype = MEDIATYPE_Audio;
  audio.subtype = MEDIASUBTYPE_PCM;
  control->SetMediaType(&audio);
  control->SetBufferSamples(FALSE);
  control->SetOneShot(FALSE);
  if (FAILED(hr = control->SetCallback(grabber, 1))) return hr;
  if (FAILED(hr = stream.graph.Connect(stream.filter.Get(), sampleGrabber.Get()))) return hr;
  return stream.graph.Connect(sampleGrabber.Get(), renderer.Get());
}

int Analyse(const char* wav, int mode, int runs) {
  StreamGraph stream;
  HRESULT hr = BuildStreamGraph(stream, wav, mode, nullptr);
  if (FAILED(hr)) {
    Check(false, "building the graph", hr);
    return 1;
  }
  for (int run = 1; run <= runs; ++run) {
    if (run > 1 && FAILED(hr = stream.graph.SeekToStart())) {
      Check(false, "seeking back to the start", hr);
      return 1;
    }
    // A later run reports its segments with a start offset of its own, so
    // that its finish shows in the results.
    stream.control->SetStartOffset(tessaly::windows_host::RunStartOffset(run));
    hr = stream.graph.RunToCompletion(kStreamDeadlineMs);
    if (FAILED(hr)) {
      Check(false, "running to the end of the stream", hr);
      return 1;
    }
    // End of stream, then Stop: the stream is finished once.
    stream.graph.Stop();
    std::printf("run %d\n%s", run,
                tessaly::windows_host::SegmentReport(*stream.control.Get()).c_str());
  }
  return 0;
}

int Grab(const char* wav, int mode) {
  const auto file = tessaly::windows_host::ReadWav(wav);
  if (!file) {
    Check(false, "reading the WAV file");
    return 1;
  }
  GrabberCallback grabber;
  StreamGraph stream;
  HRESULT hr = BuildStreamGraph(stream, wav, mode, &grabber);
  if (SUCCEEDED(hr)) hr = stream.graph.RunToCompletion(kStreamDeadlineMs);
  if (FAILED(hr)) {
    Check(false, "running File Source, WAVE Parser, filter, Sample Grabber, Null Renderer", hr);
    return 1;
  }
  stream.graph.Stop();
  const std::vector<BYTE> bytes = grabber.Bytes();
  std::fprintf(stderr, "%zu bytes after the filter, %zu in the file\n", bytes.size(),
               file->data.size());
  Check(bytes == file->data, "the bytes after the filter are the bytes of the file");
  std::printf("run 1\n%s", tessaly::windows_host::SegmentReport(*stream.control.Get()).c_str());
  return failures == 0 ? 0 : 1;
}

// Between the WAVE Parser and a renderer that will not use the parser's
// allocator, the filter copies every sample into the renderer's buffers.
int CopyToOwnAllocator(const char* wav, int mode) {
  const auto file = tessaly::windows_host::ReadWav(wav);
  if (!file) {
    Check(false, "reading the WAV file");
    return 1;
  }
  StreamGraph stream;
  ComPtr<IBaseFilter> source;
  ComPtr<IBaseFilter> parser;
  ComPtr<IBaseFilter> rendererFilter;
  tessaly::windows_host::RecordingRenderer* renderer =
      tessaly::windows_host::NewOwnAllocatorRenderer(rendererFilter);
  HRESULT hr = renderer != nullptr ? stream.graph.Create() : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = stream.graph.AddFileSource(Wide(wav), source);
  if (SUCCEEDED(hr)) hr = stream.graph.Add(tessaly::windows_host::kWaveParser, L"parser", parser);
  if (SUCCEEDED(hr)) {
    hr = stream.graph.Add(CLSID_CutAnalyzerFilter, L"Tessaly (Morvane)", stream.filter);
  }
  if (SUCCEEDED(hr)) hr = stream.filter.As(IID_ICutAnalyzerControl, stream.control);
  if (SUCCEEDED(hr)) {
    stream.control->SetParameter(kParameterAnalysisEnabled, 1);
    stream.control->SetParameter(kParameterMode, mode);
    hr = stream.graph.Add(rendererFilter.Get(), L"own allocator renderer");
  }
  if (SUCCEEDED(hr)) hr = stream.graph.Connect(source.Get(), parser.Get());
  if (SUCCEEDED(hr)) hr = stream.graph.Connect(parser.Get(), stream.filter.Get());
  if (SUCCEEDED(hr)) hr = stream.graph.Connect(stream.filter.Get(), rendererFilter.Get());
  if (SUCCEEDED(hr)) hr = stream.graph.Run();
  if (FAILED(hr)) {
    Check(false, "building and running File Source, WAVE Parser, filter, own renderer", hr);
    return 1;
  }
  // The renderer does not report to the graph: its own end of stream ends the wait.
  Check(renderer->WaitForEndOfStream(kStreamDeadlineMs),
        "the end of the stream reaches the renderer");
  stream.graph.Stop();
  const tessaly::windows_host::RenderedStream rendered = renderer->Rendered();
  Check(rendered.refusedForeignAllocator && rendered.tookOwnAllocator,
        "the renderer refused the shared allocator and the filter took the renderer's own");
  Check(rendered.samples > 0 && rendered.foreignSamples == 0,
        "every sample the renderer received came from its own allocator");
  Check(rendered.bytes == file->data, "the bytes after the filter are the bytes of the file");
  std::printf("run 1\n%s", tessaly::windows_host::SegmentReport(*stream.control.Get()).c_str());
  return failures == 0 ? 0 : 1;
}

double LastEnd(ICutAnalyzerControl& control, std::uint8_t selector) {
  std::int32_t count = 0;
  if (FAILED(control.GetResultCount(selector, &count)) || count <= 0) return -1;
  std::vector<CutResultRecord> records(static_cast<std::size_t>(count));
  if (FAILED(control.GetResults(selector, count, records.data()))) return -1;
  double last = 0;
  for (const auto& record : records) last = std::max(last, record.end);
  return last;
}

int StopInMidStream(const char* wav, int mode, double seconds, const char* seenWav) {
  const auto file = tessaly::windows_host::ReadWav(wav);
  if (!file) {
    Check(false, "reading the WAV file");
    return 1;
  }
  const std::size_t bytesPerSecond = file->sampleRate * 4u;
  GrabberCallback grabber(static_cast<std::size_t>(seconds * static_cast<double>(bytesPerSecond)));
  StreamGraph stream;
  HRESULT hr = BuildStreamGraph(stream, wav, mode, &grabber);
  if (SUCCEEDED(hr)) hr = stream.graph.Run();
  if (FAILED(hr)) {
    Check(false, "building and running the graph", hr);
    return 1;
  }
  Check(grabber.WaitForPause(), "the stream reaches the stop point");
  // The application stops the graph from its own thread while the
  // streaming thread is in the middle of the stream.
  grabber.ReleasePause();
  hr = stream.graph.Stop();
  Check(SUCCEEDED(hr), "Stop in mid-stream", hr);
  // Every sample the filter analysed went on to the Sample Grabber, which
  // calls back before it passes a sample on, stopped or not: these bytes are
  // what the analysis saw, for the native build to analyse on its own.
  tessaly::windows_host::WavFile passed{file->sampleRate, file->channels, file->bitsPerSample,
                                        grabber.Bytes()};
  Check(tessaly::windows_host::WriteWav(seenWav, passed), "writing what passed the filter");
  const double seen = static_cast<double>(passed.data.size()) / bytesPerSecond;
  const double total = static_cast<double>(file->data.size()) / bytesPerSecond;
  std::fprintf(stderr, "stopped after %.3f s of %.3f s (samples of up to %ld bytes)\n", seen, total,
               static_cast<long>(grabber.LargestSample()));
  Check(seen < total - 10, "the stop came well before the end of the stream");
  // One finish over what was seen: results exist, and none reaches past it
  // (a finish at Stop over nothing, or none at all, leaves empty lists).
  const double programmeEnd = LastEnd(*stream.control.Get(), kProgrammeSegments);
  const double commercialEnd = LastEnd(*stream.control.Get(), kCommercialSegments);
  Check(programmeEnd > 0 && commercialEnd > 0, "Stop finished the analysis of what was seen");
  Check(programmeEnd <= seen + 1 && commercialEnd <= seen + 1,
        "the segments end within what the filter saw");
  std::printf("run 1\n%s", tessaly::windows_host::SegmentReport(*stream.control.Get()).c_str());
  return failures == 0 ? 0 : 1;
}

// A seek in a paused graph: the Null Renderer holds the streaming thread on
// the first sample it got, and only a flush passed down through the filter
// lets it go. The analysis goes on over what follows the seek.
int SeekWhilePaused(const char* wav, int mode, const char* seenWav) {
  const auto file = tessaly::windows_host::ReadWav(wav);
  if (!file) {
    Check(false, "reading the WAV file");
    return 1;
  }
  GrabberCallback grabber;
  StreamGraph stream;
  HRESULT hr = BuildStreamGraph(stream, wav, mode, &grabber);
  if (SUCCEEDED(hr)) hr = stream.graph.Pause();
  if (FAILED(hr)) {
    Check(false, "building and pausing the graph", hr);
    return 1;
  }
  Check(grabber.WaitForBytes(), "audio passes the filter while the graph is paused");
  auto seek = std::async(std::launch::async, [&stream] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HRESULT sought = stream.graph.SeekToStart();
    if (SUCCEEDED(com)) CoUninitialize();
    return sought;
  });
  if (seek.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // The graph cannot be taken down with its streaming thread stuck.
    Check(false, "the seek returns (a flush that does not get through holds the stream)");
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 1);
  }
  hr = seek.get();
  Check(SUCCEEDED(hr), "seeking back to the start in the paused graph", hr);
  if (SUCCEEDED(hr)) hr = stream.graph.RunToCompletion(kStreamDeadlineMs);
  Check(SUCCEEDED(hr), "running to the end of the stream after the seek", hr);
  stream.graph.Stop();

  // The start of the file until the seek, then all of it.
  const std::vector<BYTE> bytes = grabber.Bytes();
  const std::vector<BYTE>& whole = file->data;
  const std::size_t before = bytes.size() > whole.size() ? bytes.size() - whole.size() : 0;
  std::fprintf(stderr, "%zu bytes passed before the seek (%zu in all, %zu in the file)\n", before,
               bytes.size(), whole.size());
  const bool startHeld =
      before > 0 && before <= whole.size() &&
      std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(before), whole.begin());
  const auto afterSeek = bytes.begin() + static_cast<std::ptrdiff_t>(before);
  const auto differs = std::mismatch(afterSeek, bytes.end(), whole.begin(), whole.end());
  const bool wholeHeld = before > 0 && differs.first == bytes.end();
  if (before > 0 && !wholeHeld) {
    std::fprintf(stderr, "after the seek the bytes differ from the file at its byte %zu\n",
                 static_cast<std::size_t>(differs.second - whole.begin()));
  }
  Check(startHeld, "the bytes after the filter before the seek: the file's start");
  Check(wholeHeld, "the bytes after the filter since the seek: the whole file, from its start");
  tessaly::windows_host::WavFile passed{file->sampleRate, file->channels, file->bitsPerSample,
                                        bytes};
  Check(tessaly::windows_host::WriteWav(seenWav, passed), "writing what passed the filter");
  std::printf("run 1\n%s", tessaly::windows_host::SegmentReport(*stream.control.Get()).c_str());
  return failures == 0 ? 0 : 1;
}

// One second of a tone in a format the filter must refuse.
tessaly::windows_host::WavFile Tone(std::uint32_t rate, std::uint16_t channels,
                                    std::uint16_t bits) {
  tessaly::windows_host::WavFile wav{rate, channels, bits, {}};
  const std::size_t frames = rate;
  for (std::size_t i = 0; i < frames * channels; ++i) {
    const int value = static_cast<int>((i * 7919) % 2000) - 1000;
    if (bits == 8) {
      wav.data.push_back(static_cast<BYTE>(128 + value / 16));
    } else {
      wav.data.push_back(static_cast<BYTE>(value & 0xFF));
      wav.data.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
    }
  }
  return wav;
}

int Refuse(const char* directory) {
  struct Case {
    const char* name;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint16_t bits;
    bool connects;
  };
  const Case cases[] = {
      {"mono-48000.wav", 48000, 1, 16, false},
      {"stereo-8bit-48000.wav", 48000, 2, 8, false},
      {"stereo-22050.wav", 22050, 2, 16, false},
      {"stereo-48000.wav", 48000, 2, 16, true},  // the control case
  };
  for (const Case& c : cases) {
    const std::string path = std::string(directory) + "\\" + c.name;
    if (!tessaly::windows_host::WriteWav(path, Tone(c.rate, c.channels, c.bits))) {
      Check(false, "writing a WAV file");
      continue;
    }
    DshowGraph graph;
    ComPtr<IBaseFilter> source;
    ComPtr<IBaseFilter> parser;
    ComPtr<IBaseFilter> filter;
    HRESULT hr = graph.Create();
    if (SUCCEEDED(hr)) hr = graph.AddFileSource(Wide(path.c_str()), source);
    if (SUCCEEDED(hr)) hr = graph.Add(tessaly::windows_host::kWaveParser, L"parser", parser);
    if (SUCCEEDED(hr)) hr = graph.Add(CLSID_CutAnalyzerFilter, L"filter", filter);
    if (SUCCEEDED(hr)) hr = graph.Connect(source.Get(), parser.Get());
    if (FAILED(hr)) {
      Check(false, "building the graph up to the parser", hr);
      continue;
    }
    hr = graph.Connect(parser.Get(), filter.Get());
    const std::string what =
        std::string(c.name) + (c.connects ? " connects to the filter's input"
                                          : " does not connect to the filter's input");
    Check(c.connects ? SUCCEEDED(hr) : FAILED(hr), what.c_str(), hr);
  }
  return failures == 0 ? 0 : 1;
}

int Example(const char* wav) {
  DshowGraph graph;
  ComPtr<IBaseFilter> source;
  ComPtr<IBaseFilter> parser;
  ComPtr<IBaseFilter> renderer;
  HRESULT hr = graph.Create();
  if (SUCCEEDED(hr)) hr = graph.AddFileSource(Wide(wav), source);
  if (SUCCEEDED(hr)) hr = graph.Add(tessaly::windows_host::kWaveParser, L"parser", parser);
  if (SUCCEEDED(hr)) hr = graph.Add(tessaly::windows_host::kNullRenderer, L"renderer", renderer);
  if (SUCCEEDED(hr)) hr = graph.Connect(source.Get(), parser.Get());
  if (FAILED(hr)) {
    Check(false, "building the graph around the example", hr);
    return 1;
  }
  const ComPtr<IPin> audio = tessaly::windows_host::FirstPin(parser.Get(), PINDIR_OUTPUT);
  const ComPtr<IPin> rendered = tessaly::windows_host::FirstPin(renderer.Get(), PINDIR_INPUT);
  hr = PrintCommercialBreaks(graph.Builder(), audio.Get(), rendered.Get());
  Check(SUCCEEDED(hr), "the Windows guide's application example runs", hr);
  return failures == 0 ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessaly-graph-host registration MODULE | faults MODULE | unregistered |\n"
               "       analyse WAV MODE [RUNS] | grab WAV MODE | copy WAV MODE |\n"
               "       stop WAV MODE SECONDS SEEN |\n"
               "       seek WAV MODE SEEN | refuse DIRECTORY | example WAV\n");
  return 2;
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "registration" && argc == 3) return Registration(argv[2]);
  if (command == "faults" && argc == 3) return Faults(argv[2]);
  if (command == "unregistered" && argc == 2) return Unregistered();
  if (command == "analyse" && (argc == 4 || argc == 5)) {
    return Analyse(argv[2], std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 1);
  }
  if (command == "grab" && argc == 4) return Grab(argv[2], std::atoi(argv[3]));
  if (command == "copy" && argc == 4) return CopyToOwnAllocator(argv[2], std::atoi(argv[3]));
  if (command == "stop" && argc == 6) {
    return StopInMidStream(argv[2], std::atoi(argv[3]), std::atof(argv[4]), argv[5]);
  }
  if (command == "seek" && argc == 5) return SeekWhilePaused(argv[2], std::atoi(argv[3]), argv[4]);
  if (command == "refuse" && argc == 3) return Refuse(argv[2]);
  if (command == "example" && argc == 3) return Example(argv[2]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  // Reports end their lines with \n alone, as the native reference's do.
  _setmode(_fileno(stdout), _O_BINARY);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    std::fprintf(stderr, "tessaly-graph-host: COM does not start\n");
    return 1;
  }
  // Every graph and object is gone when Dispatch returns, before COM ends.
  const int result = Dispatch(argc, argv);
  CoUninitialize();
  return result;
}
