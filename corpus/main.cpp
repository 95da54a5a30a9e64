// SPDX-License-Identifier: MIT
// make-corpus: writes the labelled corpus of synthetic TV recordings (WAV
// files and their ground truth) for one seed set.
//
//   make-corpus --set design|evaluation [--only NAME] [--list] DIRECTORY
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "corpus/corpus_catalogue.h"
#include "corpus/recording_writer.h"

int main(int argc, char** argv) {
  using namespace tessaly::corpus;
  SeedSet set = SeedSet::kDesign;
  std::string only;
  std::string directory;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--set" && i + 1 < argc) {
      const std::string name = argv[++i];
      if (name != "design" && name != "evaluation") {
        std::cerr << "make-corpus: --set is design or evaluation\n";
        return 2;
      }
      set = name == "design" ? SeedSet::kDesign : SeedSet::kEvaluation;
    } else if (argument == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (argument == "--list") {
      list = true;
    } else if (!argument.empty() && argument[0] != '-' && directory.empty()) {
      directory = argument;
    } else {
      std::cerr << "usage: make-corpus --set design|evaluation [--only NAME] [--list] DIRECTORY\n";
      return 2;
    }
  }
  const std::vector<RecordingPlan> plans = Catalogue(set);
  if (list) {
    for (const RecordingPlan& plan : plans) {
      std::cout << TruthJson(plan) << "\n";
    }
    return 0;
  }
  if (directory.empty()) {
    std::cerr << "make-corpus: no output directory\n";
    return 2;
  }
  std::filesystem::create_directories(directory);
  // Spoken sentences are cached beside the recordings and shared by all.
  std::vector<const RecordingPlan*> chosen;
  for (const RecordingPlan& plan : plans) {
    if (only.empty() || plan.name == only) {
      chosen.push_back(&plan);
    }
  }
  std::vector<std::string> errors(chosen.size());
  {
    std::vector<std::jthread> workers;
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < chosen.size(); i = next++) {
          SpeechPool speech(directory + "/speech-" + std::to_string(chosen[i]->sampleRate),
                            chosen[i]->sampleRate);
          if (!WriteRecording(*chosen[i], directory, speech, errors[i])) {
            continue;
          }
        }
      });
    }
  }
  int failures = 0;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (!errors[i].empty()) {
      std::cerr << "make-corpus: " << errors[i] << "\n";
      ++failures;
    } else {
      std::cout << directory << "/" << chosen[i]->name << ".wav\n";
    }
  }
  return failures == 0 ? 0 : 1;
}
