// SPDX-License-Identifier: MIT
#include "tests/tools/media_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "tools/make-demo-recording/wav_writer.h"

extern char** environ;

namespace tessaly::test {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

std::vector<std::int16_t> TestSignal(std::uint32_t rate, int channels, std::int64_t frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels));
  std::uint32_t noise = 12345;
  for (std::int64_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double tone = 0.5 * std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * c) * t) +
                          0.3 * std::sin(2.0 * std::numbers::pi * 1250.0 * t + c);
      const double jitter = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.1;
      double value = std::round((tone + jitter) * 32767.0);
      // Full-scale samples once in a while, so the extremes are covered.
      if (n % 997 == 0) {
        value = c % 2 == 0 ? 32767.0 : -32768.0;
      }
      samples[static_cast<std::size_t>(n * channels + c)] =
          static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
  }
  return samples;
}

void WriteWav(const std::filesystem::path& path, std::uint32_t rate, int channels,
              const std::vector<std::int16_t>& samples) {
  tools::WavWriter writer(path.string(), rate, static_cast<std::uint16_t>(channels));
  writer.Write(samples);
  writer.Finish();
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& standardInput,
                      const std::string& standardOutput) {
  ProgramRun run;
  char outTemplate[] = "/tmp/tessaly-run-out-XXXXXX";
  char errTemplate[] = "/tmp/tessaly-run-err-XXXXXX";
  const int outFd = ::mkstemp(outTemplate);
  const int errFd = ::mkstemp(errTemplate);
  if (outFd < 0 || errFd < 0) {
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (standardOutput.empty()) {
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standardOutput.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, standardInput.c_str(), O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKilobytes = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(outFd);
  ::close(errFd);
  run.out = ReadWhole(outTemplate);
  run.err = ReadWhole(errTemplate);
  std::filesystem::remove(outTemplate);
  std::filesystem::remove(errTemplate);
  return run;
}

std::string FfmpegProgram() {
  for (const char* candidate : {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"}) {
    if (::access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

bool Transcode(const std::filesystem::path& input, const std::vector<std::string>& arguments,
               const std::filesystem::path& output) {
  const std::string ffmpeg = FfmpegProgram();
  if (ffmpeg.empty()) {
    return false;
  }
  std::vector<std::string> command = {ffmpeg, "-nostdin", "-v",          "error",
                                      "-y",   "-i",       input.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back(output.string());
  return RunProgram(command).exitCode == 0;
}

}  // namespace tessaly::test
