// SPDX-License-Identifier: MIT
// Writes a new recording from parts of an old one without decoding
// anything: every stream the new container can hold is copied packet by
// packet, the kept parts follow each other without gaps (their timestamps
// shifted, every stream by the same amount, so sound stays with picture),
// and the recording's metadata, including a transport stream's service
// name and provider, goes along. Chapters of the old recording are not
// copied: after a cut they would point at the wrong places.
#pragma once

#include <string>
#include <vector>

#include "tools/remux/cut_plan.h"
#include "tools/result/result.h"

namespace tessaly::cut::remux {

struct RemuxChapter {
  double start = 0.0;  // seconds of the new recording
  double end = 0.0;
  std::string title;
};

struct StreamCopyRequest {
  std::string input;
  std::string output;  // a local file, written as it is named
  std::string muxer;   // FFmpeg's name of the container to write
  // The parts kept, on the recording's timeline; the last one runs to the
  // end of the file when `keptRunsToTheEnd`.
  std::vector<TimeSpan> kept;
  bool keptRunsToTheEnd = false;
  std::vector<RemuxChapter> chapters;
};

struct StreamCopySummary {
  std::size_t streamsCopied = 0;
  // The streams the container cannot hold, each as "#3 (dvb_teletext)".
  std::vector<std::string> leftOut;
};

Result<StreamCopySummary> CopyStreams(const StreamCopyRequest& request);

}  // namespace tessaly::cut::remux
