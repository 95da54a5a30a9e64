// SPDX-License-Identifier: MIT
#include "detection/mode10/segment_classification.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

using Times = std::vector<double>;

ResultRecord Rec(double start, double end, std::int32_t kind = kPieceKind) {
  return {start, end, end - start, kind, 1};
}

struct Lists {
  ResultList programme;
  ResultList commercial;
};

Lists Classify(const Times& boundaries, std::int64_t secondCount,
               const std::vector<std::int32_t>& states, const ResultList& stateSegments, bool cues,
               bool variant) {
  Lists lists{{Rec(1, 2)}, {Rec(3, 4)}};  // stale content must go
  ClassifySegments(boundaries, {secondCount, states, stateSegments, cues, variant}, lists.programme,
                   lists.commercial);
  return lists;
}

TEST(SegmentClassificationTest, WithoutCuesByLengthAlone) {
  struct Case {
    const char* what;
    Times boundaries;
    bool variant;
    ResultList programme;
    ResultList commercial;
  };
  const Case cases[] = {
      {"a break of two spots",
       {100, 130, 160, 400},
       false,
       {Rec(0, 100), Rec(160, 400), Rec(400, 1000)},
       {Rec(100, 130), Rec(130, 160)}},
      {"two boundaries are not used", {100, 130}, false, {Rec(0, 1000)}, {}},
      {"79 s is a commercial, 79.5 s is not",
       {100, 179, 258.5, 500},
       false,
       {Rec(0, 100), Rec(179, 258.5), Rec(258.5, 500), Rec(500, 1000)},
       {Rec(100, 179)}},
      {"10 s is a commercial, 9.9 s is not",
       {100, 110, 119.9, 500},
       false,
       {Rec(0, 100), Rec(110, 119.9), Rec(119.9, 500), Rec(500, 1000)},
       {Rec(100, 110)}},
      {"the variant has no lower limit",
       {100, 110, 119.9, 500},
       true,
       {Rec(0, 100), Rec(119.9, 500), Rec(500, 1000)},
       {Rec(100, 110), Rec(110, 119.9)}},
      {"a leading piece of commercial length stays a commercial without cues",
       {50, 100, 900},
       false,
       {Rec(100, 900), Rec(900, 1000)},
       {Rec(0, 50), Rec(50, 100)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Lists lists = Classify(c.boundaries, 1000, {}, {}, false, c.variant);
    EXPECT_EQ(lists.programme, c.programme);
    EXPECT_EQ(lists.commercial, c.commercial);
  }
}

TEST(SegmentClassificationTest, WithCuesShortPiecesNeedStereo) {
  // Seconds 0..999 stereo except 600..699 mono; no long mono stretch is cut out.
  std::vector<std::int32_t> states(1000, kStereo);
  for (int s = 600; s < 700; ++s) states[static_cast<std::size_t>(s)] = kMono;
  const Lists lists = Classify({100, 105, 300, 429, 559, 600, 605}, 1000, states, {}, true, false);
  // [100,105] is short with its middle second 102 stereo: a commercial;
  // [600,605] is short with its middle second 602 mono: programme. 129 s is
  // a commercial with cues, 130 s is not. The leading [0,100] is of
  // commercial length and, starting at 0, leaves both lists.
  EXPECT_EQ(lists.commercial, (ResultList{Rec(100, 105), Rec(300, 429), Rec(559, 600)}));
  EXPECT_EQ(lists.programme,
            (ResultList{Rec(105, 300), Rec(429, 559), Rec(600, 605), Rec(605, 1000)}));

  const Lists variant = Classify({100, 105, 300, 379, 459.5}, 1000, states, {}, true, true);
  EXPECT_EQ(variant.commercial, (ResultList{Rec(100, 105), Rec(300, 379)}));
}

TEST(SegmentClassificationTest, WithCuesMonoStretchesAreCutOutOfCommercials) {
  const std::vector<std::int32_t> states(1000, kStereo);
  const ResultList stateSegments{Rec(0, 320, kStereo), Rec(320, 330, kMono), Rec(330, 480, kStereo),
                                 Rec(480, 520, kUncorrelated), Rec(520, 1000, kStereo)};
  // Commercial pieces: [0,60] leading, [300,360] around the mono stretch,
  // [360,400], [400,470], [470,490] running into the uncorrelated stretch,
  // [490,500] inside it, [500,530] running out of it.
  const Lists lists =
      Classify({60, 300, 360, 400, 470, 490, 500, 530}, 1000, states, stateSegments, true, false);
  EXPECT_EQ(lists.commercial,
            (ResultList{Rec(300, 320), Rec(330, 360, kAfterStretchKind), Rec(360, 400),
                        Rec(400, 470), Rec(470, 480), Rec(520, 530)}));
  EXPECT_EQ(
      lists.programme,
      (ResultList{Rec(60, 300), Rec(320, 330, kMono), Rec(480, 490, kUncorrelated),
                  Rec(490, 500, kInsideStretchKind), Rec(500, 520, kUncorrelated), Rec(530, 1000)}))
      << "the leading commercial-length piece [0,60] leaves both lists";
}

TEST(SegmentClassificationTest, CutIntoPiecesCoversTheRecording) {
  EXPECT_EQ(CutIntoPieces({100, 200, 300}, 1000),
            (ResultList{Rec(0, 100), Rec(100, 200), Rec(200, 300), Rec(300, 1000)}));
  EXPECT_EQ(CutIntoPieces({100, 200, 1000}, 1000),
            (ResultList{Rec(0, 100), Rec(100, 200), Rec(200, 1000)}))
      << "no trailing piece when the last boundary is the end";
  EXPECT_EQ(CutIntoPieces({}, 0), (ResultList{Rec(0, 0)}));
}

}  // namespace
}  // namespace tessaly::mode10
