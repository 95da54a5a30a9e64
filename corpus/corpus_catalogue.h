// SPDX-License-Identifier: MIT
// The scenarios of the labelled corpus. Every recording is drawn from one
// seed: two seed sets give two different corpora of the same scenarios, one
// to look at while designing and one kept for evaluation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/recording_plan.h"

namespace tessaly::corpus {

enum class SeedSet { kDesign, kEvaluation };

// The seed that a set gives to the scenario with the given index.
std::uint64_t ScenarioSeed(SeedSet set, int scenario);

// All recordings of a set: the scenarios, plus a 6 dB quieter copy and a 5.1
// copy of some of them (same parts, same truth).
std::vector<RecordingPlan> Catalogue(SeedSet set);

// A one-minute recording with one short break, for cheap tests.
RecordingPlan MiniatureRecording(std::uint64_t seed, std::uint32_t sampleRate);

}  // namespace tessaly::corpus
