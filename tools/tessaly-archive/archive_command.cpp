// SPDX-License-Identifier: MIT
#include "tools/tessaly-archive/archive_command.h"

#include <sqlite3.h>

#include <charconv>
#include <iomanip>
#include <string>

#include "tools/archive/archive_file.h"
#include "tools/archive/archive_schema.h"
#include "tools/archive/archive_upkeep.h"
#include "tools/archive/recording_store.h"

#ifndef TESSALY_VERSION
#define TESSALY_VERSION "unknown"
#endif

namespace tessaly::archive {
namespace {

constexpr const char* kUsage =
    "usage: tessaly-archive FILE list | show SPOT | forget RECORDING | vacuum | check\n"
    "       tessaly-archive --help | --version\n"
    "  list              the recordings, their hours and the spots found in each\n"
    "  show SPOT         where the spot of that number aired\n"
    "  forget RECORDING  remove a recording (by the name list shows) and its airings\n"
    "  vacuum            give the space of forgotten recordings back\n"
    "  check             SQLite's integrity check of the whole file\n";

// --help, laid out as the man page is made from it.
constexpr const char* kHelp =
    "NAME\n"
    "    tessaly-archive - list and look after the archive of tessaly-cut --archive\n"
    "\n"
    "SYNOPSIS\n"
    "    tessaly-archive FILE list\n"
    "    tessaly-archive FILE show SPOT\n"
    "    tessaly-archive FILE forget RECORDING\n"
    "    tessaly-archive FILE vacuum\n"
    "    tessaly-archive FILE check\n"
    "    tessaly-archive --help | --version\n"
    "\n"
    "DESCRIPTION\n"
    "    FILE is the SQLite archive that tessaly-cut --archive FILE keeps of the\n"
    "    recordings it analysed, their audio fingerprints and the stretches that\n"
    "    aired more than once. A FILE that is not such an archive, or one of a\n"
    "    newer version, is refused and left as it is.\n"
    "\n"
    "COMMANDS\n"
    "    list\n"
    "        The recordings, their hours and the spots found in each.\n"
    "    show SPOT\n"
    "        Where the spot of that number aired.\n"
    "    forget RECORDING\n"
    "        Remove a recording (by the name list shows) and its airings.\n"
    "    vacuum\n"
    "        Give the space of forgotten recordings back.\n"
    "    check\n"
    "        SQLite's integrity check of the whole file.\n"
    "\n"
    "OPTIONS\n"
    "    -h, --help\n"
    "        Show this text.\n"
    "    -V, --version\n"
    "        Show the version of tessaly-archive and of the SQLite library.\n"
    "\n"
    "EXIT STATUS\n"
    "    0  done\n"
    "    1  the command failed; the message says why\n"
    "    2  check found damage\n";

std::string VersionText() {
  return std::string("tessaly-archive ") + TESSALY_VERSION + "\nSQLite " + sqlite3_libversion() +
         " (archive schema " + std::to_string(kSchemaVersion) + ")\n";
}

int Fail(std::ostream& err, const std::string& message) {
  err << "tessaly-archive: " << message << '\n';
  return 1;
}

int List(const ArchiveFile& file, std::ostream& out, std::ostream& err) {
  const auto listed = ListRecordings(file);
  if (!listed) {
    return Fail(err, listed.error);
  }
  double hours = 0.0;
  out << std::fixed << std::setprecision(2);
  for (const RecordingSummary& r : *listed.value) {
    out << r.key << '\t' << r.name << '\t' << r.hours << " h\t" << r.spots << " spots"
        << (r.service.empty() ? "" : "\t" + r.service) << '\n';
    hours += r.hours;
  }
  out << listed.value->size() << " recordings, " << hours << " h\n";
  return 0;
}

int Show(const ArchiveFile& file, std::string_view spot, std::ostream& out, std::ostream& err) {
  std::int64_t number = 0;
  const auto [end, code] = std::from_chars(spot.data(), spot.data() + spot.size(), number);
  if (code != std::errc() || end != spot.data() + spot.size() || number <= 0) {
    return Fail(err,
                "SPOT is a spot's number, as 'show' and 'list' print them: " + std::string(spot));
  }
  const auto airings = SpotAirings(file, number);
  if (!airings) {
    return Fail(err, airings.error);
  }
  if (airings.value->empty()) {
    return Fail(err, "no spot " + std::string(spot) + " in " + file.Path());
  }
  out << std::fixed << std::setprecision(2);
  for (const Airing& a : *airings.value) {
    out << a.recordingName << '\t' << a.start << '\t' << a.end << '\t'
        << (a.kind == AiringKind::kSpot ? "spot" : "programme") << '\n';
  }
  return 0;
}

}  // namespace

int RunArchiveCommand(const std::vector<std::string_view>& arguments, std::ostream& out,
                      std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kHelp;
    return 0;
  }
  if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-V")) {
    out << VersionText();
    return 0;
  }
  if (arguments.size() < 2) {
    err << kUsage;
    return 1;
  }
  const std::string path(arguments[0]);
  const std::string_view command = arguments[1];
  const bool takesValue = command == "show" || command == "forget";
  const bool known = takesValue || command == "list" || command == "vacuum" || command == "check";
  if (!known || arguments.size() != (takesValue ? 3u : 2u)) {
    err << kUsage;
    return 1;
  }
  OpenRules rules;
  rules.create = false;  // a command never makes an archive
  auto opened = ArchiveFile::Open(path, rules);
  if (!opened) {
    return Fail(err, opened.error);
  }
  const ArchiveFile& file = *opened.value;
  if (command == "list") {
    return List(file, out, err);
  }
  if (command == "show") {
    return Show(file, arguments[2], out, err);
  }
  if (command == "forget") {
    const auto forgotten = ForgetRecording(file, std::string(arguments[2]));
    if (!forgotten) {
      return Fail(err, forgotten.error);
    }
    if (!*forgotten.value) {
      return Fail(err, "no recording named " + std::string(arguments[2]) + " in " + path +
                           " ('list' shows their names)");
    }
    out << "forgot " << arguments[2] << "; 'vacuum' gives its space back\n";
    return 0;
  }
  if (command == "vacuum") {
    if (const Outcome done = Vacuum(file); !done) {
      return Fail(err, done.error);
    }
    return 0;
  }
  const auto checked = CheckIntegrity(file);
  if (!checked) {
    return Fail(err, checked.error);
  }
  for (const std::string& problem : *checked.value) {
    out << problem << '\n';
  }
  if (!checked.value->empty()) {
    err << "tessaly-archive: " << path
        << " is damaged; restore a copy, or forget the recordings named above\n";
    return 2;
  }
  out << "ok\n";
  return 0;
}

}  // namespace tessaly::archive
