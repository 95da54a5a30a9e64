// SPDX-License-Identifier: MIT
// The recurrences of one input as the decision takes them: its recurring
// time cut at item edges and where the partners change, each stretch with
// its airings through every partner, and the sides of every airing judged
// from what is known to recur near it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/fingerprint/recurrence_finder.h"
#include "tools/verification/repetition_evidence.h"

namespace tessaly::cut {

// The stretches known to recur in a partner within [from, to].
using PartnerStretches = std::function<std::vector<verification::TimeSpan>(
    fingerprint::RecordingKey, double from, double to)>;
using PartnerName = std::function<std::string(fingerprint::RecordingKey)>;

std::vector<verification::RecurringStretch> RecurringStretches(
    const std::vector<fingerprint::Recurrence>& recurrences, double duration,
    const std::vector<double>& itemEdges, const PartnerStretches& partnerStretches,
    const PartnerName& partnerName, const verification::RepetitionRules& rules);

}  // namespace tessaly::cut
