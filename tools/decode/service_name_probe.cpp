// SPDX-License-Identifier: MIT
#include "tools/decode/service_name_probe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "tools/decode/demuxer_opening.h"
#include "tools/decode/input_source.h"

namespace tessaly::cut {
namespace {

std::optional<std::string> ServiceNameIn(const AVDictionary* metadata) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, "service_name", nullptr, 0);
  if (entry == nullptr || entry->value == nullptr || entry->value[0] == '\0') {
    return std::nullopt;
  }
  return std::string(entry->value);
}

}  // namespace

std::optional<std::string> ProbeServiceName(const std::string& name) {
  Result<OpenedDemuxer> opened = OpenDemuxer(LocalInputSource(name));
  if (!opened) {
    return std::nullopt;
  }
  const AVFormatContext* format = opened.value->format.get();
  for (unsigned i = 0; i < format->nb_programs; ++i) {
    if (auto found = ServiceNameIn(format->programs[i]->metadata)) {
      return found;
    }
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (auto found = ServiceNameIn(format->streams[i]->metadata)) {
      return found;
    }
  }
  return ServiceNameIn(format->metadata);
}

}  // namespace tessaly::cut
