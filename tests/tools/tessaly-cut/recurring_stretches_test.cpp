// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/recurring_stretches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::cut {
namespace {

struct Expected {
  double start;
  double end;
  std::size_t airingsElsewhere;
};

struct StretchCase {
  const char* what;
  std::vector<fingerprint::Recurrence> matches;  // partner, start, end, partnerStart, partnerEnd
  std::vector<double> itemEdges;
  std::vector<Expected> stretches;
};

fingerprint::Recurrence Match(fingerprint::RecordingKey partner, double start, double end,
                              double partnerStart) {
  return {partner, start, end, partnerStart, partnerStart + (end - start), 4.0};
}

TEST(RecurringStretches, CutWherePartnersChangeAtTheItemEdgeAndKeepItemsWhole) {
  const std::vector<StretchCase> cases = {
      {"the same last spot before the title on two days is two stretches",
       {Match(1, 100.0, 156.0, 500.0), Match(2, 100.2, 130.0, 40.0), Match(3, 100.1, 130.1, 900.0),
        Match(4, 130.2, 156.0, 300.0), Match(5, 130.3, 156.1, 310.0)},
       {99.9, 130.15, 156.05},
       {{99.9, 130.15, 3}, {130.15, 156.05, 3}}},
      {"a title sharing seconds of its music bed with a spot stays whole",
       {Match(1, 300.0, 326.0, 200.0), Match(2, 300.1, 326.0, 210.0), Match(3, 300.0, 326.1, 220.0),
        Match(4, 310.0, 316.0, 700.0)},
       {299.95, 326.05},
       {{299.95, 326.05, 3}}},
      {"two items that always air together are one stretch",
       {Match(1, 100.0, 140.0, 10.0), Match(2, 100.1, 140.0, 20.0)},
       {100.0, 120.0, 140.0},
       {{100.0, 140.0, 2}}},
      {"apart, each its own",
       {Match(1, 100.0, 130.0, 10.0), Match(2, 400.0, 420.0, 20.0)},
       {},
       {{100.0, 130.0, 1}, {400.0, 420.0, 1}}},
  };
  const PartnerStretches none = [](fingerprint::RecordingKey, double, double) {
    return std::vector<verification::TimeSpan>{};
  };
  const PartnerName name = [](fingerprint::RecordingKey key) { return std::to_string(key); };
  for (const StretchCase& c : cases) {
    const std::vector<verification::RecurringStretch> found =
        RecurringStretches(c.matches, 1800.0, c.itemEdges, none, name, {});
    ASSERT_EQ(found.size(), c.stretches.size()) << c.what;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_NEAR(found[i].span.start, c.stretches[i].start, 0.01) << c.what;
      EXPECT_NEAR(found[i].span.end, c.stretches[i].end, 0.01) << c.what;
      // Here first, then one airing for each partner.
      EXPECT_EQ(found[i].airings.size(), 1 + c.stretches[i].airingsElsewhere) << c.what;
      EXPECT_EQ(found[i].partners.size(), c.stretches[i].airingsElsewhere) << c.what;
    }
  }
}

}  // namespace
}  // namespace tessaly::cut
