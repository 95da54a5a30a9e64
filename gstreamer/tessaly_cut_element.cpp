// SPDX-License-Identifier: MIT
#include "gstreamer/tessaly_cut_element.h"

#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "gstreamer/config_directory_platform.h"
#include "gstreamer/partial_frame_carry.h"
#include "gstreamer/result_message.h"
#include "session/analysis_session.h"
#include "session/parameter_list.h"
#include "tessaly/start_offset.h"

GST_DEBUG_CATEGORY_STATIC(tessaly_cut_debug);
#define GST_CAT_DEFAULT tessaly_cut_debug

namespace {

using tessaly::AnalysisSession;

// Any address inside the plugin: the platform finds the plugin's file from it,
// and the configuration file is read from that file's directory by default.
const char kPluginAnchor = 0;

constexpr gint kDefaultMode = AnalysisSession::kLevelAndChannelMode;

// Everything the element keeps beside its GObject parts. The mutex serialises
// the streaming thread's calls with property changes from any other thread.
struct ElementState {
  ElementState()
      : platform(std::make_shared<tessaly::gstreamer::ConfigDirectoryPlatform>()),
        session(NewAnalyzer(platform)) {
    session.SetParameter(AnalysisSession::kEnableParameter, 1);
    ApplyAnalysisSettings();
  }
  ~ElementState() {
    if (lastResult != nullptr) gst_structure_free(lastResult);
  }

  static std::unique_ptr<tessaly::ICutAnalyzer> NewAnalyzer(
      std::shared_ptr<const tessaly::platform::Platform> platform) {
    try {
      return std::make_unique<tessaly::CCutAnalyzer>(&kPluginAnchor, std::move(platform));
    } catch (const std::bad_alloc&) {
      return nullptr;  // the element still passes audio through
    }
  }

  // The mode (which reloads the profiles and, in mode 11, reads the
  // configuration file), then the parameters in the order written: the order
  // tessaly-cut uses, whatever order the properties were set in.
  void ApplyAnalysisSettings() {
    session.SetParameter(AnalysisSession::kModeParameter, mode);
    for (const tessaly::ParameterSetting& setting : parameters) {
      session.SetParameter(setting.id, setting.value);
    }
  }

  std::mutex lock;
  std::shared_ptr<tessaly::gstreamer::ConfigDirectoryPlatform> platform;
  AnalysisSession session;
  gint mode = kDefaultMode;
  std::string parametersText;
  std::vector<tessaly::ParameterSetting> parameters;
  std::optional<std::string> configDirectory;
  double startOffsetSeconds = 0.0;
  GstStructure* lastResult = nullptr;  // owned; null before the first finish
  // The bytes of a frame that the last buffer cut short.
  tessaly::gstreamer::PartialFrameCarry carry;
  // Buffers of the current stream that reached an enabled analysis; a stream
  // with some but not one whole frame is not "analysed, no break".
  guint64 streamBuffers = 0;
  guint64 streamBytes = 0;
};

}  // namespace

struct _GstTessalyCut {
  GstAudioFilter parent;
  ElementState* state;
};

G_DEFINE_TYPE(GstTessalyCut, gst_tessaly_cut, GST_TYPE_AUDIO_FILTER)

namespace {

enum Property : guint {
  kPropertyMode = 1,
  kPropertyEnabled,
  kPropertyParameters,
  kPropertyStartOffset,
  kPropertyConfigDir,
  kPropertyLastResult,
};

constexpr const char* kCaps =
    "audio/x-raw, format=(string)S16LE, layout=(string)interleaved, channels=(int)2, "
    "rate=(int){ 44100, 48000 }";

ElementState& StateOf(gpointer element) {
  return *GST_TESSALY_CUT(element)->state;
}

// Ends the analysis of the stream, if one is open, and posts its results. A
// stream whose buffers held no whole frame gets a warning instead: two empty
// lists would say that it was analysed and has no break.
void FinishStream(GstTessalyCut* self) {
  ElementState& state = *self->state;
  GstStructure* result = nullptr;
  guint64 unanalysedBuffers = 0;
  guint64 unanalysedBytes = 0;
  {
    std::lock_guard guard(state.lock);
    const guint64 buffers = std::exchange(state.streamBuffers, 0);
    const guint64 bytes = std::exchange(state.streamBytes, 0);
    if (state.carry.Carried() > 0) {
      GST_DEBUG_OBJECT(self, "the last %zu bytes of the stream are not a whole frame: ignored",
                       state.carry.Carried());
    }
    state.carry.Clear();
    if (state.session.FinishStream()) {
      state.session.RefreshResults();
      result = tessaly::gstreamer::NewResultStructure(
          state.session.Mode(), state.session.ProgrammeCopy(), state.session.CommercialCopy());
      if (state.lastResult != nullptr) gst_structure_free(state.lastResult);
      state.lastResult = gst_structure_copy(result);
    } else if (!state.session.AnalysisStarted()) {
      unanalysedBuffers = buffers;
      unanalysedBytes = bytes;
    }
  }
  // Posted outside the lock: a bus handler may read the properties.
  if (result != nullptr) {
    GST_INFO_OBJECT(self, "finished a stream");
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_element(GST_OBJECT(self), result));
  } else if (unanalysedBuffers > 0) {
    GST_ELEMENT_WARNING(self, STREAM, FORMAT,
                        ("The stream held no whole 16-bit stereo frame: nothing was analysed "
                         "and there is no result"),
                        ("%" G_GUINT64_FORMAT " bytes in %" G_GUINT64_FORMAT " buffers",
                         unanalysedBytes, unanalysedBuffers));
  }
}

gboolean Setup(GstAudioFilter* filter, const GstAudioInfo* info) {
  GstTessalyCut* self = GST_TESSALY_CUT(filter);
  // A new rate inside a stream would be measured with the old frame length:
  // what came before is finished, and the analysis starts again.
  bool restart = false;
  {
    std::lock_guard guard(self->state->lock);
    restart = self->state->session.AnalysisStarted();
  }
  if (restart) FinishStream(self);
  std::lock_guard guard(self->state->lock);
  // Bytes carried in the old format do not begin a frame of the new one.
  self->state->carry =
      tessaly::gstreamer::PartialFrameCarry(static_cast<std::size_t>(GST_AUDIO_INFO_BPF(info)));
  self->state->session.AcceptFormat(GST_AUDIO_INFO_RATE(info), GST_AUDIO_INFO_CHANNELS(info),
                                    GST_AUDIO_INFO_WIDTH(info));
  return TRUE;
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
  ElementState& state = StateOf(transform);
  std::lock_guard guard(state.lock);
  if (state.session.AnalysisEnabled() && state.session.HasAnalyzer()) {
    ++state.streamBuffers;
    state.streamBytes += gst_buffer_get_size(buffer);
  }
  // After a gap in the stream a carried partial frame has no continuation.
  if (GST_BUFFER_IS_DISCONT(buffer)) state.carry.Clear();
  GstMapInfo map;
  // A buffer that cannot be read is passed on unanalysed, and what follows
  // it does not continue the carried bytes.
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    state.carry.Clear();
    return GST_FLOW_OK;
  }
  // Only whole frames reach the analysis, and the stream starts with the first.
  state.carry.Feed({map.data, map.size}, [&state](const std::uint8_t* data, std::size_t size) {
    state.session.BeginBuffer();
    state.session.AnalyseBuffer(data, static_cast<std::int64_t>(size));
  });
  gst_buffer_unmap(buffer, &map);
  return GST_FLOW_OK;
}

gboolean SinkEvent(GstBaseTransform* transform, GstEvent* event) {
  // Seeks and flushes leave the analysis alone: the buffers after them are
  // fed to the same analysis, as a DirectShow graph does with the filter.
  if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) FinishStream(GST_TESSALY_CUT(transform));
  // The bytes after a flush do not continue a frame cut short before it.
  if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
    std::lock_guard guard(StateOf(transform).lock);
    StateOf(transform).carry.Clear();
  }
  return GST_BASE_TRANSFORM_CLASS(gst_tessaly_cut_parent_class)->sink_event(transform, event);
}

// PAUSED to READY: a stream stopped in mid-flow is finished on what was seen.
gboolean Stop(GstBaseTransform* transform) {
  FinishStream(GST_TESSALY_CUT(transform));
  return TRUE;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  ElementState& state = StateOf(object);
  std::lock_guard guard(state.lock);
  switch (id) {
    case kPropertyMode:
      state.mode = g_value_get_int(value);
      state.ApplyAnalysisSettings();
      break;
    case kPropertyEnabled:
      state.session.SetParameter(AnalysisSession::kEnableParameter,
                                 g_value_get_boolean(value) ? 1 : 0);
      break;
    case kPropertyParameters: {
      const char* text = g_value_get_string(value);
      const auto parsed = tessaly::ParseParameterList(text != nullptr ? text : "");
      bool ownIds = false;
      for (const auto& setting : parsed.value_or(std::vector<tessaly::ParameterSetting>{})) {
        ownIds = ownIds || setting.id == AnalysisSession::kEnableParameter ||
                 setting.id == AnalysisSession::kModeParameter;
      }
      if (!parsed || ownIds) {
        GST_WARNING_OBJECT(object,
                           "parameters must be ID=VALUE pairs of whole numbers separated by "
                           "commas, ids other than 9 and 10 (the enabled and mode properties); "
                           "'%s' ignored",
                           text != nullptr ? text : "");
        break;
      }
      state.parametersText = text != nullptr ? text : "";
      state.parameters = *parsed;
      state.ApplyAnalysisSettings();
      break;
    }
    case kPropertyStartOffset: {
      const std::int64_t time = tessaly::StartOffsetUnits(g_value_get_double(value));
      state.session.SetStartOffset(time);
      state.startOffsetSeconds = tessaly::KeptStartOffsetSeconds(time);
      break;
    }
    case kPropertyConfigDir: {
      const char* directory = g_value_get_string(value);
      state.configDirectory = directory != nullptr && *directory != '\0'
                                  ? std::optional<std::string>(directory)
                                  : std::nullopt;
      state.platform->SetDirectory(state.configDirectory);
      state.ApplyAnalysisSettings();  // mode 11 reads the file from there now
      break;
    }
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  ElementState& state = StateOf(object);
  std::lock_guard guard(state.lock);
  switch (id) {
    case kPropertyMode:
      g_value_set_int(value, state.mode);
      break;
    case kPropertyEnabled:
      g_value_set_boolean(value, state.session.AnalysisEnabled() ? TRUE : FALSE);
      break;
    case kPropertyParameters:
      g_value_set_string(value, state.parametersText.c_str());
      break;
    case kPropertyStartOffset:
      g_value_set_double(value, state.startOffsetSeconds);
      break;
    case kPropertyConfigDir:
      g_value_set_string(value, state.configDirectory ? state.configDirectory->c_str() : nullptr);
      break;
    case kPropertyLastResult:
      g_value_set_boxed(value, state.lastResult);  // copies
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void Finalize(GObject* object) {
  GstTessalyCut* self = GST_TESSALY_CUT(object);
  delete self->state;
  self->state = nullptr;
  G_OBJECT_CLASS(gst_tessaly_cut_parent_class)->finalize(object);
}

void InstallProperties(GObjectClass* objectClass) {
  constexpr auto kReadWrite = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                       GST_PARAM_MUTABLE_PLAYING);
  g_object_class_install_property(
      objectClass, kPropertyMode,
      g_param_spec_int("mode", "Mode",
                       "Analysis mode: 10 uses silences and mono/stereo changes, 11 silences "
                       "only (its profiles can come from Pentrio.cfg, see config-dir)",
                       AnalysisSession::kLevelAndChannelMode, AnalysisSession::kLevelMode,
                       kDefaultMode, kReadWrite));
  g_object_class_install_property(
      objectClass, kPropertyEnabled,
      g_param_spec_boolean("enabled", "Enabled",
                           "Analyse the audio (on by default: putting the element in a "
                           "pipeline is the request); off, it only passes audio through",
                           TRUE, kReadWrite));
  g_object_class_install_property(
      objectClass, kPropertyParameters,
      g_param_spec_string("parameters", "Parameters",
                          "Analyzer parameters as ID=VALUE pairs separated by commas, such as "
                          "\"1=15,7=4\", applied in order after the mode, as tessaly-cut's --set",
                          "", kReadWrite));
  g_object_class_install_property(
      objectClass, kPropertyStartOffset,
      g_param_spec_double("start-offset", "Start offset",
                          "Seconds added to every reported time, kept in 0.1 s steps "
                          "(truncated toward zero)",
                          tessaly::kSmallestStartOffsetSeconds, tessaly::kLargestStartOffsetSeconds,
                          0.0, kReadWrite));
  g_object_class_install_property(
      objectClass, kPropertyConfigDir,
      g_param_spec_string("config-dir", "Configuration directory",
                          "Directory whose Pentrio.cfg mode 11 reads (unset: the plugin's own "
                          "directory)",
                          nullptr, kReadWrite));
  g_object_class_install_property(
      objectClass, kPropertyLastResult,
      g_param_spec_boxed("last-result", "Last result",
                         "The tessaly-result structure of the last finished stream, or NULL",
                         GST_TYPE_STRUCTURE,
                         static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

}  // namespace

static void gst_tessaly_cut_class_init(GstTessalyCutClass* klass) {
  GST_DEBUG_CATEGORY_INIT(tessaly_cut_debug, "tessalycut", 0, "Tessaly commercial-break finder");
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  objectClass->set_property = SetProperty;
  objectClass->get_property = GetProperty;
  objectClass->finalize = Finalize;
  InstallProperties(objectClass);

  GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(
      elementClass, "Tessaly commercial-break finder", "Filter/Analyzer/Audio",
      "Passes 16-bit stereo PCM through untouched and finds the commercial breaks in it; "
      "posts a \"tessaly-result\" element message with the programme and commercial "
      "segments at the end of each stream",
      "Tessaly");

  GstCaps* caps = gst_caps_from_string(kCaps);
  gst_audio_filter_class_add_pad_templates(GST_AUDIO_FILTER_CLASS(klass), caps);
  gst_caps_unref(caps);
  GST_AUDIO_FILTER_CLASS(klass)->setup = Setup;

  GstBaseTransformClass* transformClass = GST_BASE_TRANSFORM_CLASS(klass);
  transformClass->transform_ip = TransformInPlace;
  transformClass->transform_ip_on_passthrough = TRUE;
  transformClass->sink_event = SinkEvent;
  transformClass->stop = Stop;
}

static void gst_tessaly_cut_init(GstTessalyCut* self) {
  self->state = new ElementState();
  // Buffers leave as they came: same buffer, same memory, same timestamps.
  gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}
