// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/archive_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "tools/archive/archive_file.h"
#include "tools/archive/archive_reader.h"
#include "tools/archive/recording_store.h"
#include "tools/tessaly-cut/channel_options.h"
#include "tools/tessaly-cut/exit_codes.h"
#include "tools/tessaly-cut/input_analysis.h"
#include "tools/tessaly-cut/job_pool.h"
#include "tools/tessaly-cut/recurring_stretches.h"
#include "tools/tessaly-cut/remuxed_outcome.h"
#include "tools/tessaly-cut/run_recurrences.h"

namespace tessaly::cut {
namespace {

struct Analysed {
  InputOutcome outcome;
  std::unique_ptr<BreakVerification> verification;
  fingerprint::Fingerprint fingerprint;
};

archive::RecordingIdentity IdentityOf(const std::string& input) {
  archive::RecordingIdentity identity;
  identity.name = std::filesystem::path(input).filename().string();
  struct stat status {};
  if (::stat(input.c_str(), &status) == 0) {
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modified = static_cast<std::int64_t>(status.st_mtime);
  }
  return identity;
}

Analysed AnalyseCaught(std::size_t job, const CutOptions& options, const AnalysisBackend& backend,
                       const MediaLibrary& media, OrderedReporter& reporter, Console& console) {
  Analysed analysed;
  try {
    analysed.outcome =
        AnalyseInput(job, options, backend, media, reporter, console, &analysed.verification);
    if (analysed.verification) {
      analysed.fingerprint = analysed.verification->TakeFingerprint();
    }
  } catch (const std::exception& failure) {
    analysed = Analysed{};
    analysed.outcome.error = std::string("internal error: ") + failure.what();
  } catch (...) {
    analysed = Analysed{};
    analysed.outcome.error = "internal error: an unknown failure";
  }
  return analysed;
}

}  // namespace

int RunInputsWithArchive(const CutOptions& options, const std::vector<CutOptions>& perInput,
                         const std::vector<std::optional<RecordingStamp>>& stamps,
                         const AnalysisBackend& backend, const MediaLibrary& media,
                         const std::map<std::size_t, std::string>& refused,
                         OrderedReporter& reporter, Console& console) {
  auto opened = archive::ArchiveFile::Open(*options.archive, archive::OpenRules{});
  if (!opened) {
    console.Message("tessaly-cut: " + opened.error);
    return kExitFailed;
  }
  const archive::ArchiveFile& file = *opened.value;
  const std::size_t count = options.inputs.size();
  std::vector<Analysed> analysed(count);
  RunJobs(count, static_cast<std::size_t>(options.jobs), [&](std::size_t job) {
    if (const auto reason = refused.find(job); reason != refused.end()) {
      analysed[job].outcome.error = reason->second;
    } else {
      analysed[job] = AnalyseCaught(job, perInput[job], backend, media, reporter, console);
      analysed[job].outcome.stamp = stamps[job];
    }
    console.InputFinished();
  });

  // Matching: every input against the archive as it was and the whole run.
  std::vector<archive::RecordingIdentity> identities(count);
  std::vector<std::optional<fingerprint::RecordingKey>> archived(count);
  std::vector<fingerprint::Fingerprint> fingerprints(count);
  for (std::size_t i = 0; i < count; ++i) {
    identities[i] = IdentityOf(options.inputs[i]);
    if (analysed[i].outcome.ok) {
      auto found = archive::FindRecording(file, identities[i]);
      if (!found) {
        console.Message("tessaly-cut: " + found.error);
        return kExitFailed;
      }
      archived[i] = *found.value;
      fingerprints[i] = std::move(analysed[i].fingerprint);
    }
  }
  // One read transaction for all of the matching: one snapshot of the
  // archive, and no lock taken per lookup. Other runs may still write.
  if (const Outcome reading = file.Execute("BEGIN"); !reading) {
    console.Message("tessaly-cut: " + reading.error);
    return kExitFailed;
  }
  archive::ArchiveReader reader(file);
  const fingerprint::RecurrenceRules rules;
  const auto recurrences = FindRunRecurrences(fingerprints, archived, reader, rules);
  if (!reader.Failure().empty()) {
    console.Message("tessaly-cut: " + reader.Failure());
    return kExitFailed;
  }

  const verification::RepetitionRules repetition;
  const PartnerStretches partnerStretches = [&](fingerprint::RecordingKey key, double from,
                                                double to) {
    std::vector<verification::TimeSpan> near;
    if (key < 0) {
      for (const fingerprint::Recurrence& r : recurrences[static_cast<std::size_t>(-key - 1)]) {
        if (r.start < to && r.end > from) {
          near.push_back({r.start, r.end});
        }
      }
      return near;
    }
    for (const archive::KnownStretch& known : reader.AiringsNear(key, from, to)) {
      near.push_back({known.start, known.end});
    }
    // What this run found of the archived recording.
    for (const auto& found : recurrences) {
      for (const fingerprint::Recurrence& r : found) {
        if (r.partner == key && r.partnerStart < to && r.partnerEnd > from) {
          near.push_back({r.partnerStart, r.partnerEnd});
        }
      }
    }
    return near;
  };
  const PartnerName partnerName = [&](fingerprint::RecordingKey key) {
    if (key < 0) {
      return identities[static_cast<std::size_t>(-key - 1)].name;
    }
    return "archive:" + std::to_string(key);
  };
  std::vector<std::vector<verification::RecurringStretch>> stretches(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (analysed[i].outcome.ok) {
      const std::vector<double> edges = analysed[i].verification
                                            ? analysed[i].verification->ClearItemEdgeTimes()
                                            : std::vector<double>{};
      stretches[i] = RecurringStretches(recurrences[i], analysed[i].outcome.report.durationSeconds,
                                        edges, partnerStretches, partnerName, repetition);
    }
  }
  if (!reader.Failure().empty()) {
    console.Message("tessaly-cut: " + reader.Failure());
    return kExitFailed;
  }
  file.Rollback();  // the read transaction: nothing was written

  // Decisions and results, in input order; then the inputs go in.
  std::vector<archive::RecordingEntry> entries(count);
  std::vector<bool> ok(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    ok[i] = analysed[i].outcome.ok;
    if (analysed[i].outcome.ok && analysed[i].verification) {
      std::set<fingerprint::RecordingKey> others;
      for (const fingerprint::Recurrence& r : recurrences[i]) {
        if (r.partner != RunKey(i)) {
          others.insert(r.partner);
        }
      }
      analysed[i].verification->Apply(analysed[i].outcome.report, stretches[i], others.size());
      entries[i].identity = identities[i];
      entries[i].durationSeconds = analysed[i].outcome.report.durationSeconds;
      if (perInput[i].channel) {
        entries[i].service = perInput[i].channel;
      } else if (const std::optional<RecordingChannel> channel =
                     ChannelOf(options.inputs[i], media)) {
        entries[i].service = channel->name;
      }
    }
    reporter.Finish(
        i, WithRemuxedRecordings(i, perInput[i], std::move(analysed[i].outcome), reporter, media));
  }
  std::vector<std::optional<fingerprint::RecordingKey>> added = archived;
  bool addedAll = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (!ok[i] || archived[i]) {
      continue;
    }
    std::vector<archive::AiringPair> pairs;
    for (const fingerprint::Recurrence& r : recurrences[i]) {
      std::optional<fingerprint::RecordingKey> partner;
      if (r.partner > 0) {
        partner = r.partner;
      } else {
        partner = added[static_cast<std::size_t>(-r.partner - 1)];
      }
      if (!partner || (r.partner < 0 && static_cast<std::size_t>(-r.partner - 1) == i)) {
        continue;  // a later input records the pair; airings within itself are not kept
      }
      // A spot where any stretch of the match was placed as one; the
      // programme's own where one was placed as that and none as a spot.
      archive::AiringKind kind = archive::AiringKind::kProgramme;
      bool placed = false;
      for (const verification::RecurringStretch& s : stretches[i]) {
        if (s.span.start >= r.end || r.start >= s.span.end) {
          continue;
        }
        const verification::Placement placement = verification::PlacementOf(s, repetition);
        if (placement == verification::Placement::kSpot) {
          kind = archive::AiringKind::kSpot;
        }
        placed = placed || placement != verification::Placement::kNone;
      }
      pairs.push_back({r.start, r.end, *partner, r.partnerStart, r.partnerEnd, kind, placed});
    }
    auto key = archive::AddRecording(file, entries[i], fingerprints[i].words,
                                     fingerprint::kHopSeconds, pairs);
    if (!key) {
      console.Message("tessaly-cut: " + options.inputs[i] +
                      ": not added to the archive: " + key.error);
      addedAll = false;
      continue;
    }
    added[i] = *key.value;
  }
  const int code = reporter.Close();
  return addedAll ? code : std::max(code, kExitSomeFailed);
}

}  // namespace tessaly::cut
