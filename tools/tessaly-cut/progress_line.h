// SPDX-License-Identifier: MIT
// The text of the progress lines: one per running input and one for the
// whole run, each fitted to the terminal's width. When the width is short,
// the input's name keeps a third of it (its middle cut out) while the
// details that matter least go (the elapsed time, then the speed); the
// share done stays.
#pragma once

#include <cstddef>
#include <string>

namespace tessaly::cut {

struct InputProgress {
  std::string name;
  double durationSeconds = 0.0;  // 0 when unknown
  double processedSeconds = 0.0;
  double elapsedSeconds = 0.0;
};

struct RunProgress {
  std::size_t inputs = 0;
  std::size_t finished = 0;
  // The share of each running input done, summed (0 to the running count).
  double runningShare = 0.0;
  double processedSeconds = 0.0;  // audio analysed so far by every input
  double elapsedSeconds = 0.0;
};

// "rec.ts   25%  90x  0:10 elapsed, 0:30 left" in at most `columns`
// characters (counted as code points: a UTF-8 name is cut between them).
std::string InputProgressLine(const InputProgress& progress, std::size_t columns);

// "total  3 of 10 done  45%  120x  0:20 elapsed, 0:24 left", as above.
std::string RunProgressLine(const RunProgress& progress, std::size_t columns);

// The code points of `text`, which terminals show one column each (wide
// characters aside).
std::size_t TextColumns(const std::string& text);

}  // namespace tessaly::cut
