// SPDX-License-Identifier: MIT
// Renders a corpus recording to a 16-bit WAV file (stereo, or 5.1 for a
// surround copy) and writes its ground truth next to it.
#pragma once

#include <string>

#include "corpus/recording_plan.h"
#include "corpus/speech_pool.h"

namespace tessaly::corpus {

// Writes `<directory>/<name>.wav` and `<directory>/<name>.truth.json`;
// returns false and sets `error` when a file cannot be written.
bool WriteRecording(const RecordingPlan& plan, const std::string& directory, SpeechPool& speech,
                    std::string& error);

}  // namespace tessaly::corpus
