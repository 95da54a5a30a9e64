// SPDX-License-Identifier: MIT
// verify-evidence: the item edges and the decided breaks of one recording,
// for studying the detection pass on a labelled corpus.
//
//   ffmpeg -i REC -f s16le -ac 2 - | verify-evidence --rate RATE [options]
//   verify-evidence --blocks FILE [options]
//
// Reads interleaved 16-bit stereo at RATE from standard input, or the
// blocks saved from it before. Options:
//   --result RESULT.json  a tessaly-cut result of the same recording: the
//                         filter's segments
//   --other-mode RESULT   a tessaly-cut result of the same recording in
//                         another mode: its segments are findings beside
//                         them, repeatable
//   --save-blocks FILE    keeps the measured blocks for later runs
//   --set NAME=VALUE      a decision weight (see kWeights), repeatable
//   --without CUE         a cue switched off, repeatable
//   --breaks-only         prints only the breaks
// Prints one JSON object: the loudness, every edge with what the decision
// weighs, and the breaks.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/verification/programme_contrast.h"
#include "tools/verification/recording_verifier.h"
#include "tools/verification/sound_summary.h"

namespace {

using namespace tessaly::verification;

// The commercial segments of a tessaly-cut JSON line, read without a JSON
// library: the array after "commercial".
std::vector<TimeSpan> Commercial(const std::string& json) {
  std::vector<TimeSpan> spans;
  // The match is literal, including the one space after the colon. JSON spaced differently, or an
  // empty text, gives an empty list.
  const std::size_t at = json.find("\"commercial\": [");
  if (at == std::string::npos) {
    return spans;
  }
  // The first closing bracket after the key ends the array, which holds as long as its elements
  // contain no arrays of their own.
  const std::size_t end = json.find(']', at);
  std::size_t p = at;
  while (true) {
    const std::size_t s = json.find("\"start\": ", p);
    // A "start" beyond the closing bracket belongs to a later part of the JSON, so it ends the
    // list too.
    if (s == std::string::npos || s > end) {
      break;
    }
    const std::size_t e = json.find("\"end\": ", s);
    // 9 and 7 are the lengths of the two search texts, quotes, colon and space included, so each
    // substring begins at its number. std::stod stops at the first character that cannot belong to
    // the number, so the rest of the line does no harm.
    spans.push_back({std::stod(json.substr(s + 9)), std::stod(json.substr(e + 7))});
    p = e + 1;
  }
  return spans;
}

// A setting --set can change: its name and where it lives.
template <typename Owner>
struct Row {
  const char* name;
  // A pointer to member instead of an address: the tables can be constant and shared, and Set
  // applies a row to whichever owner it is given.
  double Owner::*field;
};

// The names accepted by --set, matched exactly and with case. A weight without a row here cannot
// be changed from the command line, and a field has to be a double to fit in a row.
const Row<DecisionWeights> kWeights[] = {
    {"perBreak", &DecisionWeights::perBreak},
    {"perFilterBreak", &DecisionWeights::perFilterBreak},
    {"perDisputedFilterBreak", &DecisionWeights::perDisputedFilterBreak},
    {"perItem", &DecisionWeights::perItem},
    {"gapBias", &DecisionWeights::gapBias},
    {"gapDepth", &DecisionWeights::gapDepth},
    {"gapLength", &DecisionWeights::gapLength},
    {"gapFloor", &DecisionWeights::gapFloor},
    {"gapChange", &DecisionWeights::gapChange},
    {"cutBias", &DecisionWeights::cutBias},
    {"cutChange", &DecisionWeights::cutChange},
    {"weakestEdge", &DecisionWeights::weakestEdge},
    {"skippedEdge", &DecisionWeights::skippedEdge},
    {"soldTolerance", &DecisionWeights::soldTolerance},
    {"soldLength", &DecisionWeights::soldLength},
    {"filterInside", &DecisionWeights::filterInside},
    {"filterOutside", &DecisionWeights::filterOutside},
    {"shortBreakPerSecond", &DecisionWeights::shortBreakPerSecond},
    {"longBreakPerSecond", &DecisionWeights::longBreakPerSecond},
    {"longestItem", &DecisionWeights::longestItem},
    {"edgePiece", &DecisionWeights::edgePiece},
    {"longestEdgePiece", &DecisionWeights::longestEdgePiece},
    {"filterEdge", &DecisionWeights::filterEdge},
    {"usualShortestBreak", &DecisionWeights::usualShortestBreak},
    {"usualLongestBreak", &DecisionWeights::usualLongestBreak},
    {"contentBias", &DecisionWeights::contentBias},
    {"contentSpread", &DecisionWeights::contentSpread},
    {"contentBrightness", &DecisionWeights::contentBrightness},
    {"contentWidth", &DecisionWeights::contentWidth},
    {"contentScale", &DecisionWeights::contentScale},
    {"usualSpreadDb", &DecisionWeights::usualSpreadDb},
    {"usualBrightnessStepDb", &DecisionWeights::usualBrightnessStepDb},
    {"usualWidthStepDb", &DecisionWeights::usualWidthStepDb},
    {"contentRecurrence", &DecisionWeights::contentRecurrence},
    {"usualRecurrence", &DecisionWeights::usualRecurrence},
    {"shortestItem", &DecisionWeights::shortestItem},
};

// Searched last by --set, after kWeights and kEdgeRules, so a name used in one of those would hide
// a row of the same name here.
const Row<ExtentRules> kExtentRules[] = {
    {"aboveProgramme", &ExtentRules::aboveProgramme},
    {"shortestPart", &ExtentRules::shortestPart},
};

// Searched after kWeights and before kExtentRules; names have to differ across the three tables
// for each row to be reachable.
const Row<EdgeRules> kEdgeRules[] = {
    {"fewestCutChange", &EdgeRules::fewestCutChange},
    {"cutSideSeconds", &EdgeRules::cutSideSeconds},
    {"cutClearOfGapSeconds", &EdgeRules::cutClearOfGapSeconds},
};

// Sets the row called `name` of `rows` in `owner`; false when there is none.
template <typename Owner, std::size_t kCount>
bool Set(const Row<Owner> (&rows)[kCount], Owner& owner, const std::string& name, double value) {
  for (const Row<Owner>& row : rows) {
    // Compares the characters, not the pointers, because `name` is a std::string.
    if (name == row.name) {
      owner.*row.field = value;
      return true;
    }
  }
  return false;
}

// A file that cannot be opened gives an empty text, which Commercial turns into an empty list of
// segments.
std::string Text(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// Works in three steps: read the options into `settings`, feed blocks from a saved file or from
// standard input through `take` into the digest, then print what the verification functions make
// of the evidence. Returns 2 for a bad command line and 0 once the result is printed.
int main(int argc, char** argv) {
  std::uint32_t rate = 0;
  const char* blocksIn = nullptr;
  const char* blocksOut = nullptr;
  bool breaksOnly = false;
  std::vector<TimeSpan> commercial;
  std::vector<std::vector<TimeSpan>> otherModes;
  VerificationSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Guards each `argv[++i]` below. An option that lacks its value matches no branch and ends at
    // the usage message.
    const bool more = i + 1 < argc;
    if (a == "--rate" && more) {
      rate = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (a == "--blocks" && more) {
      blocksIn = argv[++i];
    } else if (a == "--save-blocks" && more) {
      blocksOut = argv[++i];
    } else if (a == "--result" && more) {
      // A second --result replaces the first, whereas each --other-mode adds a list of its own.
      commercial = Commercial(Text(argv[++i]));
    } else if (a == "--other-mode" && more) {
      otherModes.push_back(Commercial(Text(argv[++i])));
    } else if (a == "--breaks-only") {
      breaksOnly = true;
    } else if (a == "--without" && more) {
      const std::string name = argv[++i];
      bool known = false;
      for (const CueRow& row : kCues) {
        if (row.name == name) {
          // The cues live in `settings`, so a cue switched off here is off both for the edge
          // scores printed below and for VerifyRecording.
          settings.cues.SwitchOff(row.cue);
          known = true;
        }
      }
      if (!known) {
        std::cerr << "verify-evidence: no cue " << name << "\n";
        return 2;
      }
    } else if (a == "--set" && more) {
      const std::string setting = argv[++i];
      const std::size_t equals = setting.find('=');
      const std::string name = setting.substr(0, equals);
      // The test for '=' has to come first: without one, `equals + 1` wraps to 0 and std::stod
      // would be handed the whole setting. With "gapBias=0.5" the name is "gapBias" and the value
      // 0.5. The || chain stops at the first table that knows the name.
      const bool known =
          equals != std::string::npos &&
          (Set(kWeights, settings.weights, name, std::stod(setting.substr(equals + 1))) ||
           Set(kEdgeRules, settings.edges, name, std::stod(setting.substr(equals + 1))) ||
           Set(kExtentRules, settings.extent, name, std::stod(setting.substr(equals + 1))));
      if (!known) {
        std::cerr << "verify-evidence: no weight " << setting << "\n";
        return 2;
      }
    } else {
      std::cerr << "usage: verify-evidence --rate RATE | --blocks FILE [--result JSON] "
                   "[--other-mode JSON]... [--save-blocks FILE] [--set NAME=VALUE]... "
                   "[--without CUE]... "
                   "[--breaks-only]\n";
      return 2;
    }
  }
  RecordingEvidence evidence;
  BlockDigest digest(settings.gaps);
  std::ofstream saved;
  if (blocksOut != nullptr) {
    saved.open(blocksOut, std::ios::binary);
  }
  // Both sources pass their blocks through here, so the digest and the saved file get the same
  // blocks in the same order. Blocks are written as raw memory, so a change to the layout of
  // BlockEvidence makes files saved earlier unreadable.
  const auto take = [&](const BlockEvidence& block) {
    digest.Add(block);
    if (saved.is_open()) {
      saved.write(reinterpret_cast<const char*>(&block), sizeof block);
    }
  };
  if (blocksIn != nullptr) {
    std::ifstream file(blocksIn, std::ios::binary);
    // A blocks file is one double, the length in seconds, followed by the blocks back to back.
    double duration = 0.0;
    file.read(reinterpret_cast<char*>(&duration), sizeof duration);
    // Copies the length as well, so a file saved while reading another has the same layout and can
    // be read with --blocks.
    if (saved.is_open()) {
      saved.write(reinterpret_cast<const char*>(&duration), sizeof duration);
    }
    BlockEvidence block;
    // A read that comes up short fails, so an incomplete block at the end of the file is not
    // taken.
    while (file.read(reinterpret_cast<char*>(&block), sizeof block)) {
      take(block);
    }
    evidence.durationSeconds = duration;
  } else {
    // The rate is needed just for standard input, since a blocks file carries its length. This
    // check also keeps the division by `rate` below from meeting zero.
    if (rate == 0) {
      std::cerr << "verify-evidence: --rate or --blocks\n";
      return 2;
    }
    EvidenceCollector collector(rate);
    // Room for 4800 stereo frames, two samples each.
    std::vector<std::int16_t> buffer(2 * 4800);
    std::uint64_t frames = 0;
    // The length goes first in a saved file: room for it now, written at the end.
    if (saved.is_open()) {
      const double unknown = 0.0;
      saved.write(reinterpret_cast<const char*>(&unknown), sizeof unknown);
    }
    while (true) {
      // The element size of 4 bytes is one stereo frame of 16-bit samples, so `got` counts frames,
      // at most 4800 per read. Stray bytes of an unfinished last frame are not counted.
      const std::size_t got = std::fread(buffer.data(), 4, buffer.size() / 2, stdin);
      if (got == 0) {
        break;
      }
      // The last read may fill only part of the buffer, so the span covers just the 2 * got
      // samples that are new.
      collector.Add(std::span<const std::int16_t>(buffer.data(), 2 * got));
      for (const BlockEvidence& block : collector.TakeBlocks()) {
        take(block);
      }
      frames += got;
    }
    // Finish comes before the last TakeBlocks, so that blocks it completes still reach the digest
    // and the saved file.
    collector.Finish();
    for (const BlockEvidence& block : collector.TakeBlocks()) {
      take(block);
    }
    // Counted from the frames read: 480,000 frames at a rate of 48000 make 10 seconds.
    evidence.durationSeconds = static_cast<double>(frames) / rate;
    if (saved.is_open()) {
      // Goes back to overwrite the placeholder length. This has to wait until the last block is
      // written, as later writes would land on top of the first blocks.
      saved.seekp(0);
      saved.write(reinterpret_cast<const char*>(&evidence.durationSeconds),
                  sizeof evidence.durationSeconds);
    }
  }
  saved.close();
  // Closes the digest once both sources have run dry; the output below reads its blocks from here.
  evidence.blocks = digest.Finish();
  evidence.otherModes = std::move(otherModes);
  // Prints a bare array of [start, end] pairs instead of the object, and skips the edge and
  // contrast lists.
  if (breaksOnly) {
    const VerifiedSegments verified = VerifyRecording(commercial, evidence, settings);
    std::cout << "[";
    for (std::size_t i = 0; i < verified.commercial.size(); ++i) {
      std::cout << (i ? ", " : "") << "[" << verified.commercial[i].start << ", "
                << verified.commercial[i].end << "]";
    }
    std::cout << "]\n";
    return 0;
  }
  // Computed once and handed to both RecordingEdges and RecordingContrast, so the two lists rest
  // on the same summary.
  const SoundSummary sound = RecordingSound(evidence);
  const std::vector<ItemEdge> edges = RecordingEdges(evidence, sound, settings);
  // Counts the blocks whose levels are held in quiet stretches, printed beside the count of all
  // blocks to show how much was kept.
  std::size_t kept = 0;
  for (const QuietStretch& stretch : evidence.blocks.quiet.stretches) {
    kept += stretch.levels.size();
  }
  // The `completeBelow` power is capped at 1e300 before its conversion to decibels, because an
  // infinite value would print as text that JSON does not allow.
  std::cout << "{\"loudnessDb\": " << evidence.blocks.loudnessDb
            << ", \"durationSeconds\": " << evidence.durationSeconds
            << ", \"blocks\": " << evidence.blocks.quiet.count << ", \"keptBlocks\": " << kept
            << ", \"quietStretches\": " << evidence.blocks.quiet.stretches.size()
            << ", \"completeBelowDb\": "
            << BlockEvidence::PowerDb(std::min(evidence.blocks.quiet.completeBelow, 1e300))
            << ", \"edges\": [";
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const ItemEdge& e = edges[i];
    // The separator goes before each element but the first, which leaves no trailing comma; an
    // empty list prints as [].
    std::cout << (i ? ", " : "") << "{\"t\": " << e.time << ", \"cut\": " << (e.cut ? 1 : 0)
              << ", \"gap\": " << e.gapSeconds << ", \"depth\": " << e.depthDb
              << ", \"floorBelow\": " << e.floorBelowDb << ", \"dLoud\": " << e.change.loudnessDb
              << ", \"dBright\": " << e.change.brightnessDb << ", \"dWidth\": " << e.change.widthDb
              << ", \"spread\": " << e.change.spreadDb
              << ", \"distance\": " << ChangeDistance(e.change)
              << ", \"score\": " << EdgeScore(e, settings.weights, settings.cues) << "}";
  }
  std::cout << "], \"seconds\": [";
  {
    const std::vector<SecondContrast> contrast = RecordingContrast(evidence, sound, settings);
    for (std::size_t i = 0; i < contrast.size(); ++i) {
      // Five bare numbers per entry, so a reader depends on their order: loudness, spread,
      // brightness, width, recurrence. The edges above list spread after width instead.
      const SecondContrast& c = contrast[i];
      std::cout << (i ? ", " : "") << "[" << c.loudnessDb << ", " << c.spreadDb << ", "
                << c.brightnessDb << ", " << c.widthDb << ", " << c.recurrence << "]";
    }
  }
  std::cout << "], \"breaks\": [";
  // The same call as for --breaks-only, so both forms of output report the same breaks.
  const VerifiedSegments verified = VerifyRecording(commercial, evidence, settings);
  for (std::size_t i = 0; i < verified.commercial.size(); ++i) {
    std::cout << (i ? ", " : "") << "[" << verified.commercial[i].start << ", "
              << verified.commercial[i].end << "]";
  }
  std::cout << "]}\n";
  return 0;
}
