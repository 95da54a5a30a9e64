// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/option_table.h"

#include <array>
#include <limits>

namespace tessaly::cut {
namespace {

constexpr long long kMostThreads = 256;

const std::array<OptionRow, 29> kOptionRows = {{
    {.name = "--mode",
     .valueName = "10|11",
     .value = NumberChoice{.choices = {10, 11}, .field = &CutOptions::mode},
     .defaultValue = "10",
     .expects = "must be 10 or 11",
     .help = "Analysis mode (filter parameter 10). 10, the default, also uses the\n"
             "mono/stereo changes of the sound; 11 uses the level alone and reads\n"
             "\"Pentrio.cfg\" from the filter module's directory when it is a\n"
             "regular file."},
    {.name = "--set",
     .valueName = "NAME=VALUE",
     .value = AnalyzerSettingList{.field = &CutOptions::settings},
     .expects = "needs NAME=VALUE: a parameter's name or id, and a whole number",
     .help = "Set an analyzer parameter through SetParameter, by its name or its\n"
             "id (--set ratio-centre=14 is --set 4=14); repeatable, applied in\n"
             "order after --mode. Unknown ids and refused values are ignored by\n"
             "the analyzer. Values that would make the filter analyse nothing are\n"
             "refused: analysis (9) only takes 1, mode (10) 10 or 11; the last\n"
             "--set mode is the mode that runs and is reported. The parameters,\n"
             "NAME (ID): values; meaning:"},
    {.name = "--start-offset",
     .valueName = "SECONDS",
     .value = StartOffsetSeconds{.field = &CutOptions::startOffsetSeconds},
     .expects = "needs a number of seconds",
     .help = "Added to every reported time (SetStartOffset; 0.1 s resolution,\n"
             "from -214748364.8 to 214748364.7)."},
    {.name = "--format",
     .shortName = "-f",
     .valueName = "FORMAT",
     .value = FormatList{.field = &CutOptions::formats},
     .defaultValue = "json",
     .help = "json (default), edl, ffmetadata, csv, txt, marks or svg. Several\n"
             "formats, separated by commas, need --output-dir or --sidecar."},
    {.name = "--output",
     .shortName = "-o",
     .valueName = "FILE",
     .value = PathName{.field = &CutOptions::outputFile, .dashIsStandardOutput = true},
     .expects = "needs a file name",
     .help = "Write the result to FILE instead of standard output (\"-\" is standard\n"
             "output). Nothing is written when every input fails. A regular FILE\n"
             "is replaced whole, keeping its mode, only once the result is\n"
             "complete; a symbolic link is followed to its target; a FIFO or\n"
             "device (/dev/stdout) is written directly."},
    {.name = "--output-dir",
     .valueName = "DIR",
     .value = PathName{.field = &CutOptions::outputDirectory},
     .expects = "needs a directory",
     .help = "Write one file per input and format into DIR, named after the input\n"
             "with .json, .edl, .ffmetadata, .csv, .txt, .marks or .svg appended\n"
             "(rec.ts -> rec.ts.edl). All files of one input appear together or\n"
             "none does."},
    {.name = "--sidecar",
     .value = Switch{&CutOptions::sidecar},
     .help = "Write the results of each FILE beside it, under the names players\n"
             "look for: NAME.edl (Kodi, MPlayer, mpv; the extension replaced), and\n"
             "with --format also NAME.txt (txt), marks in a VDR recording folder\n"
             "or NAME.marks (marks), NAME.chapters.txt (ffmetadata) and\n"
             "NAME.breaks.json, .breaks.csv, .breaks.svg. Without --format: edl.\n"
             "A file that tessaly-cut did not write, wrote for another recording\n"
             "or that was changed since, is not replaced: its input fails with a\n"
             "message. What tessaly-cut\n"
             "wrote is noted in a hidden file .tessaly-cut-sidecars in the folder."},
    {.name = "--recursive",
     .shortName = "-r",
     .value = Switch{&CutOptions::recursive},
     .help = "With --sidecar, a FILE that is a folder stands for the recordings in\n"
             "it (see LIBRARIES); --recursive also takes those of its subfolders."},
    {.name = "--force",
     .value = Switch{&CutOptions::force},
     .help = "With --sidecar: replace such files too, and a symbolic link by a\n"
             "regular file. A FIFO, device or directory is never replaced. Also\n"
             "analyses recordings whose sidecars are current again."},
    {.name = "--cut",
     .valueName = "OUT",
     .value = RemuxedRecording{.wanted = &CutOptions::cut, .file = &CutOptions::cutFile},
     .expects = "needs a file name",
     .help = "Also write OUT: the recording without its commercial breaks, every\n"
             "stream copied as it is (no re-encoding) with the recording's\n"
             "metadata. Video is cut only at keyframes, so each cut moves to the\n"
             "nearest keyframe on the programme's side; how far is reported. OUT\n"
             "keeps the recording's container unless its extension names another\n"
             "(.mkv, .ts, .mp4). With --sidecar, --cut takes no OUT and writes\n"
             "NAME.cut.EXT beside each recording (replaced only with --force).\n"
             "A recording without a break is copied whole."},
    {.name = "--chapters-into",
     .valueName = "OUT",
     .value =
         RemuxedRecording{.wanted = &CutOptions::chaptersInto, .file = &CutOptions::chaptersFile},
     .expects = "needs a file name",
     .help = "Also write OUT: the whole recording, every stream copied, with\n"
             "chapters titled \"Programme\" and \"Commercial\" and the recording's\n"
             "own metadata. OUT must be a container that holds chapters (.mkv,\n"
             ".mp4); with --sidecar it takes no OUT and writes NAME.chapters.mkv\n"
             "beside each recording (replaced only with --force)."},
    {.name = "--edl-action",
     .valueName = "N",
     .value = WholeNumber{.low = 0, .high = 3, .field = &CutOptions::edlAction},
     .defaultValue = "3",
     .expects = "must be 0, 1, 2 or 3",
     .help = "Action number of EDL lines: 3 (default) marks a commercial break,\n"
             "0 cuts the segment."},
    {.name = "--jobs",
     .shortName = "-j",
     .valueName = "N",
     .value = WholeNumber{.low = 1, .high = kMostThreads, .field = &CutOptions::jobs},
     .defaultValue = "1",
     .help = "Analyse up to N inputs at once, each with its own filter; results\n"
             "are still written in input order."},
    {.name = "--decode-threads",
     .valueName = "N",
     .value = WholeNumber{.low = 1, .high = kMostThreads, .field = &CutOptions::decodeThreads},
     .help = "Decode each input on N threads (default: the processors available,\n"
             "shared among the jobs; at most 8 are used, which already outpace\n"
             "the analysis). Used for MP2, AC-3 and AAC-LC audio, whose\n"
             "pieces decode to exactly the audio of one sequential decode (AAC\n"
             "that uses noise substitution is decoded on one thread from the\n"
             "point where it is found); other audio is decoded on one thread."},
    {.name = "--audio-stream",
     .valueName = "N",
     .value =
         WholeNumber{
             .low = 0, .high = std::numeric_limits<int>::max(), .field = &CutOptions::audioStream},
     .expects = "needs a stream index (0, 1, ...)",
     .help = "Use stream N of the file (its index as ffprobe lists it) instead of\n"
             "the stream chosen as above."},
    {.name = "--buffer-ms",
     .valueName = "MS",
     .value = WholeNumber{.low = 1, .high = 10000, .field = &CutOptions::bufferMilliseconds},
     .defaultValue = "100",
     .expects = "must be a whole number of milliseconds from 1 to 10000",
     .help = "Audio per media sample handed to the filter (default 100)."},
    {.name = "--filter-module",
     .valueName = "PATH",
     .value = PathName{.field = &CutOptions::filterModule},
     .expects = "needs a path",
     .help = "Load the filter from PATH instead of the module installed next to\n"
             "tessaly-cut."},
    {.name = "--config",
     .valueName = "FILE",
     .value = PathName{.field = &CutOptions::configFile},
     .expects = "needs a file name",
     .help = "Read the configuration file FILE (see CONFIGURATION) instead of\n"
             "$XDG_CONFIG_HOME/tessaly/cut.conf or /etc/tessaly/cut.conf."},
    {.name = "--channel",
     .valueName = "NAME",
     .value = PathName{.field = &CutOptions::channel},
     .expects = "needs the channel's name",
     .help = "The broadcast service the recordings come from, for the [channel\n"
             "NAME] sections of the configuration file, instead of the one their\n"
             "VDR info file or stream names (tvheadend's post-processor passes\n"
             "it as %c)."},
    {.name = "--follow",
     .value = Switch{&CutOptions::follow},
     .help = "Read a recording that is still being written as it grows, as tail -f\n"
             "does (a VDR recording's next piece included), until nothing has been\n"
             "added for --follow-idle seconds; the result is then that of the\n"
             "finished recording. Without --follow, a recording that grew while it\n"
             "was analysed gets its result with a warning and exit code 1."},
    {.name = "--follow-idle",
     .valueName = "SECONDS",
     .value = WholeNumber{.low = 1, .high = 86400, .field = &CutOptions::followIdleSeconds},
     .defaultValue = "30",
     .help = "How long --follow waits for a recording to grow before it takes it\n"
             "as finished (default 30)."},
    {.name = "--verify",
     .value = Switch{&CutOptions::verify},
     .help = "Check the filter's commercial breaks against the audio itself, in\n"
             "one decision over the whole recording: a break is a run of items\n"
             "(spots, promos, billboards, idents, 1.5 to 95 s each) whose ends are\n"
             "item edges (short near-silences judged against their surroundings,\n"
             "or hard cuts where the sound changes at once), lasting 20 s to\n"
             "11 min. The filter's segments, the lengths spots are sold in and\n"
             "how the sound changes count as evidence; none decides alone. A\n"
             "break of the filter's is removed only where the audio shows\n"
             "programme. The JSON then carries a \"verification\" object listing\n"
             "each change and its reasons."},
    {.name = "--verify-without",
     .valueName = "CUES",
     .value = CueList{.field = &CutOptions::verifyWithout, .switchedOn = &CutOptions::verify},
     .help = "--verify with some cues off (separated by commas), to see what\n"
             "each contributes:"},
    {.name = "--verify-both-modes",
     .value = Switch{.field = &CutOptions::verifyBothModes, .alsoOn = &CutOptions::verify},
     .help = "--verify with the filter also run in its other mode (11 beside 10,\n"
             "10 beside 11) on the same audio: a break either mode found is a\n"
             "cue, weighed by how many modes found it. Slower; the result no\n"
             "longer depends on --mode."},
    {.name = "--archive",
     .valueName = "FILE",
     .value = PathName{.field = &CutOptions::archive},
     .expects = "needs a file name",
     .help = "--verify with one more cue: stretches of 5 to 120 s that air again,\n"
             "in this run's other inputs or in the recordings of FILE (an SQLite\n"
             "archive that runs share, made when missing), vote for a break\n"
             "unless they sit where a programme's own titles and jingles do.\n"
             "The inputs are added to FILE afterwards, one transaction each."},
    {.name = "--quiet",
     .shortName = "-q",
     .value = VerbosityLevel{Verbosity::kQuiet},
     .help = "Print nothing but the result (errors still go to stderr)."},
    {.name = "--verbose",
     .shortName = "-v",
     .value = VerbosityLevel{Verbosity::kVerbose},
     .help = "Also say which filter module was loaded, where \"Pentrio.cfg\" is\n"
             "looked for, which audio stream was chosen and why, how it was\n"
             "converted, and at which frame rate txt and marks count."},
    {.name = "--help",
     .shortName = "-h",
     .value = Switch{&CutOptions::showHelp},
     .help = "Show this text."},
    {.name = "--version",
     .shortName = "-V",
     .value = Switch{&CutOptions::showVersion},
     .help = "Show the version of tessaly-cut and of the FFmpeg libraries."},
}};

}  // namespace

bool TakesValue(const OptionRow& row) {
  return !std::holds_alternative<Switch>(row.value) &&
         !std::holds_alternative<VerbosityLevel>(row.value);
}

std::span<const OptionRow> OptionRows() {
  return kOptionRows;
}

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (row.name == name || (!row.shortName.empty() && row.shortName == name)) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace tessaly::cut
