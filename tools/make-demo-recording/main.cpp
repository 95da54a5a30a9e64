// SPDX-License-Identifier: MIT
// make-demo-recording: writes the project's demo TV recording as a WAV file
// and prints where its commercial breaks are.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tessaly/version.h"
#include "tools/make-demo-recording/demo_recording.h"
#include "tools/make-demo-recording/wav_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: make-demo-recording [--rate 44100|48000] [--cycles N] OUTPUT.wav\n";

constexpr const char* kHelp = R"(NAME
    make-demo-recording - write a test TV recording with a known commercial break

SYNOPSIS
    make-demo-recording [--rate 44100|48000] [--cycles N] OUTPUT.wav

DESCRIPTION
    Writes a deterministic 16-bit stereo WAV recording: a loud stereo
    programme, a commercial break of five spots separated by short silences
    and a mono programme stretch, repeated N times (about 8 minutes each).
    Prints the length of the recording and where its commercial breaks are,
    so that tessaly-cut's result can be checked against them.

OPTIONS
    --rate 44100|48000
        Sample rate of the recording (default 48000).
    --cycles N
        Repeat programme, break and programme N times, 1 to 100 (default 1).
    -h, --help
        Show this text.
    -V, --version
        Show the version.

EXIT STATUS
    0   the recording was written
    2   the command line is wrong, or the file cannot be written

EXAMPLES
    make-demo-recording demo.wav
    tessaly-cut demo.wav
)";

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  int rate = 48000;
  int cycles = 1;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version" || argument == "-V") {
      std::puts("make-demo-recording " TESSALY_VERSION_STRING);
      return 0;
    }
    if (argument == "--rate" && hasValue) {
      if (!ParseInt(argv[++i], rate) || (rate != 44100 && rate != 48000)) {
        std::fprintf(stderr, "make-demo-recording: --rate must be 44100 or 48000\n");
        return 2;
      }
    } else if (argument == "--cycles" && hasValue) {
      if (!ParseInt(argv[++i], cycles) || cycles < 1 || cycles > 100) {
        std::fprintf(stderr,
                     "make-demo-recording: --cycles must be a whole number from 1 to 100\n");
        return 2;
      }
    } else if (!argument.empty() && argument[0] != '-' && output.empty()) {
      output = argument;
    } else {
      std::fprintf(stderr, "make-demo-recording: unexpected argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (output.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  const tessaly::tools::DemoRecording recording(static_cast<std::uint32_t>(rate), cycles);
  tessaly::tools::WavWriter writer(output, recording.SampleRate(), 2);
  if (!writer.IsOpen()) {
    std::fprintf(stderr, "make-demo-recording: %s: cannot create file: %s\n", output.c_str(),
                 std::strerror(errno));
    return 2;
  }
  recording.Render([&writer](std::span<const std::int16_t> samples) { writer.Write(samples); });
  if (!writer.Finish()) {
    std::fprintf(stderr, "make-demo-recording: %s: write failed\n", output.c_str());
    return 2;
  }
  std::printf("%s: %.1f s of 16-bit stereo at %d Hz\n%s", output.c_str(), recording.TotalSeconds(),
              rate, tessaly::tools::DescribeBreaks(recording).c_str());
  return 0;
}
