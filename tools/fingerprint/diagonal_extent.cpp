// SPDX-License-Identifier: MIT
#include "tools/fingerprint/diagonal_extent.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tessaly::fingerprint {
namespace {

// Where the agreement ends exactly, near a coarse end `near`: the split of
// the errors into a low run on the inside and a high one outside that
// differ most, over windows of `half` words.
std::size_t ExactEnd(const std::vector<double>& prefix, std::size_t near, std::size_t search,
                     std::size_t half, bool atStart) {
  const std::size_t n = prefix.size() - 1;
  const std::size_t low = near > search ? near - search : 0;
  const std::size_t high = std::min(n, near + search);
  std::size_t best = near;
  double bestContrast = -1.0;
  for (std::size_t split = std::max(low, half); split + half <= std::min(high, n); ++split) {
    const double before = (prefix[split] - prefix[split - half]) / static_cast<double>(half);
    const double after = (prefix[split + half] - prefix[split]) / static_cast<double>(half);
    const double contrast = atStart ? before - after : after - before;
    if (contrast > bestContrast) {
      bestContrast = contrast;
      best = split;
    }
  }
  return best;
}

}  // namespace

std::optional<Extent> AgreeingExtent(std::span<const std::uint32_t> a,
                                     std::span<const std::uint32_t> b, const Alignment& alignment,
                                     const ExtentRules& rules) {
  // The words of a that have a partner in b.
  const std::int64_t firstA = std::max<std::int64_t>(0, -alignment.offset);
  const std::int64_t lastA = std::min<std::int64_t>(
      static_cast<std::int64_t>(a.size()), static_cast<std::int64_t>(b.size()) - alignment.offset);
  if (lastA - firstA < static_cast<std::int64_t>(rules.smoothing) ||
      static_cast<std::int64_t>(alignment.from) < firstA ||
      static_cast<std::int64_t>(alignment.to) > lastA || alignment.from >= alignment.to) {
    return std::nullopt;
  }
  const auto first = static_cast<std::size_t>(firstA);
  const auto count = static_cast<std::size_t>(lastA - firstA);
  // prefix[i]: the differing bits of words first .. first + i - 1.
  std::vector<double> prefix(count + 1, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = first + i;
    const auto partner = static_cast<std::size_t>(static_cast<std::int64_t>(at) + alignment.offset);
    prefix[i + 1] = prefix[i] + std::popcount(a[at] ^ b[partner]);
  }
  const std::size_t half = rules.smoothing / 2;
  const auto agrees = [&](std::size_t i) {
    const std::size_t lo = i > half ? i - half : 0;
    const std::size_t hi = std::min(count, i + half + 1);
    return (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo) <= rules.agreeingBits;
  };
  const std::size_t middle = (alignment.from + alignment.to) / 2 - first;
  if (!agrees(middle)) {
    return std::nullopt;
  }
  std::size_t start = middle, end = middle + 1;
  while (start > 0 && agrees(start - 1)) {
    --start;
  }
  while (end < count && agrees(end)) {
    ++end;
  }
  const std::size_t edgeHalf = std::max<std::size_t>(4, half / 2);
  const std::size_t exactStart =
      start == 0 ? 0 : ExactEnd(prefix, start, rules.endSearch, edgeHalf, true);
  const std::size_t exactEnd =
      end == count ? count : ExactEnd(prefix, end, rules.endSearch, edgeHalf, false);
  if (exactEnd <= exactStart) {
    return std::nullopt;
  }
  Extent extent;
  extent.first = first + exactStart;
  extent.last = first + exactEnd;
  extent.differingBits =
      (prefix[exactEnd] - prefix[exactStart]) / static_cast<double>(exactEnd - exactStart);
  return extent;
}

}  // namespace tessaly::fingerprint
