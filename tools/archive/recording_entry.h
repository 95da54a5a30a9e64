// SPDX-License-Identifier: MIT
// What the archive keeps of one recording, and of each of its stretches
// that aired again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::archive {

using RecordingKey = std::int64_t;

// A recording is the same file when its name, size and modification time
// are.
struct RecordingIdentity {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // seconds since the epoch
  friend bool operator==(const RecordingIdentity&, const RecordingIdentity&) = default;
};

struct RecordingEntry {
  RecordingIdentity identity;
  double durationSeconds = 0.0;
  std::optional<std::string> service;  // the broadcaster's name, when the container has one
};

enum class AiringKind { kSpot, kProgramme };

// A stretch of a new recording and the same sound in an archived one.
struct AiringPair {
  double start = 0.0;
  double end = 0.0;
  RecordingKey partner = 0;
  double partnerStart = 0.0;
  double partnerEnd = 0.0;
  AiringKind kind = AiringKind::kSpot;
  // Whether `kind` is what the decision placed the stretch as, rather than
  // the kind an airing gets by default when nothing placed it; only a
  // placement rewrites the kind of airings stored before.
  bool placed = true;
};

// A stretch of a recording known to air elsewhere too.
struct Airing {
  std::int64_t spot = 0;
  RecordingKey recording = 0;
  std::string recordingName;
  double start = 0.0;
  double end = 0.0;
  AiringKind kind = AiringKind::kSpot;
};

}  // namespace tessaly::archive
