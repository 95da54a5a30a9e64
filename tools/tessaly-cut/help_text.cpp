// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/help_text.h"

#include <string_view>

#include "tools/tessaly-cut/library_walk.h"
#include "tools/tessaly-cut/option_help.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/ffversion.h>
#include <libswresample/version.h>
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
    44100 or 48000 Hz first (16-bit PCM reaches the filter bit-exact,
    decoded sound is converted to 16 bits), then 2 channels at other
    rates, then the rest; among equals FFmpeg's best stream. So a DVB recording's stereo track is preferred to its 5.1 track.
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
@OPTIONS@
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

CONFIGURATION
    Options can also come from a configuration file: --config FILE, else
    $XDG_CONFIG_HOME/tessaly/cut.conf ($HOME/.config/tessaly/cut.conf when
    XDG_CONFIG_HOME is unset), else /etc/tessaly/cut.conf; only the first
    found is read. One long option per line without its "--", a value
    after "=", a switch alone; "#" or ";" starts a comment line:
        jobs = 4
        set = ratio-centre=14
        verify
    [channel NAME] sections apply to the recordings of the broadcast
    service NAME (compared without regard to case): the channel of a VDR
    recording's info file, else the service name of the stream (a
    transport stream's service description). A section holds only options
    of the analysis (mode, set, start-offset, audio-stream, buffer-ms,
    verify, verify-without):
        [channel Das Erste HD]
        mode = 11
    The file's options come first, a recording's section next, the command
    line last: the command line wins, and --set lists add up in that order.
    A file cannot name an output, an input or the filter module (output,
    output-dir, filter-module, config). An unknown option, a bad value, a
    duplicate section or an option out of place stops the run with the
    file's name, the line and the reason. -v says which file was read and,
    for each recording, its channel and the section that applied.

LIBRARIES
    tessaly-cut --sidecar [--recursive] DIR... takes the recordings in each
    folder DIR, in name order: the files with one of the extensions
        @EXTENSIONS@
    in any case.
    Hidden files and folders, results of --cut (NAME.cut.EXT) and links to
    folders are left out; a VDR recording folder (*.rec) is one recording,
    all its pieces (an old-format folder: its 001.vdr). A recording whose
    sidecars are current is skipped: the sidecar ledger notes, for each
    sidecar, the recording's size and modification time before it was
    analysed and the options that shape the result (the mode, --set, --start-offset, --audio-stream,
    --buffer-ms, --verify, --edl-action). --force analyses it again. The
    last progress line counts the library's recordings and the share done.
    An edit list or frame list of another program (NAME.edl, NAME.txt) is
    never replaced: that recording fails with a message saying how to hand
    the file over (move it aside, or run once with --force).

PROGRESS
    On a terminal (unless -q), each running input has a line:
        NAME   25%  90x  0:10 elapsed, 0:30 left
    the share of its audio analysed, the speed as a multiple of real time
    (shown as "starting" until the first audio is analysed) and the time
    spent and still needed at that speed; an input of unknown length shows
    the audio analysed so far instead ("12:30 of audio"). With several
    inputs a last line counts the whole run:
        total  3 of 10 done   45%  80x  1:30 elapsed, 1:50 left
    Every line fits the terminal's width and follows it when the window is
    resized: the elapsed time, then the speed give way first, and a long
    NAME loses its middle. The lines are redrawn in place a few times a
    second and erased before every message and at the end.

EXIT STATUS
    0   every input was analysed
    1   some inputs failed, the others were analysed
    2   every input failed, or the command line is wrong

EXAMPLES
    tessaly-cut recording.ts
    tessaly-cut -f ffmetadata -o chapters.txt recording.ts
    tessaly-cut -j 4 -f edl --output-dir breaks/ recordings/*.ts
    tessaly-cut --sidecar -f edl,txt,svg "/srv/tv/The Matrix.ts"
    tessaly-cut --sidecar --recursive -j 4 /srv/tv
)";
  constexpr std::string_view kOptions = "@OPTIONS@";
  text.replace(text.find(kOptions), kOptions.size(), OptionsHelp());
  constexpr std::string_view kExtensions = "@EXTENSIONS@";
  text.replace(text.find(kExtensions), kExtensions.size(), RecordingExtensionsInWords());
  return text;
}

std::string VersionText() {
  // The FFmpeg the tool was built with, from its headers: answering needs
  // none of its libraries loaded.
  return std::string("tessaly-cut ") + TESSALY_VERSION + "\nFFmpeg " + FFMPEG_VERSION +
         " (libavformat " + LIBAVFORMAT_IDENT + ", libavcodec " + LIBAVCODEC_IDENT +
         ", libswresample " + LIBSWRESAMPLE_IDENT + ")\n";
}

}  // namespace tessaly::cut
