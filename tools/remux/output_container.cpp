// SPDX-License-Identifier: MIT
#include "tools/remux/output_container.h"

#include <algorithm>
#include <array>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tessaly::cut::remux {
namespace {

// Demuxers whose names are not those of the muxer writing the same
// container.
struct DemuxerMuxer {
  std::string_view demuxer;
  std::string_view muxer;
};
constexpr std::array<DemuxerMuxer, 3> kMuxerOfDemuxer = {{
    {"matroska,webm", "matroska"},
    {"mov,mp4,m4a,3gp,3g2,mj2", "mp4"},
    {"mpegts", "mpegts"},
}};

std::string MuxerOfDemuxer(const std::string& demuxer) {
  for (const DemuxerMuxer& row : kMuxerOfDemuxer) {
    if (row.demuxer == demuxer) {
      return std::string(row.muxer);
    }
  }
  // Otherwise the first of its names ("wav", "flac").
  return demuxer.substr(0, demuxer.find(','));
}

// Containers whose muxer writes chapters.
constexpr std::array<std::string_view, 5> kChapterMuxers = {"matroska", "webm", "mp4", "mov",
                                                            "ipod"};

OutputContainer Described(const AVOutputFormat& format) {
  const std::string_view name = format.name;
  return {std::string(name),
          std::find(kChapterMuxers.begin(), kChapterMuxers.end(), name) != kChapterMuxers.end()};
}

}  // namespace

Result<OutputContainer> ContainerFor(const std::filesystem::path& output,
                                     const std::string& inputDemuxer) {
  // The extension alone is asked about, so nothing else in the name (a
  // "%d" of an image sequence, a protocol prefix) is taken for anything.
  const std::string extension = output.extension().string();
  if (extension.size() > 1) {
    const std::string probe = "recording" + extension;
    if (const AVOutputFormat* named = av_guess_format(nullptr, probe.c_str(), nullptr);
        named != nullptr && (named->flags & AVFMT_NOFILE) == 0) {
      return Result<OutputContainer>::Success(Described(*named));
    }
  }
  const std::string muxer = MuxerOfDemuxer(inputDemuxer);
  if (const AVOutputFormat* own = av_guess_format(muxer.c_str(), nullptr, nullptr);
      own != nullptr && (own->flags & AVFMT_NOFILE) == 0) {
    return Result<OutputContainer>::Success(Described(*own));
  }
  return Result<OutputContainer>::Failure("FFmpeg cannot write the recording's container (" +
                                          inputDemuxer + "); name the output .mkv, .ts or .mp4");
}

}  // namespace tessaly::cut::remux
