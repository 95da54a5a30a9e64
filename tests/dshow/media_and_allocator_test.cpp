// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "com/ComPtr.h"
#include "dshow/streams.h"

namespace {

using tessaly::com::ComPtr;

TEST(WaveFormat, HasTheWindowsLayout) {
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nChannels), 2u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nSamplesPerSec), 4u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nAvgBytesPerSec), 8u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nBlockAlign), 12u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, wBitsPerSample), 14u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, cbSize), 16u);
}

TEST(MediaType, PcmTypesCarryTheirWaveFormat) {
  const CMediaType type = tessaly::dshow::MakePcmMediaType(44100, 2, 16);
  EXPECT_EQ(*type.Type(), MEDIATYPE_Audio);
  EXPECT_EQ(*type.Subtype(), MEDIASUBTYPE_PCM);
  EXPECT_EQ(*type.FormatType(), FORMAT_WaveFormatEx);
  ASSERT_EQ(type.FormatLength(), sizeof(WAVEFORMATEX));
  WAVEFORMATEX format;
  std::memcpy(&format, type.Format(), sizeof format);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
}

TEST(MediaType, OtherWaveTagsBecomeTheirSubtype) {
  WAVEFORMATEX format = tessaly::dshow::MakePcmWaveFormat(48000, 2, 32);
  format.wFormatTag = 3;  // IEEE float
  AM_MEDIA_TYPE type{};
  ASSERT_EQ(CreateAudioMediaType(&format, &type, FALSE), S_OK);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_IEEE_FLOAT);
  EXPECT_EQ(type.pbFormat, nullptr);
  FreeMediaType(type);
}

TEST(MediaType, CopiesOwnTheirFormatBlock) {
  const CMediaType original = tessaly::dshow::MakePcmMediaType(48000, 2, 16);
  CMediaType copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_NE(copy.Format(), original.Format());
  copy.Format()[4] ^= 1;  // nSamplesPerSec
  EXPECT_NE(copy, original);

  CMediaType shorter = original;
  shorter.SetFormat(original.Format(), original.FormatLength() - 1);
  EXPECT_NE(shorter, original);
  shorter = original;
  EXPECT_EQ(shorter, original);
}

class AllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { allocator_ = ComPtr<IMemAllocator>::Adopt(CMemAllocator::Create()); }

  HRESULT Configure(LONG buffers, LONG size) {
    ALLOCATOR_PROPERTIES request{buffers, size, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    return allocator_->SetProperties(&request, &actual);
  }

  ComPtr<IMediaSample> Get() {
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(allocator_->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
    return sample;
  }

  ComPtr<IMemAllocator> allocator_;
};

TEST_F(AllocatorTest, LendsNothingBeforeCommit) {
  EXPECT_EQ(allocator_->Commit(), VFW_E_SIZENOTSET);
  ASSERT_EQ(Configure(2, 64), S_OK);
  ComPtr<IMediaSample> sample;
  EXPECT_EQ(allocator_->GetBuffer(sample.Receive(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  EXPECT_FALSE(sample);
}

TEST_F(AllocatorTest, RefusesUnusableProperties) {
  struct Case {
    LONG buffers;
    LONG size;
    LONG prefix;
  };
  for (const Case& c : {Case{0, 64, 0}, Case{2, 0, 0}, Case{2, 64, -1}}) {
    ALLOCATOR_PROPERTIES request{c.buffers, c.size, 1, c.prefix};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator_->SetProperties(&request, &actual), E_INVALIDARG)
        << c.buffers << " " << c.size << " " << c.prefix;
  }
}

TEST_F(AllocatorTest, LendsEachBufferOnceAndTakesItBackAtTheLastRelease) {
  ASSERT_EQ(Configure(2, 64), S_OK);
  ASSERT_EQ(allocator_->Commit(), S_OK);
  EXPECT_EQ(Configure(3, 64), VFW_E_ALREADY_COMMITTED);
  ComPtr<IMediaSample> first = Get();
  ComPtr<IMediaSample> second = Get();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->GetSize(), 64);

  IMediaSample* returned = first.Get();
  first->SetActualDataLength(10);
  first.Reset();
  ComPtr<IMediaSample> again = Get();
  EXPECT_EQ(again.Get(), returned);
  EXPECT_EQ(again->GetActualDataLength(), 0);  // recycled
}

TEST_F(AllocatorTest, DecommitReleasesAThreadWaitingForABuffer) {
  ASSERT_EQ(Configure(1, 16), S_OK);
  ASSERT_EQ(allocator_->Commit(), S_OK);
  ComPtr<IMediaSample> held = Get();
  HRESULT waited = S_OK;
  std::thread waiter([&] {
    ComPtr<IMediaSample> sample;
    waited = allocator_->GetBuffer(sample.Receive(), nullptr, nullptr, 0);
  });
  allocator_->Decommit();
  waiter.join();
  EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
}

TEST_F(AllocatorTest, AnOutstandingSampleKeepsItsAllocatorAlive) {
  ASSERT_EQ(Configure(1, 16), S_OK);
  ASSERT_EQ(allocator_->Commit(), S_OK);
  ComPtr<IMediaSample> sample = Get();
  allocator_.Reset();
  BYTE* data = nullptr;
  ASSERT_EQ(sample->GetPointer(&data), S_OK);
  data[15] = 7;
  sample.Reset();  // the allocator goes with its last sample
}

TEST_F(AllocatorTest, SamplesKeepTheirPropertiesWithinTheBuffer) {
  ASSERT_EQ(Configure(1, 16), S_OK);
  ASSERT_EQ(allocator_->Commit(), S_OK);
  ComPtr<IMediaSample> sample = Get();
  EXPECT_EQ(sample->SetActualDataLength(17), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(sample->SetActualDataLength(16), S_OK);

  REFERENCE_TIME start = 0;
  REFERENCE_TIME end = 0;
  EXPECT_EQ(sample->GetTime(&start, &end), VFW_E_SAMPLE_TIME_NOT_SET);
  REFERENCE_TIME setStart = 100;
  REFERENCE_TIME setEnd = 200;
  ASSERT_EQ(sample->SetTime(&setStart, &setEnd), S_OK);
  ASSERT_EQ(sample->GetTime(&start, &end), S_OK);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 200);

  AM_MEDIA_TYPE* type = nullptr;
  EXPECT_EQ(sample->GetMediaType(&type), S_FALSE);
  CMediaType pcm = tessaly::dshow::MakePcmMediaType(48000, 2, 16);
  ASSERT_EQ(sample->SetMediaType(&pcm), S_OK);
  ASSERT_EQ(sample->GetMediaType(&type), S_OK);
  EXPECT_EQ(CMediaType(*type), pcm);
  DeleteMediaType(type);
}

}  // namespace
