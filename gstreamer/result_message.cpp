// SPDX-License-Identifier: MIT
#include "gstreamer/result_message.h"

namespace tessaly::gstreamer {

namespace {

void AppendDouble(GValue* array, double number) {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_DOUBLE);
  g_value_set_double(&value, number);
  gst_value_array_append_and_take_value(array, &value);
}

// Fills `list` (uninitialised) with one (start, end, length) array per record.
void SegmentArray(const ResultList& records, GValue* list) {
  g_value_init(list, GST_TYPE_ARRAY);
  for (const ResultRecord& record : records) {
    GValue segment = G_VALUE_INIT;
    g_value_init(&segment, GST_TYPE_ARRAY);
    AppendDouble(&segment, record.start);
    AppendDouble(&segment, record.end);
    AppendDouble(&segment, record.length);
    gst_value_array_append_and_take_value(list, &segment);
  }
}

}  // namespace

GstStructure* NewResultStructure(std::int32_t mode, const ResultList& programme,
                                 const ResultList& commercial) {
  GstStructure* structure =
      gst_structure_new(kResultStructureName, "mode", G_TYPE_INT, static_cast<gint>(mode), nullptr);
  GValue list = G_VALUE_INIT;
  SegmentArray(programme, &list);
  gst_structure_take_value(structure, "programme", &list);
  list = G_VALUE_INIT;
  SegmentArray(commercial, &list);
  gst_structure_take_value(structure, "commercial", &list);
  return structure;
}

}  // namespace tessaly::gstreamer
