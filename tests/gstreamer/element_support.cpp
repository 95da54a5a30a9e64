// SPDX-License-Identifier: MIT
#include "tests/gstreamer/element_support.h"

#include <algorithm>

#include "analyzer/CCutAnalyzer.h"

namespace tessaly::test {

namespace {

std::optional<std::vector<SegmentTriple>> ReadSegments(const GstStructure* structure,
                                                       const char* field) {
  const GValue* list = gst_structure_get_value(structure, field);
  if (list == nullptr || !GST_VALUE_HOLDS_ARRAY(list)) return std::nullopt;
  std::vector<SegmentTriple> segments;
  for (guint i = 0; i < gst_value_array_get_size(list); ++i) {
    const GValue* segment = gst_value_array_get_value(list, i);
    if (!GST_VALUE_HOLDS_ARRAY(segment) || gst_value_array_get_size(segment) != 3) {
      return std::nullopt;
    }
    double numbers[3];
    for (guint k = 0; k < 3; ++k) {
      const GValue* number = gst_value_array_get_value(segment, k);
      if (!G_VALUE_HOLDS_DOUBLE(number)) return std::nullopt;
      numbers[k] = g_value_get_double(number);
    }
    segments.push_back({numbers[0], numbers[1], numbers[2]});
  }
  return segments;
}

std::vector<SegmentTriple> Triples(const ResultList& list) {
  std::vector<SegmentTriple> triples;
  for (const auto& record : list) triples.push_back({record.start, record.end, record.length});
  return triples;
}

}  // namespace

void InitGstreamerForTests() {
  g_setenv("GST_REGISTRY", TESSALY_GSTREAMER_REGISTRY, TRUE);
  if (!kInstrumentedBuild) g_setenv("GST_PLUGIN_PATH", TESSALY_GSTREAMER_PLUGIN_DIRECTORY, TRUE);
  gst_init(nullptr, nullptr);
}

std::optional<ResultFields> ReadResult(const GstStructure* structure) {
  if (structure == nullptr || !gst_structure_has_name(structure, "tessaly-result")) {
    return std::nullopt;
  }
  ResultFields fields;
  if (!gst_structure_get_int(structure, "mode", &fields.mode)) return std::nullopt;
  auto programme = ReadSegments(structure, "programme");
  auto commercial = ReadSegments(structure, "commercial");
  if (!programme || !commercial) return std::nullopt;
  fields.programme = std::move(*programme);
  fields.commercial = std::move(*commercial);
  return fields;
}

ResultFields AnalyseDirectly(const std::vector<std::int16_t>& samples, std::int32_t rate, int mode,
                             std::size_t framesPerBuffer,
                             const std::vector<ParameterSetting>& settings) {
  CCutAnalyzer analyzer(nullptr);
  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), static_cast<std::uint32_t>(mode));
  for (const auto& setting : settings) {
    analyzer.SetParameter(setting.id, static_cast<std::uint32_t>(setting.value));
  }
  analyzer.Init(static_cast<std::uint32_t>(rate), 2, 16);
  const std::size_t step = framesPerBuffer * 2;
  for (std::size_t first = 0; first < samples.size(); first += step) {
    const std::size_t count = std::min(step, samples.size() - first);
    const auto bytes = static_cast<std::int64_t>(count * sizeof(std::int16_t));
    if (mode == 10) {
      analyzer.ProcessBuffer10(samples.data() + first, bytes);
    } else {
      analyzer.ProcessBuffer11(samples.data() + first, bytes);
    }
  }
  mode == 10 ? analyzer.Finish10() : analyzer.Finish11();
  analyzer.Reset();
  ResultList programme;
  ResultList commercial;
  analyzer.GetResults(programme, commercial);
  return {mode, Triples(programme), Triples(commercial)};
}

}  // namespace tessaly::test
