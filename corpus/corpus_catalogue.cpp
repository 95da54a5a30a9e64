// SPDX-License-Identifier: MIT
#include "corpus/corpus_catalogue.h"

#include <algorithm>
#include <cmath>

#include "corpus/random_source.h"

namespace tessaly::corpus {
namespace {

constexpr double kSpotLengths[] = {10, 15, 20, 30, 45, 60};

// Builds a plan part by part from one random source.
class PlanBuilder {
 public:
  PlanBuilder(std::string name, std::string description, std::uint32_t rate, std::uint64_t seed)
      : random_(seed) {
    plan_.name = std::move(name);
    plan_.description = std::move(description);
    plan_.sampleRate = rate;
  }

  RandomSource& Random() { return random_; }

  struct ProgrammeOptions {
    ProgrammeStyle style = ProgrammeStyle::kDrama;
    ChannelUse channels = ChannelUse::kStereo;
    bool dramaticPauses = false;
    bool levelChanges = false;    // stretches 6 dB louder or quieter
    bool channelChanges = false;  // stretches of mono and dual language
  };

  // A programme stretch of about `seconds`, cut into scenes.
  void Programme(double seconds, const ProgrammeOptions& options) {
    double left = seconds;
    while (left > 1.0) {
      double scene = std::min(left, random_.Uniform(25.0, 150.0));
      if (left - scene < 10.0) {
        scene = left;
      }
      Part part;
      part.kind = PartKind::kProgramme;
      part.style = options.style;
      part.channels = options.channels;
      if (options.channelChanges && random_.Chance(0.5)) {
        part.channels = random_.Chance(0.6) ? ChannelUse::kMono : ChannelUse::kDualLanguage;
      }
      if (options.levelChanges && random_.Chance(0.5)) {
        part.gainDb = random_.Chance(0.5) ? 6.0 : -6.0;
      }
      part.seconds = scene;
      part.seed = random_.Next();
      Add(part);
      left -= scene;
      if (options.dramaticPauses && left > 10.0 && random_.Chance(0.7)) {
        Part pause;
        pause.kind = PartKind::kPause;
        pause.seconds = random_.Uniform(0.6, 1.6);
        pause.quietness = random_.Chance(0.5) ? Quietness::kDigitalZero : Quietness::kMinus62;
        Add(pause);
        left -= pause.seconds;
      }
    }
  }

  struct BreakOptions {
    int spots = 5;
    Quietness gaps = Quietness::kDigitalZero;
    bool bumpers = false;
    double cutFirstSpotTo = 0.0;  // a break already running: first spot's tail
    double cutLastSpotTo = 0.0;   // the recording ends inside the last spot
    double longestSpot = 60.0;    // nominal lengths up to this
  };

  void CommercialBreak(const BreakOptions& options) {
    if (options.cutFirstSpotTo <= 0.0) {
      Gap(options.gaps);
    }
    if (options.bumpers && options.cutFirstSpotTo <= 0.0) {
      Bumper();
      Gap(options.gaps);
    }
    for (int i = 0; i < options.spots; ++i) {
      Part spot;
      spot.kind = PartKind::kSpot;
      std::vector<double> lengths;
      for (const double nominal : kSpotLengths) {
        if (nominal <= options.longestSpot) {
          lengths.push_back(nominal);
        }
      }
      spot.nominalSeconds = random_.Pick(lengths);
      // Spots run a little short or long of their nominal length.
      spot.seconds = spot.nominalSeconds + random_.Uniform(-0.6, 0.6);
      spot.channels = random_.Chance(0.15) ? ChannelUse::kMono : ChannelUse::kStereo;
      spot.gainDb = random_.Uniform(-2.0, 2.0);
      spot.seed = random_.Next();
      if (i == 0 && options.cutFirstSpotTo > 0.0) {
        spot.seconds = std::min(spot.seconds, options.cutFirstSpotTo);
      }
      const bool last = i + 1 == options.spots;
      if (last && options.cutLastSpotTo > 0.0) {
        spot.seconds = std::min(spot.seconds, options.cutLastSpotTo);
        Add(spot);
        return;
      }
      Add(spot);
      Gap(options.gaps);
    }
    if (options.bumpers) {
      Bumper();
      Gap(options.gaps);
    }
  }

  RecordingPlan Finish() { return std::move(plan_); }

 private:
  void Add(const Part& part) { plan_.parts.push_back(part); }

  void Gap(Quietness quietness) {
    Part gap;
    gap.kind = PartKind::kGap;
    gap.quietness = quietness;
    gap.seconds = random_.Uniform(0.25, 0.7);
    Add(gap);
  }

  void Bumper() {
    Part bumper;
    bumper.kind = PartKind::kBumper;
    bumper.seconds = random_.Uniform(3.0, 6.0);
    bumper.seed = random_.Next();
    Add(bumper);
  }

  RandomSource random_;
  RecordingPlan plan_;
};

Quietness AnyGapQuietness(RandomSource& random) {
  const int pick = random.Integer(0, 2);
  return pick == 0   ? Quietness::kDigitalZero
         : pick == 1 ? Quietness::kMinus70
                     : Quietness::kMinus55;
}

using Options = PlanBuilder::ProgrammeOptions;
using BreakOptions = PlanBuilder::BreakOptions;

RecordingPlan Scenario(int index, std::uint64_t seed) {
  switch (index) {
    case 0: {
      PlanBuilder b("drama", "stereo drama over a music bed, two breaks with bumpers", 48000, seed);
      Options o{ProgrammeStyle::kDrama, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(200, 320), o);
      b.CommercialBreak({b.Random().Integer(4, 7), Quietness::kDigitalZero, true});
      b.Programme(b.Random().Uniform(240, 360), o);
      b.CommercialBreak({b.Random().Integer(4, 7), Quietness::kMinus70, true});
      b.Programme(b.Random().Uniform(150, 260), o);
      return b.Finish();
    }
    case 1: {
      PlanBuilder b("documentary", "documentary with dramatic pauses, one break at -70 dBFS gaps",
                    44100, seed);
      Options o{ProgrammeStyle::kDocumentary, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(260, 400), o);
      b.CommercialBreak({b.Random().Integer(4, 8), Quietness::kMinus70, false});
      b.Programme(b.Random().Uniform(260, 400), o);
      return b.Finish();
    }
    case 2: {
      PlanBuilder b("documentary-nobreak", "documentary with dramatic pauses and no break", 48000,
                    seed);
      Options o{ProgrammeStyle::kDocumentary, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(600, 780), o);
      return b.Finish();
    }
    case 3: {
      PlanBuilder b("roomtone", "quiet programme over room tone near -60 dBFS, two breaks", 48000,
                    seed);
      Options o{ProgrammeStyle::kRoomTone, ChannelUse::kStereo, false, false, false};
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(3, 6), Quietness::kMinus55, false});
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(3, 6), Quietness::kDigitalZero, true});
      b.Programme(b.Random().Uniform(120, 200), o);
      return b.Finish();
    }
    case 4: {
      PlanBuilder b("roomtone-nobreak", "quiet room-tone programme with pauses and no break", 44100,
                    seed);
      Options o{ProgrammeStyle::kRoomTone, ChannelUse::kMono, true, false, false};
      b.Programme(b.Random().Uniform(540, 720), o);
      return b.Finish();
    }
    case 5: {
      PlanBuilder b("level-changes", "drama with stretches 6 dB louder and quieter, -55 dBFS gaps",
                    48000, seed);
      Options o{ProgrammeStyle::kDrama, ChannelUse::kStereo, true, true, false};
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(4, 7), Quietness::kMinus55, false});
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(3, 6), Quietness::kMinus55, true});
      b.Programme(b.Random().Uniform(150, 250), o);
      return b.Finish();
    }
    case 6: {
      PlanBuilder b("mono-stereo", "programme switching stereo, mono and dual language", 44100,
                    seed);
      Options o{ProgrammeStyle::kNews, ChannelUse::kStereo, false, false, true};
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(4, 7), AnyGapQuietness(b.Random()), false});
      b.Programme(b.Random().Uniform(200, 300), o);
      b.CommercialBreak({b.Random().Integer(4, 7), AnyGapQuietness(b.Random()), true});
      b.Programme(b.Random().Uniform(150, 250), o);
      return b.Finish();
    }
    case 7: {
      PlanBuilder b("break-at-start", "the recording starts inside a break", 48000, seed);
      Options o{ProgrammeStyle::kDrama, ChannelUse::kStereo, false, false, false};
      BreakOptions first{b.Random().Integer(3, 6), Quietness::kMinus70, false};
      first.cutFirstSpotTo = b.Random().Uniform(4, 25);
      b.CommercialBreak(first);
      b.Programme(b.Random().Uniform(300, 420), o);
      b.CommercialBreak({b.Random().Integer(4, 7), Quietness::kMinus70, true});
      b.Programme(b.Random().Uniform(200, 300), o);
      return b.Finish();
    }
    case 8: {
      PlanBuilder b("break-at-end", "the recording ends inside a break", 44100, seed);
      Options o{ProgrammeStyle::kDocumentary, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(250, 350), o);
      b.CommercialBreak({b.Random().Integer(4, 6), Quietness::kDigitalZero, false});
      b.Programme(b.Random().Uniform(250, 350), o);
      BreakOptions last{b.Random().Integer(3, 5), Quietness::kMinus55, false};
      last.cutLastSpotTo = b.Random().Uniform(4, 25);
      b.CommercialBreak(last);
      return b.Finish();
    }
    case 9: {
      PlanBuilder b("music-nobreak", "music show: songs separated by short silences, no break",
                    48000, seed);
      Options o{ProgrammeStyle::kMusic, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(600, 780), o);
      return b.Finish();
    }
    case 10: {
      PlanBuilder b("news", "news with stings and three breaks of mixed gaps", 48000, seed);
      Options o{ProgrammeStyle::kNews, ChannelUse::kStereo, true, false, false};
      b.Programme(b.Random().Uniform(150, 240), o);
      b.CommercialBreak({b.Random().Integer(3, 5), AnyGapQuietness(b.Random()), true});
      b.Programme(b.Random().Uniform(150, 240), o);
      b.CommercialBreak({b.Random().Integer(3, 5), AnyGapQuietness(b.Random()), false});
      b.Programme(b.Random().Uniform(150, 240), o);
      b.CommercialBreak({b.Random().Integer(3, 5), AnyGapQuietness(b.Random()), true});
      b.Programme(b.Random().Uniform(120, 200), o);
      return b.Finish();
    }
    default: {
      PlanBuilder b("long-break", "one long break of many spots", 44100, seed);
      Options o{ProgrammeStyle::kDrama, ChannelUse::kStereo, true, true, true};
      b.Programme(b.Random().Uniform(240, 360), o);
      b.CommercialBreak({b.Random().Integer(8, 11), AnyGapQuietness(b.Random()), true});
      b.Programme(b.Random().Uniform(240, 360), o);
      return b.Finish();
    }
  }
}

constexpr int kScenarios = 12;

}  // namespace

std::uint64_t ScenarioSeed(SeedSet set, int scenario) {
  // The two sets come from disjoint seed ranges.
  const std::uint64_t base = set == SeedSet::kDesign ? 1000 : 900000;
  return base + static_cast<std::uint64_t>(scenario) * 7919;
}

std::vector<RecordingPlan> Catalogue(SeedSet set) {
  std::vector<RecordingPlan> plans;
  for (int i = 0; i < kScenarios; ++i) {
    plans.push_back(Scenario(i, ScenarioSeed(set, i)));
  }
  // Copies that must give the same result: 6 dB quieter, and 5.1.
  for (const int i : {0, 5, 7}) {
    RecordingPlan quieter = plans[static_cast<std::size_t>(i)];
    quieter.name += "-6db";
    quieter.gainDb = -6.0;
    plans.push_back(quieter);
  }
  for (const int i : {0, 3}) {
    RecordingPlan surround = plans[static_cast<std::size_t>(i)];
    surround.name += "-5.1";
    surround.surround = true;
    plans.push_back(surround);
  }
  return plans;
}

RecordingPlan MiniatureRecording(std::uint64_t seed, std::uint32_t sampleRate) {
  PlanBuilder b("miniature", "a minute of drama with a short break", sampleRate, seed);
  Options o{ProgrammeStyle::kDrama, ChannelUse::kStereo, false, false, false};
  b.Programme(20, o);
  BreakOptions spots{2, Quietness::kDigitalZero, false};
  spots.longestSpot = 10.0;
  b.CommercialBreak(spots);
  b.Programme(12, o);
  return b.Finish();
}

}  // namespace tessaly::corpus
