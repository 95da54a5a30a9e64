// Commercial breaks recognised by their rhythm: a run of gaps whose
// spacings are the lengths that spots are sold in (10, 15, 20, 30, 45, 60 s,
// a little more or less), perhaps opened and closed by a short station ident.
#pragma once

#include <vector>

#include "verification/silence_gaps.h"

namespace tessaly::verification {

struct SpotRhythm {
  std::vector<double> spotSeconds = {10, 15, 20, 25, 30, 45, 60};
  double toleranceSeconds = 1.5;  // a spot's length plus half of each gap's
  double shortestIdent = 2.5;     // a station ident at either end of a break
  double longestIdent = 8.0;
  // The gaps between the items of a break are one kind of silence, the
  // playout's: their levels agree within this, or all are digital silence.
  // A programme's pauses over its own room tone or bed are another kind.
  bool sameSilence = true;  // off: any gap continues a run
  double alikeDb = 1.5;
  double digitalSilenceDb = -90.0;  // below the last bits of 16-bit audio
};

struct SpotChain {
  double start = 0.0;        // centre of the first gap
  double end = 0.0;          // centre of the last gap
  int spots = 0;             // spacings that matched a spot length
  std::size_t firstGap = 0;  // indices of the first and the last gap
  std::size_t lastGap = 0;
  float silenceDb = -200.0f;  // its kind of silence (SilenceGap::closingDb of a gap)
};

// True when `seconds` is a spot length within the tolerance.
bool IsSpotLength(double seconds, const SpotRhythm& rhythm);

// True when two silence levels (dBFS) are the same kind of silence (see
// SpotRhythm::alikeDb).
bool AlikeSilence(float a, float b, const SpotRhythm& rhythm);

// The maximal runs of consecutive gaps whose spacings are spot lengths, each
// spot with the same kind of silence on both sides (idents allowed only as
// the first or last spacing), with at least `fewestSpots` spots.
std::vector<SpotChain> FindSpotChains(const std::vector<SilenceGap>& gaps, const SpotRhythm& rhythm,
                                      int fewestSpots);

}  // namespace tessaly::verification
