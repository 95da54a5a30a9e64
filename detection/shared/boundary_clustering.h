// SPDX-License-Identifier: MIT
// Turning sorted silence points into boundary times, the part both finish
// passes share.
#pragma once

#include <vector>

namespace tessaly::detection {

// Walks the gaps of an ascending point list. Points closer than 1.0 s join
// one cluster; a cluster spanning at most 2.0 s yields its middle, a longer
// one (a silence too long to be a cut) yields nothing; a lone point yields
// itself. Only results greater than 0 are kept, and a cluster still open at
// the last point (the end of the recording) yields nothing. Ascending result.
std::vector<double> ClusterBoundaries(const std::vector<double>& sortedPoints);

// Thins out dense runs of an ascending boundary list. Lists of three entries
// or fewer give an empty result. Otherwise the first entry stays when it is
// earlier than 30 s or the second lies within 120 s of it; an inner entry
// stays when either neighbour is more than 5 s away; the last always stays.
std::vector<double> DensityFilter(const std::vector<double>& boundaries);

}  // namespace tessaly::detection
