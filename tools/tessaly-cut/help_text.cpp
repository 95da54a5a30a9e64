// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/help_text.h"

#include "verification/cue_table.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#ifndef TESSALY_VERSION
#define TESSALY_VERSION "unknown"
#endif

namespace tessaly::cut {

std::string HelpText() {
  std::string text = R"(NAME
    tessaly-cut - find the commercial breaks in TV recordings

SYNOPSIS
    tessaly-cut [OPTIONS] FILE...

DESCRIPTION
    Decodes the audio of each FILE with FFmpeg (transport streams with MP2,
    AC-3 or AAC audio, Matroska, MP4, WAV, FLAC, anything FFmpeg reads), runs
    it through the Tessaly analysis filter and writes the programme and
    commercial segments it found, in seconds from the start of the audio.

    The audio stream that needs the least conversion is used: 2 channels at
    44100 or 48000 Hz first (they reach the filter bit-exact), then 2
    channels at other rates, then the rest; among equals FFmpeg's best
    stream. So a DVB recording's stereo track is preferred to its 5.1 track.
    Video is ignored. Other rates are resampled to 48000 Hz, mono is played
    on both channels, and more channels are downmixed keeping the level of
    the programme (front left and right at full level, centre and surrounds
    at -3 dB, LFE dropped, clipped to 16 bits, not normalised), which is said
    once on stderr.
    Damaged packets in the middle of a stream are skipped and counted.

    Every FILE is a local file, whatever its name looks like ("pipe:0",
    "concat:a|b" and "http://..." are file names, not FFmpeg URLs); a lone
    "-" is standard input. A WAV file is read as far as its data chunk
    goes; one larger than 4 GiB, which its header cannot describe, is read
    to the end of the file. Opening a file (reading its headers and finding
    its streams) is given up after 60 s.

OPTIONS
    --mode 10|11
        Analysis mode (filter parameter 10). 10, the default, also uses the
        mono/stereo changes of the sound; 11 uses the level alone and reads
        "Pentrio.cfg" from the filter module's directory when it is a
        regular file.
    --set ID=VALUE
        Set any analyzer parameter through SetParameter; repeatable, applied
        in order after --mode. Unknown ids and refused values are ignored by
        the analyzer. Values that would make the filter analyse nothing are
        refused: 9 (analysis on) only takes 1, 10 (the mode) 10 or 11; the
        last --set 10 is the mode that runs and is reported.
    --start-offset SECONDS
        Added to every reported time (SetStartOffset; 0.1 s resolution,
        from -214748364.8 to 214748364.7).
    -f, --format FORMAT
        json (default), edl, ffmetadata, csv, txt, marks or svg. Several
        formats, separated by commas, need --output-dir or --sidecar.
    -o, --output FILE
        Write the result to FILE instead of standard output ("-" is standard
        output). Nothing is written when every input fails. A regular FILE
        is replaced whole, keeping its mode, only once the result is
        complete; a symbolic link is followed to its target; a FIFO or
        device (/dev/stdout) is written directly.
    --output-dir DIR
        Write one file per input and format into DIR, named after the input
        with .json, .edl, .ffmetadata, .csv, .txt, .marks or .svg appended
        (rec.ts -> rec.ts.edl). All files of one input appear together or
        none does.
    --sidecar
        Write the results of each FILE beside it, under the names players
        look for: NAME.edl (Kodi, MPlayer, mpv; the extension replaced), and
        with --format also NAME.txt (txt), marks in a VDR recording folder
        or NAME.marks (marks), NAME.chapters.txt (ffmetadata) and
        NAME.breaks.json, .breaks.csv, .breaks.svg. Without --format: edl.
        A file that tessaly-cut did not write, wrote for another recording
        or that was changed since, is not replaced: its input fails with a
        message. What tessaly-cut
        wrote is noted in a hidden file .tessaly-cut-sidecars in the folder.
    --force
        With --sidecar: replace such files too, and a symbolic link by a
        regular file. A FIFO, device or directory is never replaced.
    --edl-action N
        Action number of EDL lines: 3 (default) marks a commercial break,
        0 cuts the segment.
    -j, --jobs N
        Analyse up to N inputs at once, each with its own filter; results
        are still written in input order.
    --decode-threads N
        Decode each input on N threads (default: the processors available,
        shared among the jobs). Used for MP2, AC-3 and AAC-LC audio, whose
        pieces decode to exactly the audio of one sequential decode (AAC
        that uses noise substitution is decoded on one thread from the
        point where it is found); other audio is decoded on one thread.
    --audio-stream N
        Use stream N of the file (its index as ffprobe lists it) instead of
        the stream chosen as above.
    --buffer-ms MS
        Audio per media sample handed to the filter (default 100).
    --filter-module PATH
        Load the filter from PATH instead of the module installed next to
        tessaly-cut.
    --verify
        Check the filter's commercial breaks against the audio itself, in
        one decision over the whole recording: a break is a run of items
        (spots, promos, billboards, idents, 1.5 to 95 s each) whose ends are
        item edges (short near-silences judged against their surroundings,
        or hard cuts where the sound changes at once), lasting 20 s to
        11 min. The filter's segments, the lengths spots are sold in and
        how the sound changes count as evidence; none decides alone. A
        break of the filter's is removed only where the audio shows
        programme. The JSON then carries a "verification" object listing
        each change and its reasons.
    --verify-without CUES
        --verify with some cues off (separated by commas), to see what
        each contributes:
@CUES@    -q, --quiet
        Print nothing but the result (errors still go to stderr).
    -v, --verbose
        Also say which filter module was loaded, where "Pentrio.cfg" is
        looked for, which audio stream was chosen and why, how it was
        converted, and at which frame rate txt and marks count.
    -h, --help
        Show this text.
    -V, --version
        Show the version of tessaly-cut and of the FFmpeg libraries.

OUTPUT FORMATS
    json        One object per input and line:
                {"input": FILE, "sampleRate": HZ, "durationSeconds": S,
                 "mode": 10, "programme": [{"start": S, "end": S,
                 "length": S}, ...], "commercial": [...]}
                Numbers read back to exactly the filter's values.
    edl         One line per commercial: START<TAB>END<TAB>ACTION, as media
                players read edit decision lists; times in seconds with two
                decimals, never before 0:  190.30<TAB>309.50<TAB>3
    ffmetadata  FFmpeg chapters titled "Programme" and "Commercial":
                ffmpeg -i rec.ts -i rec.ffmetadata -map_metadata 1
                       -map_chapters 1 -c copy out.mkv
    csv         input,list,start,end,length with one row per segment; times
                in seconds with three decimals.
    txt         The frame-numbered list Kodi and DVR software read as
                NAME.txt: a header with the length in frames and the frame
                rate in hundredths, then START<TAB>END frames per commercial:
                    FILE PROCESSING COMPLETE 12245 FRAMES AT 2500
                    -------------------
                    4758<TAB>7738
    marks       VDR editing marks: H:MM:SS.FF per line (FF: frame within the
                second, from 0); a mark at 0:00:00.00 unless the recording
                starts with a break, then the start and end of each break,
                so that VDR's cutter keeps the programme between an odd and
                the next even mark.
    svg         A picture of the result: the timeline with programme and
                commercial bands, the audio level (short-term loudness and
                the range of the 100 ms RMS level), a time axis in minutes
                and the times of every break. One self-contained file.
    txt and marks count frames at the frame rate of the recording's video
    stream, or at 25 per second when it has no video.
    JSON keeps every time exactly as the filter computed it.

    When no break is found, json has two empty lists ("programme": [],
    "commercial": []) and the EDL is empty: the whole recording was
    analysed and holds no commercials. ffmetadata and csv then show the
    whole recording as one programme chapter or row.

    A FILE name that is not valid UTF-8 appears in json's "input" with each
    invalid byte replaced by U+FFFD, followed by "inputBytes": the name's
    exact bytes in hexadecimal. csv and ffmetadata carry the replaced name.

    No output may be one of the inputs, under whatever name: such a command
    line is refused before anything is read.

PROGRESS
    On a terminal, a line per running input shows the percentage done, the
    speed as a multiple of real time and the elapsed and remaining time.

EXIT STATUS
    0   every input was analysed
    1   some inputs failed, the others were analysed
    2   every input failed, or the command line is wrong

EXAMPLES
    tessaly-cut recording.ts
    tessaly-cut -f ffmetadata -o chapters.txt recording.ts
    tessaly-cut -j 4 -f edl --output-dir breaks/ recordings/*.ts
    tessaly-cut --sidecar -f edl,txt,svg "/srv/tv/The Matrix.ts"
)";
  std::string cues;
  for (const verification::CueRow& row : verification::kCues) {
    cues += "          " + std::string(row.name) + ": " + std::string(row.help) + "\n";
  }
  text.replace(text.find("@CUES@"), 6, cues);
  return text;
}

std::string VersionText() {
  return std::string("tessaly-cut ") + TESSALY_VERSION + "\nFFmpeg " + av_version_info() +
         " (libavformat " + LIBAVFORMAT_IDENT + ", libavcodec " + LIBAVCODEC_IDENT +
         ", libswresample " + LIBSWRESAMPLE_IDENT + ")\n";
}

}  // namespace tessaly::cut
