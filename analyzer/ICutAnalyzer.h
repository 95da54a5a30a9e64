// SPDX-License-Identifier: MIT
// The analyzer's abstract interface: the boundary between the platform-free
// analysis and whatever hosts it (the filter, tests, benchmarks).
#pragma once

#include <cstdint>
#include <vector>

#include "records/result_record.h"

namespace tessaly {

// Status values in the manner of HRESULT.
inline constexpr std::int32_t kStatusOk = 0;
inline constexpr std::int32_t kStatusInvalidArg = static_cast<std::int32_t>(0x80070057u);
// Returned by SetFileName for a name longer than kMaxFileNameLength characters.
inline constexpr std::int32_t kStatusFileNameTooLong = 206;
inline constexpr std::size_t kMaxFileNameLength = 260;

class ICutAnalyzer {
 public:
  virtual ~ICutAnalyzer() = default;

  // Interleaved 16-bit stereo PCM, little-endian, left first. `byteCount` is
  // the buffer's size in bytes; a negative count is an empty buffer, and the
  // bytes of a trailing partial stereo frame are ignored. Always returns 0.
  virtual std::int32_t ProcessBuffer10(const void* samples, std::int64_t byteCount) = 0;
  virtual std::int32_t ProcessBuffer11(const void* samples, std::int64_t byteCount) = 0;

  // kStatusInvalidArg unless 2 channels of 16 bits at a rate that has a frame
  // geometry (8000 to 384000 Hz, analyzer/frame_geometry.h); a refused
  // format leaves the analyzer as initialised (or not) as it was.
  virtual std::int32_t Init(std::uint32_t sampleRate, std::int32_t channels,
                            std::int32_t bitsPerSample) = 0;
  virtual std::int32_t Reset() = 0;

  virtual void Finish10() = 0;
  virtual void Finish11() = 0;

  virtual const std::vector<std::int32_t>& GetChannelStates() const = 0;
  virtual std::int32_t GetChannelState() const = 0;

  virtual std::int32_t SetParameter(std::int32_t id, std::uint32_t value) = 0;
  // Writes the parameter through `value`; a null pointer is ignored.
  virtual std::int32_t GetParameter(std::int32_t id, std::int32_t* value) const = 0;

  // Copies the programme list into `first` and the commercial list into
  // `second`; returns the index of the chosen profile, -1 when none.
  virtual std::int32_t GetResults(ResultList& first, ResultList& second) const = 0;

  virtual void SetStartOffset(double seconds) = 0;
  // Returns kStatusFileNameTooLong for names over kMaxFileNameLength
  // characters, else 0; a null name returns 0 and changes nothing.
  virtual std::int32_t SetFileName(const char* name) = 0;
};

}  // namespace tessaly
