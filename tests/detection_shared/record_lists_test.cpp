// SPDX-License-Identifier: MIT
#include "detection/shared/record_lists.h"

#include <gtest/gtest.h>

namespace tessaly::detection {
namespace {

// Tests the list helpers for time records: sorting, joining neighbours, and moving a record to
// another list in two steps. They change the lists in place, and JoinTouching compares each record
// with the one before it, so its input must already be in time order.
TEST(RecordListsTest, SortByStartKeepsTheOrderOfEqualStarts) {
  ResultList records{{30, 40, 10, 1, 1}, {10, 20, 10, 2, 1}, {30, 35, 5, 3, 1}, {10, 12, 2, 4, 1}};
  SortByStart(records);
  const std::int32_t kinds[] = {2, 4, 1, 3};
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].kind, kinds[i]);
}

// Different kinds do not prevent a join; the first record's kind wins. Counting gives 3 for
// [0,200], since two records were absorbed; adding their own counts would give 4.
TEST(RecordListsTest, JoinTouchingKeepsOrCountsPieces) {
  const ResultList input{{0, 100, 100, 5, 1},
                         {100, 180, 80, 6, 1},
                         {180, 200, 20, 0, 2},
                         {210, 220, 10, 5, 1},
                         {220, 230, 10, 5, 1}};
  ResultList kept = input;
  JoinTouching(kept, PieceCounting::kKeepFlag);
  EXPECT_EQ(kept, (ResultList{{0, 200, 200, 5, 1}, {210, 230, 20, 5, 1}}));

  ResultList counted = input;
  JoinTouching(counted, PieceCounting::kCountPieces);
  // One more piece per absorbed record, whatever that record's own count.
  EXPECT_EQ(counted, (ResultList{{0, 200, 200, 5, 3}, {210, 230, 20, 5, 2}}));

  ResultList empty;
  JoinTouching(empty, PieceCounting::kKeepFlag);
  EXPECT_TRUE(empty.empty());
}

// The times are compared exactly, so even a gap of 0.0000001 s keeps two records apart.
TEST(RecordListsTest, JoinNeedsExactlyTouchingRecords) {
  ResultList records{{0, 100, 100, 5, 1}, {100.0000001, 150, 50, 5, 1}};
  JoinTouching(records, PieceCounting::kKeepFlag);
  EXPECT_EQ(records.size(), 2u);
}

TEST(RecordListsTest, MovedRecordsReachTheOtherListAndLeaveTheirOwnAtRemoval) {
  ResultList programme{{0, 20, 20, 5, 1}, {500, 520, 20, 2, 3}, {600, 900, 300, 5, 1}};
  ResultList commercial;
  // The last argument sets the piece count of the arriving record, here 1 in place of 3. The
  // source is only marked, so positions in its list stay valid until RemoveMoved.
  MoveRecord(programme[1], commercial, 1);
  EXPECT_EQ(commercial, (ResultList{{500, 520, 20, 2, 1}}));
  EXPECT_TRUE(IsMoved(programme[1]));
  EXPECT_EQ(programme.size(), 3u);
  RemoveMoved(programme);
  EXPECT_EQ(programme, (ResultList{{0, 20, 20, 5, 1}, {600, 900, 300, 5, 1}}));
}

}  // namespace
}  // namespace tessaly::detection
