// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/ordered_reporter.h"

#include "tools/tessaly-cut/exit_codes.h"

namespace tessaly::cut {

OrderedReporter::OrderedReporter(const CutOptions& options, std::ostream& out, Console& console)
    : options_(options),
      console_(console),
      output_(options, out),
      outcomes_(options.inputs.size()),
      waiting_(options.inputs.size()) {}

void OrderedReporter::Note(std::size_t job, const std::string& line) {
  const std::lock_guard lock(mutex_);
  const std::string text = kMessagePrefix + options_.inputs[job] + ": " + line;
  if (job == next_) {
    console_.Message(text);
  } else {
    waiting_[job].push_back(text);
  }
}

void OrderedReporter::Finish(std::size_t job, InputOutcome outcome) {
  const std::lock_guard lock(mutex_);
  outcomes_[job] = std::move(outcome);
  while (next_ < outcomes_.size() && outcomes_[next_]) {
    Emit(next_);
    ++next_;
    if (next_ < outcomes_.size()) {
      ReleaseWaitingMessages(next_);
    }
  }
}

int OrderedReporter::Close() {
  const std::lock_guard lock(mutex_);
  if (const Outcome committed = output_.Commit(); !committed) {
    console_.Message(kMessagePrefix + committed.error);
    return kExitFailed;
  }
  if (skipped_ > 0 && options_.verbosity != Verbosity::kQuiet) {
    console_.Message(kMessagePrefix + std::to_string(skipped_) + " of " +
                     std::to_string(outcomes_.size()) +
                     " recordings skipped: their sidecars are current (--force redoes them)");
  }
  if (failed_ == 0) {
    return warned_ == 0 ? kExitSuccess : kExitSomeFailed;
  }
  return succeeded_ == 0 ? kExitFailed : kExitSomeFailed;
}

void OrderedReporter::Emit(std::size_t job) {
  InputOutcome& outcome = *outcomes_[job];
  if (outcome.skipped) {
    ++skipped_;
    if (options_.verbosity == Verbosity::kVerbose) {
      console_.Message(kMessagePrefix + options_.inputs[job] + ": sidecars are current, skipped");
    }
    return;
  }
  if (outcome.ok) {
    const Result<WrittenResult> written = output_.Write(outcome.report, outcome.stamp);
    if (!written) {
      outcome.ok = false;
      outcome.error = written.error;
    } else if (!written.value->notice.empty()) {
      console_.Message(kMessagePrefix + options_.inputs[job] + ": " + written.value->notice);
    }
  }
  if (outcome.ok) {
    ++succeeded_;
    if (!outcome.warning.empty()) {
      ++warned_;
      console_.Message(kMessagePrefix + options_.inputs[job] + ": " + outcome.warning);
    }
  } else {
    ++failed_;
    console_.Message(kMessagePrefix + options_.inputs[job] + ": " + outcome.error);
  }
}

void OrderedReporter::ReleaseWaitingMessages(std::size_t job) {
  for (const std::string& text : waiting_[job]) {
    console_.Message(text);
  }
  waiting_[job].clear();
}

}  // namespace tessaly::cut
