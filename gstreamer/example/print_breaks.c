// SPDX-License-Identifier: MIT
/* Prints the commercial breaks that the tessalycut element finds in a
 * recording: an application's view of the element, in plain C.
 *
 *   print-breaks recording.ts
 */
#include <gst/gst.h>
#include <stdio.h>

/* Each segment of the message is an array of three doubles: start, end, length. */
static void print_segments(const GstStructure* result, const char* field) {
  const GValue* segments = gst_structure_get_value(result, field);
  for (guint i = 0; i < gst_value_array_get_size(segments); ++i) {
    const GValue* segment = gst_value_array_get_value(segments, i);
    printf("%s %.1f %.1f\n", field, g_value_get_double(gst_value_array_get_value(segment, 0)),
           g_value_get_double(gst_value_array_get_value(segment, 1)));
  }
}

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: %s RECORDING\n", argv[0]);
    return 2;
  }
  GstElement* pipeline = gst_parse_launch(
      "filesrc name=source ! decodebin ! audioconvert ! audioresample ! tessalycut ! fakesink",
      NULL);
  if (pipeline == NULL) {
    fprintf(stderr, "cannot build the pipeline: is the tessaly plugin installed?\n");
    return 2;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
  g_object_set(source, "location", argv[1], NULL);
  gst_object_unref(source);

  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  int status = 1;
  for (;;) {
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, GST_MESSAGE_ELEMENT | GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    const GstStructure* structure = gst_message_get_structure(message);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ELEMENT && gst_structure_has_name(structure, "tessaly-result")) {
      print_segments(structure, "commercial");
      status = 0;
    } else if (type == GST_MESSAGE_ERROR) {
      GError* error = NULL;
      gst_message_parse_error(message, &error, NULL);
      fprintf(stderr, "%s: %s\n", argv[1], error->message);
      g_clear_error(&error);
      status = 1;
    }
    gst_message_unref(message);
    if (type != GST_MESSAGE_ELEMENT) break;
  }
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return status;
}
