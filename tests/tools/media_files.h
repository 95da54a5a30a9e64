// SPDX-License-Identifier: MIT
// Test inputs for the tools: small WAV files written directly, other
// containers and codecs made from them with the ffmpeg program, and a way to
// run a program and collect what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

// Interleaved samples for `frames` frames of `channels` channels: a loud
// two-tone signal with a little deterministic noise, different per channel,
// touching both ends of the 16-bit range now and then.
std::vector<std::int16_t> TestSignal(std::uint32_t rate, int channels, std::int64_t frames);

void WriteWav(const std::filesystem::path& path, std::uint32_t rate, int channels,
              const std::vector<std::int16_t>& samples);

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the most memory the program held at once
};

// Runs `arguments` (the first is the program) with standard input read from
// the file `standardInput`, and waits for it. With `standardOutput`, the
// program writes its standard output into that file (such as /dev/full) and
// `out` stays empty.
ProgramRun RunProgram(const std::vector<std::string>& arguments,
                      const std::string& standardInput = "/dev/null",
                      const std::string& standardOutput = "");

// The ffmpeg program, or empty when it is not installed.
std::string FfmpegProgram();

// ffmpeg -v error -y -i INPUT ARGUMENTS... OUTPUT; true when it succeeded.
bool Transcode(const std::filesystem::path& input, const std::vector<std::string>& arguments,
               const std::filesystem::path& output);

}  // namespace tessaly::test
