// SPDX-License-Identifier: MIT
// The start offset every host converts the same way: seconds to 100-ns units,
// of which whole tenths toward zero are kept.
#include "tessaly/start_offset.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tessaly {
namespace {

// Checks both steps of the conversion. Seconds are rounded to the nearest 100-ns unit, and units
// are cut to whole tenths held in 32 bits. StartOffsetFits tells beforehand whether the tenths
// stay in that range.
TEST(StartOffset, KeepsWholeTenthsTruncatedTowardZero) {
  struct Case {
    std::int64_t units;
    double kept;
  };
  // A tenth is 1,000,000 units, so 123,500,000 is 123.5 tenths and keeps 123. The last case has
  // 4,294,967,301 tenths, and taking off 2^32 leaves 5.
  for (const Case c : {Case{123'500'000, 12.3}, Case{-5'000'000, -0.5}, Case{-500'000, 0.0},
                       // Beyond 32 bits of tenths the count wraps round.
                       Case{4'294'967'301'000'000, 0.5}}) {
    EXPECT_EQ(KeptStartOffsetSeconds(c.units), c.kept) << c.units;
  }
}

TEST(StartOffset, SecondsBecomeTheNearestUnitAndTheirTenthsAreKept) {
  struct Case {
    double seconds;
    std::int64_t units;
    double kept;
    bool fits;
  };
  // The range ends between the last rows: 214748364.8 s is 2,147,483,648 tenths, one too many, and
  // wraps to the negative end. -214748364.85 s still fits because its half tenth is cut off first.
  for (const Case c : {
           Case{.seconds = 0.0, .units = 0, .kept = 0.0, .fits = true},
           Case{.seconds = 2.56, .units = 25'600'000, .kept = 2.5, .fits = true},
           Case{.seconds = -2.56, .units = -25'600'000, .kept = -2.5, .fits = true},
           Case{.seconds = 214748364.75,
           .units = 2'147'483'647'500'000,
           .kept = 214748364.7,
           .fits = true},
           Case{.seconds = -214748364.85,
           .units = -2'147'483'648'500'000,
           .kept = -214748364.8,
           .fits = true},
           Case{.seconds = 214748364.8,
           .units = 2'147'483'648'000'000,
           .kept = -214748364.8,
           .fits = false},
       }) {
    EXPECT_EQ(StartOffsetUnits(c.seconds), c.units) << c.seconds;
    EXPECT_EQ(KeptStartOffsetSeconds(StartOffsetUnits(c.seconds)), c.kept) << c.seconds;
    EXPECT_EQ(StartOffsetFits(c.seconds), c.fits) << c.seconds;
  }
  EXPECT_TRUE(StartOffsetFits(kLargestStartOffsetSeconds));
  EXPECT_TRUE(StartOffsetFits(kSmallestStartOffsetSeconds));
  // 9e11 s would fit 64-bit units but not 32-bit tenths. -1e300 fits neither, so it is given only
  // to StartOffsetFits and not converted.
  EXPECT_FALSE(StartOffsetFits(9e11));
  EXPECT_FALSE(StartOffsetFits(-1e300));
}

}  // namespace
}  // namespace tessaly
