// SPDX-License-Identifier: MIT
// The GStreamer element "tessalycut": an in-place audio filter that lets
// 16-bit stereo PCM at 44100 or 48000 Hz pass untouched and, on the way,
// finds the commercial breaks in it. At the end of each stream (EOS, or the
// element going from PAUSED to READY in mid-stream) it posts an element
// message "tessaly-result" with the programme and commercial segments.
#pragma once

#include <gst/audio/gstaudiofilter.h>

G_BEGIN_DECLS

#define GST_TYPE_TESSALY_CUT (gst_tessaly_cut_get_type())
G_DECLARE_FINAL_TYPE(GstTessalyCut, gst_tessaly_cut, GST, TESSALY_CUT, GstAudioFilter)

G_END_DECLS
