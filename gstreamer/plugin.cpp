// SPDX-License-Identifier: MIT
// The plugin that registers the element "tessalycut".
#include <gst/gst.h>

#include "gstreamer/tessaly_cut_element.h"

#define PACKAGE "tessaly"

namespace {

gboolean PluginInit(GstPlugin* plugin) {
  // Rank none: automatic pipeline building never inserts it; applications do.
  return gst_element_register(plugin, "tessalycut", GST_RANK_NONE, GST_TYPE_TESSALY_CUT);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tessaly,
                  "Finds the commercial breaks in television recordings by their audio", PluginInit,
                  TESSALY_VERSION, "MIT/X11", "Tessaly", "https://tessaly.invalid/")
