// SPDX-License-Identifier: MIT
// Writes result files without destroying anything: the files of one commit
// appear all together or, when any of them cannot be written, not at all.
//
// - A regular file (or a name that does not exist yet) is written to a new
//   temporary file in its own directory, created exclusively under a unique
//   name, and renamed over it once every file of the commit is written; it
//   keeps the mode and owner of the file it replaces.
// - A symbolic link is followed: its target is written, the link stays
//   (AddRegularOnly replaces the link instead and refuses all but regular
//   files).
// - Anything else (a FIFO, a terminal, /dev/full) is opened and written
//   directly, never replaced; a write error there is an error.
// - /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are this
//   process's descriptor, written as it is open (a shell's ">> log" keeps
//   appending).
//
// Messages name the files as they were given.
#pragma once

#include <string>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut {

class OutputFiles {
 public:
  // Queues `contents` for the file the user named `name`.
  void Add(std::string name, std::string contents);
  // Queues `contents` for `name`, which is only ever replaced: a symbolic
  // link there is replaced by the new file instead of followed, and
  // anything else that is not a regular file fails the commit.
  void AddRegularOnly(std::string name, std::string contents);

  // Writes every queued file and empties the queue. On failure no regular
  // file of the queue has been replaced or created, and the reason says
  // which file could not be written and why. (Devices and FIFOs
  // cannot be taken back: they are written after every regular file is
  // ready and before any is renamed into place.)
  Outcome Commit();

 private:
  struct Pending {
    std::string name;
    std::string contents;
    bool regularOnly = false;
  };
  std::vector<Pending> pending_;
};

}  // namespace tessaly::cut
