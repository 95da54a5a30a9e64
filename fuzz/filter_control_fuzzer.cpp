// SPDX-License-Identifier: MIT
// The filter as a host may drive it, in any order: media types offered,
// samples of any length (a null one included), end of stream and stop, and
// every method of both control interfaces with arbitrary arguments, the
// analyzer's release among them. Each call answers with one of its
// documented results.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "com/ComPtr.h"
#include "dshow/CMemAllocator.h"
#include "dshow/media_types.h"
#include "filter/CCutAnalyzerFilter.h"
#include "fuzz/fuzz_checks.h"
#include "tests/support/fake_platform.h"

namespace {

using tessaly::fuzz::Require;

constexpr DWORD kRates[] = {44100, 48000, 22050, 8000, 0, 96000};
constexpr WORD kChannels[] = {2, 2, 1, 6};
constexpr WORD kBits[] = {16, 16, 8, 24};
constexpr std::int32_t kIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 103, 104, 0, -1};
constexpr std::int32_t kValues[] = {0, 1, 2, 3, 7, 10, 11, 12, 15, 16, -1};
constexpr LONG kSampleSize = 8192;

bool OkOrFail(HRESULT hr) {
  return hr == S_OK || hr == E_FAIL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);

  auto allocator = tessaly::com::ComPtr<IMemAllocator>::Adopt(CMemAllocator::Create());
  ALLOCATOR_PROPERTIES request{2, kSampleSize, 1, 0};
  ALLOCATOR_PROPERTIES actual{};
  Require(allocator->SetProperties(&request, &actual) == S_OK && allocator->Commit() == S_OK,
          "allocator ready");

  HRESULT hr = S_OK;
  auto* raw = new CCutAnalyzerFilter(
      nullptr, &hr,
      std::make_unique<tessaly::CCutAnalyzer>(nullptr, tessaly::test::FakePlatform::Make().first));
  tessaly::com::ComPtr<IBaseFilter> filter(raw);
  tessaly::com::ComPtr<ICutAnalyzerControl> control;
  tessaly::com::ComPtr<ICutAnalyzerFile> file;
  Require(filter->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()) == S_OK &&
              filter->QueryInterface(IID_ICutAnalyzerFile, file.ReceiveVoid()) == S_OK,
          "both control interfaces");

  std::int32_t lastCount[2] = {0, 0};
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange<int>(0, 12)) {
      case 0: {
        const CMediaType type = tessaly::dshow::MakePcmMediaType(input.PickValueInArray(kRates),
                                                                 input.PickValueInArray(kChannels),
                                                                 input.PickValueInArray(kBits));
        const HRESULT checked = raw->CheckInputType(&type);
        Require(checked == S_OK || checked == E_INVALIDARG, "CheckInputType result");
        break;
      }
      case 1:
      case 2:
      case 3: {
        tessaly::com::ComPtr<IMediaSample> sample;
        Require(allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0) == S_OK, "a sample");
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        const auto length = input.ConsumeIntegralInRange<LONG>(0, kSampleSize);
        const auto content = input.ConsumeBytes<BYTE>(static_cast<std::size_t>(length));
        std::copy(content.begin(), content.end(), bytes);
        sample->SetActualDataLength(length);
        Require(raw->Transform(sample.Get()) == S_OK, "Transform passes every sample on");
        break;
      }
      case 4:
        Require(raw->Transform(nullptr) == E_POINTER, "a null sample is refused");
        break;
      case 5:
        if (input.ConsumeBool()) {
          raw->EndOfStream();
        } else {
          raw->StopStreaming();
        }
        break;
      case 6: {
        std::int32_t value = 0;
        Require(control->GetParameter(input.PickValueInArray(kIds), &value) == S_OK,
                "GetParameter");
        Require(control->GetParameter(kParameterStateSmoothingSpan, nullptr) == E_POINTER,
                "GetParameter without a pointer");
        break;
      }
      case 7:
      case 8: {
        const std::int32_t value = input.ConsumeBool() ? input.PickValueInArray(kValues)
                                                       : input.ConsumeIntegral<std::int32_t>();
        Require(control->SetParameter(input.PickValueInArray(kIds), value) == S_OK, "SetParameter");
        break;
      }
      case 9: {
        const bool commercial = input.ConsumeBool();
        std::int32_t count = -1;
        const HRESULT counted = control->GetResultCount(commercial, &count);
        Require(OkOrFail(counted), "GetResultCount");
        if (counted == S_OK) {
          Require(count >= 0, "a count is never negative");
          lastCount[commercial] = count;
        }
        break;
      }
      case 10: {
        const bool commercial = input.ConsumeBool();
        const std::int32_t count =
            input.ConsumeBool() ? lastCount[commercial] : input.ConsumeIntegralInRange(-2, 8);
        std::vector<CutResultRecord> records(static_cast<std::size_t>(std::max(count, 0)) + 1);
        Require(OkOrFail(control->GetResults(commercial, count, records.data())), "GetResults");
        Require(control->GetResults(commercial, 0, nullptr) == E_FAIL,
                "GetResults without records");
        break;
      }
      case 11:
        Require(OkOrFail(control->SetStartOffset(input.ConsumeIntegral<std::int64_t>())),
                "SetStartOffset");
        Require(OkOrFail(file->SetFileName(input.ConsumeRandomLengthString(300).c_str())),
                "SetFileName");
        break;
      case 12:
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
          Require(control->ReleaseAnalyzer() == S_OK, "ReleaseAnalyzer");
        }
        break;
    }
  }
  raw->StopStreaming();
  return 0;
}
