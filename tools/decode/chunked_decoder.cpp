// SPDX-License-Identifier: MIT
#include "tools/decode/chunked_decoder.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "tools/decode/aac_noise_probe.h"
#include "tools/decode/decode_thread_count.h"
#include "tools/decode/decoder_choice.h"
#include "tools/decode/demuxer_opening.h"
#include "tools/decode/ffmpeg_handles.h"
#include "tools/decode/ffmpeg_text.h"
#include "tools/decode/frame_stamping.h"
#include "tools/decode/stereo_converter.h"

extern "C" {
#include <libavutil/crc.h>
}

namespace tessaly::cut {
namespace {

// Chunks in flight beyond one a thread: a thread that finishes a chunk finds
// the next waiting, without each thread holding two chunks of audio. With
// the threads capped (ChunkedDecoder::kMaxThreads) the chunks read ahead of
// the analysis, and so the memory, are bounded whatever the threads asked
// for and however long the recording.
constexpr std::size_t kQueuedChunks = 2;
// Threads decoding at the start; more are added while the analysis waits on
// them and they pay (decode_thread_count.h), up to the threads asked for.
constexpr int kFirstThreads = 2;
// Packets decoded before each chunk and thrown away. One clean frame sets
// the decoders' state; the second covers a damaged frame before it, whose
// concealment leans on the frames before it.
constexpr std::size_t kWarmupPackets = 2;

// One decoder with its converter: the state that a sequential decode carries
// from packet to packet.
struct DecoderState {
  CodecHandle codec;
  StereoConverter converter;
  FrameHandle frame{av_frame_alloc()};
};

// The payloads of a chunk's packets, copied out of the demuxer's buffers as
// the packets are read. The demuxer allocates a buffer for every packet; given
// back at once, its next allocation reuses the block just freed, where
// thousands of packets held for the chunks in flight would leave the heap to
// search through. Each packet holds a reference to its block, so a decoder
// takes the packet by reference instead of copying it into a buffer of its
// own; a block is filled again only once no packet refers to it any more.
class PacketStore {
 public:
  // Copies the payload of `packet` here (with the zeroed padding decoders
  // read past the end) and points the packet at the copy, with a reference
  // to its block; false when there is no memory for the block or the
  // reference.
  bool Take(AVPacket& packet) {
    const auto need = static_cast<std::size_t>(packet.size) + AV_INPUT_BUFFER_PADDING_SIZE;
    while (current_ < blocks_.size() && Room(current_) < need) {
      ++current_;
      used_ = 0;
    }
    if (current_ == blocks_.size()) {
      blocks_.emplace_back(av_buffer_alloc(std::max(kBlockBytes, need)));
      if (!blocks_.back()) {
        blocks_.pop_back();
        return false;
      }
    }
    AVBufferRef* block = blocks_[current_].get();
    std::uint8_t* copy = block->data + used_;
    AVBufferRef* reference = av_buffer_ref(block);
    if (reference == nullptr) return false;
    if (packet.size > 0) std::memcpy(copy, packet.data, static_cast<std::size_t>(packet.size));
    std::memset(copy + packet.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    used_ += (need + kAlignment - 1) / kAlignment * kAlignment;
    // The reference shows only this packet's payload.
    reference->data = copy;
    reference->size = need;
    av_buffer_unref(&packet.buf);
    packet.buf = reference;
    packet.data = copy;
    return true;
  }
  // Forgets the payloads. A block that a packet still refers to (one a
  // decoder keeps, or a carried warm-up packet) is let go, to be freed with
  // its last reference; the others are kept for the next chunk.
  void Clear() {
    std::erase_if(
        blocks_, [](const BufferHandle& block) { return av_buffer_is_writable(block.get()) == 0; });
    current_ = 0;
    used_ = 0;
  }

 private:
  struct BufferFreer {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
  };
  using BufferHandle = std::unique_ptr<AVBufferRef, BufferFreer>;

  std::size_t Room(std::size_t block) const {
    return static_cast<std::size_t>(blocks_[block]->size) - used_;
  }

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
  static constexpr std::size_t kAlignment = 64;
  std::vector<BufferHandle> blocks_;
  std::size_t current_ = 0;
  std::size_t used_ = 0;
};

struct Chunk {
  // packets[0 .. warmup-1] are the warm-up packets (the previous chunk's
  // last), none for the first chunk. The chunk's own packets point into
  // `store`.
  std::vector<PacketHandle> packets;
  PacketStore store;
  std::size_t warmup = 0;
  bool last = false;             // the decoder is drained after the packets
  std::int64_t firstPacket = 0;  // of its own, counted in the stream's packets

  std::vector<std::int16_t> pcm;
  std::vector<FrameStamp> stamps;   // positions from the chunk's first frame
  std::int64_t framesAccepted = 0;  // its frames at the delivered rate, as stamped
  std::int64_t errors = 0;
  bool warmupClean = true;
  // What the warm-up left behind: a decoder keeps the state of a channel
  // that a frame leaves out (a mono frame in stereo MP2, 2.0 in 5.1 AC-3)
  // from the last frame that had it, and the converter keeps a resampler's
  // history while frames come at a rate other than the delivered one.
  int warmupChannels = 0;  // the most channels of a warm-up frame
  bool warmupEndsAtDeliveredRate = true;
  int ownChannels = 0;   // the most channels of a frame of its own
  bool damaged = false;  // some packet of its own did not decode cleanly
  // Decoding it from a fresh decoder is proven to leave no state behind that
  // the next chunk would miss (AAC: no noise was substituted in it).
  bool proven = true;
  bool done = false;
  std::unique_ptr<DecoderState> state;
};

// Decodes one packet (or drains the decoder for a null packet) as the
// sequential decode does; returns the frames it produced through `onFrame`
// and counts failures. True when the packet decoded cleanly into audio, with
// no damage reported or concealed.
template <typename OnFrame>
bool DecodePacket(DecoderState& state, const AVPacket* packet, std::int64_t& errors,
                  OnFrame&& onFrame) {
  bool clean = true;
  const int sent = avcodec_send_packet(state.codec.get(), packet);
  if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
    ++errors;
    clean = false;
  }
  int frames = 0;
  // A decoder answers every receive with a frame, "again", the end or an
  // error; the bound only guards against one that keeps failing.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int code = avcodec_receive_frame(state.codec.get(), state.frame.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
    if (code < 0) {
      ++errors;
      clean = false;
      continue;
    }
    ++frames;
    AVFrame& frame = *state.frame;
    if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) {
      ++errors;
      clean = false;
    } else {
      // A frame the decoder concealed damage in may lean on the frames
      // before it: audio, but not a clean start.
      if (frame.decode_error_flags != 0 || (frame.flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        clean = false;
      }
      onFrame(frame);
    }
    av_frame_unref(state.frame.get());
  }
  return clean && frames > 0;
}

// Whether a packet arrived intact, where the codec can tell: an AC-3 frame
// carries a CRC over all of it, which the decoder only checks when asked to
// (it decodes a damaged frame as best it can, partly from the frames before).
bool ArrivedIntact(const AVCodec& decoder, const AVPacket& packet) {
  if (decoder.id != AV_CODEC_ID_AC3) return true;
  return packet.size > 4 && av_crc(av_crc_get_table(AV_CRC_16_ANSI), 0, packet.data + 2,
                                   static_cast<std::size_t>(packet.size - 2)) == 0;
}

// AAC: the probe of each chunk (aac_noise_probe.h) is decoded from these.
std::span<const std::uint8_t> PacketBytes(const AVPacket& packet) {
  if (packet.data == nullptr || packet.size <= 0) return {};
  return {packet.data, static_cast<std::size_t>(packet.size)};
}

PacketHandle PacketOf(const std::vector<std::uint8_t>& bytes) {
  PacketHandle packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) return nullptr;
  std::memcpy(packet->data, bytes.data(), bytes.size());
  return packet;
}

// A packet with data of its own, shared with no other packet: each chunk's
// packets are read and freed by the worker that decodes it alone.
PacketHandle PrivateCopy(const AVPacket& packet) {
  PacketHandle copy(av_packet_clone(&packet));
  if (copy && av_packet_make_writable(copy.get()) < 0) copy.reset();
  return copy;
}

// The samples of a decoded frame, for comparing frames bit for bit.
std::vector<std::uint8_t> FrameBytes(const AVFrame& frame) {
  std::vector<std::uint8_t> bytes;
  const int planes = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame.format))
                         ? frame.ch_layout.nb_channels
                         : 1;
  const int size =
      av_samples_get_buffer_size(nullptr, frame.ch_layout.nb_channels, frame.nb_samples,
                                 static_cast<AVSampleFormat>(frame.format), 1);
  if (size <= 0 || planes <= 0) return bytes;
  const auto planeSize = static_cast<std::size_t>(size / planes);
  for (int p = 0; p < planes; ++p) {
    bytes.insert(bytes.end(), frame.extended_data[p], frame.extended_data[p] + planeSize);
  }
  return bytes;
}

}  // namespace

class ChunkedDecoder::Impl {
 public:
  Impl(const AVCodec& decoder, std::uint32_t deliveredRate, std::size_t chunkPackets)
      : decoder_(decoder),
        rate_(deliveredRate),
        chunkPackets_(std::max<std::size_t>(1, chunkPackets)) {}
  ~Impl();

  Outcome Open(const InputSource& source, int streamIndex, int threads);
  std::size_t Read(std::span<std::int16_t> interleaved);
  std::int64_t DecodeErrors() const { return errors_; }
  const std::string& ReadError() const { return readError_; }
  const std::optional<Handover>& HandedOver() const { return handover_; }
  std::int64_t PacketsRead() const { return packetsRead_; }
  int Threads() const { return threads_ ? threads_->Threads() : 0; }
  std::vector<FrameStamp> TakeStamps() { return std::exchange(stamps_, {}); }
  bool StampsWaiting() const { return !stamps_.empty(); }
  void PauseAtNewChunks() { pauseAtNewChunks_ = true; }

 private:
  std::unique_ptr<DecoderState> NewState();
  // Makes a decoder that has decoded another chunk ready for the next: the
  // warm-up then sets its state as it sets a fresh decoder's.
  static void Restart(DecoderState& state);
  // Whether the decoder of `chunk`, read, may decode another chunk: not
  // after the end of the stream, nor after damage, nor for AAC, whose noise
  // generator is proven only for a fresh decoder and which the probe has
  // spent.
  bool Reusable(const Chunk& chunk) const {
    return !aac_ && !chunk.last && !chunk.damaged && chunk.warmupClean;
  }
  // Decodes the chunk's own packets with `state`, appending to its PCM.
  void DecodeOwnPackets(Chunk& chunk, DecoderState& state);
  void DecodeChunk(Chunk& chunk);
  // AAC: the packet is of the stream's plain configuration, and every frame
  // decoded so far had the length of a plain AAC-LC frame.
  bool KeepsPlainConfiguration(const AVPacket& packet) const;
  // AAC: sets up the probe and its expected frame from a decoder that has
  // decoded nothing else; false when the stream's configuration is not one
  // the probe is made for.
  bool PrepareProbe(const AVPacket& first);
  // AAC: whether the decoder's noise generator is where a fresh decoder's
  // is (the decoder's state is spent afterwards).
  bool ProbeMatches(DecoderState& state) const;
  void Work();
  // Reads the packets of the next chunk; false at the end of the stream.
  bool ReadChunk(Chunk& chunk);
  // Packets are allocated and freed by the reader only, and their structs are
  // used again: a chunk's worth of packets is read every few milliseconds.
  PacketHandle FreshPacket();
  void Recycle(PacketHandle packet);
  void FillPipeline();
  std::size_t ChunksInFlight() const {
    return static_cast<std::size_t>(threads_->Threads()) + kQueuedChunks;
  }
  void StartWorker();
  bool NextChunk();

  const AVCodec& decoder_;
  const std::uint32_t rate_;
  const std::size_t chunkPackets_;
  std::unique_ptr<OpenDeadline> openDeadline_;  // outlives format_, whose callback it is
  std::unique_ptr<PieceReader> pieces_;         // outlives format_, which reads from it
  FormatHandle format_;
  int streamIndex_ = -1;
  // The stream's parameters as opened, for the workers' decoders (the
  // demuxer may update its own copy while they start).
  std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> parameters_{
      nullptr, [](AVCodecParameters* p) { avcodec_parameters_free(&p); }};
  AVRational timeBase_{1, 1};
  // The threads decoding: two at first, more while they pay, so only as
  // many run as the analysis can use.
  std::optional<DecodeThreadCount> threads_;
  std::deque<PacketHandle> carried_;        // the last packets read, the next chunk's warm-up
  PacketHandle firstPacket_;                // read by Open, the first of the first chunk
  std::vector<PacketHandle> sparePackets_;  // unreferenced, for the reader to fill again
  std::vector<PacketStore> spareStores_;    // of chunks read, for the reader to fill again

  // AAC only.
  bool aac_ = false;
  int aacChannels_ = 0;
  std::optional<std::array<std::uint8_t, 2>> adtsConfig_;  // when the packets carry ADTS headers
  PacketHandle probeSilence_;
  PacketHandle probeNoise_;
  std::vector<std::uint8_t> probeExpected_;
  bool demuxEnded_ = false;
  std::string readError_;
  std::int64_t errors_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;                // a chunk to decode, or stopping: the workers wait
  std::condition_variable finished_;            // a chunk decoded: the reader waits
  std::deque<std::shared_ptr<Chunk>> todo_;     // for the workers
  std::deque<std::shared_ptr<Chunk>> inOrder_;  // submitted, not yet read
  std::vector<std::vector<std::int16_t>> sparePcm_;         // buffers of chunks already read
  std::vector<std::unique_ptr<DecoderState>> spentStates_;  // decoders of chunks read, to free
  std::vector<std::unique_ptr<DecoderState>> idleStates_;   // of chunks read, to decode again
  int retiring_ = 0;                                        // threads to stop after their chunk
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // those retired too, until they are joined

  std::shared_ptr<Chunk> current_;  // being read
  std::size_t readOffset_ = 0;      // in current_->pcm
  std::int64_t deliveredFrames_ = 0;
  std::vector<FrameStamp> stamps_;  // of the chunks read, not yet taken
  std::int64_t framesStamped_ = 0;  // of the chunks read, as their stamps count them
  bool pauseAtNewChunks_ = false;
  int channelsSeen_ = 0;  // the most channels of a frame of the chunks read so far

  // Damage in an AC-3 stream can lean on decoder state that no warm-up
  // restores (state that clean frames leave alone), so from the first
  // damaged chunk on, the caller's sequential decode takes over.
  void HandOver(const Chunk& chunk);
  std::int64_t packetsRead_ = 0;  // of the stream, by the reader
  std::optional<Handover> handover_;
};

ChunkedDecoder::Impl::~Impl() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

Outcome ChunkedDecoder::Impl::Open(const InputSource& source, int streamIndex, int threads) {
  Result<OpenedDemuxer> opened = OpenDemuxer(source);
  if (!opened) return Outcome::Failure(std::move(opened.error));
  openDeadline_ = std::move(opened.value->deadline);
  pieces_ = std::move(opened.value->pieces);
  format_ = std::move(opened.value->format);
  if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format_->nb_streams) {
    return Outcome::Failure("the file has no stream " + std::to_string(streamIndex));
  }
  streamIndex_ = streamIndex;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard =
        static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  parameters_.reset(avcodec_parameters_alloc());
  if (!parameters_ ||
      avcodec_parameters_copy(parameters_.get(), format_->streams[streamIndex_]->codecpar) < 0) {
    return Outcome::Failure("out of memory for the stream's codec parameters");
  }
  timeBase_ = format_->streams[streamIndex_]->time_base;
  if (!NewState()) {
    return Outcome::Failure(std::string("FFmpeg's decoder ") + decoder_.name +
                            " does not open for the stream");
  }
  aac_ = decoder_.id == AV_CODEC_ID_AAC;
  if (aac_) {
    firstPacket_.reset(av_packet_alloc());
    while (firstPacket_ && av_read_frame(format_.get(), firstPacket_.get()) >= 0) {
      if (firstPacket_->stream_index == streamIndex_) break;
      av_packet_unref(firstPacket_.get());
    }
    if (!firstPacket_ || firstPacket_->stream_index != streamIndex_ || firstPacket_->size <= 0 ||
        !PrepareProbe(*firstPacket_)) {
      return Outcome::Failure("the stream has no first AAC packet to check for noise substitution");
    }
  }
  threads_.emplace(kFirstThreads, std::min(threads, kMaxThreads), kQueuedChunks);
  for (int i = 0; i < threads_->Threads(); ++i) StartWorker();
  return Succeeded();
}

void ChunkedDecoder::Impl::Restart(DecoderState& state) {
  avcodec_flush_buffers(state.codec.get());
  av_frame_unref(state.frame.get());
  state.converter = StereoConverter();
}

std::unique_ptr<DecoderState> ChunkedDecoder::Impl::NewState() {
  auto state = std::make_unique<DecoderState>();
  state->codec.reset(avcodec_alloc_context3(&decoder_));
  if (!state->codec || !state->frame || !state->converter.Allocated()) return nullptr;
  if (avcodec_parameters_to_context(state->codec.get(), parameters_.get()) < 0) return nullptr;
  state->codec->pkt_timebase = timeBase_;
  if (OpenDecoder(*state->codec, decoder_) < 0) return nullptr;
  return state;
}

void ChunkedDecoder::Impl::DecodeOwnPackets(Chunk& chunk, DecoderState& state) {
  chunk.ownChannels = 0;
  const auto deliver = [&](AVFrame& frame) {
    if (aac_ && frame.nb_samples != kAacFrameSamples) chunk.proven = false;
    chunk.ownChannels = std::max(chunk.ownChannels, frame.ch_layout.nb_channels);
    // Positions count the frames as the sequential decode does (a frame
    // the converter resamples is still in its delay when it is stamped).
    if (const std::optional<FrameStamp> stamp =
            StampOf(frame, timeBase_, rate_, chunk.framesAccepted)) {
      chunk.stamps.push_back(*stamp);
    }
    chunk.framesAccepted += DeliveredFramesOf(frame, rate_);
    state.converter.Accept(frame, rate_);
    state.converter.TakeAll(chunk.pcm);
  };
  const std::int64_t failuresBefore = state.converter.Failures();
  for (std::size_t i = chunk.warmup; i < chunk.packets.size(); ++i) {
    if (!DecodePacket(state, chunk.packets[i].get(), chunk.errors, deliver) ||
        !ArrivedIntact(decoder_, *chunk.packets[i])) {
      chunk.damaged = true;
    }
    if (aac_ && !KeepsPlainConfiguration(*chunk.packets[i])) chunk.proven = false;
  }
  if (chunk.last) {
    DecodePacket(state, nullptr, chunk.errors, deliver);
    state.converter.Flush();
    state.converter.TakeAll(chunk.pcm);
  }
  chunk.errors += state.converter.Failures() - failuresBefore;
}

void ChunkedDecoder::Impl::DecodeChunk(Chunk& chunk) {
  if (chunk.state) {
    Restart(*chunk.state);
  } else {
    chunk.state = NewState();
  }
  if (!chunk.state) {
    chunk.warmupClean = false;  // decoded by continuing the previous chunk instead
    return;
  }
  // Every warm-up packet must decode cleanly for the state to be the
  // sequential one.
  for (std::size_t i = 0; i < chunk.warmup && chunk.warmupClean; ++i) {
    std::int64_t ignored = 0;
    bool plainFrames = true;
    chunk.warmupClean =
        DecodePacket(*chunk.state, chunk.packets[i].get(), ignored,
                     [&](AVFrame& frame) {
                       plainFrames = plainFrames && frame.nb_samples == kAacFrameSamples;
                       chunk.warmupChannels =
                           std::max(chunk.warmupChannels, frame.ch_layout.nb_channels);
                       chunk.warmupEndsAtDeliveredRate =
                           static_cast<std::uint32_t>(frame.sample_rate) == rate_;
                     }) &&
        ArrivedIntact(decoder_, *chunk.packets[i]);
    if (aac_ && (!plainFrames || !KeepsPlainConfiguration(*chunk.packets[i]))) {
      chunk.proven = false;
    }
  }
  if (!chunk.warmupClean) return;
  DecodeOwnPackets(chunk, *chunk.state);
  // After the last chunk nothing depends on the decoder's state.
  if (aac_ && chunk.proven && !chunk.damaged && !chunk.last) {
    chunk.proven = ProbeMatches(*chunk.state);
  }
}

bool ChunkedDecoder::Impl::KeepsPlainConfiguration(const AVPacket& packet) const {
  // New codec configuration in mid-stream, or a header other than the
  // first one, may change how the stream decodes from there on.
  if (av_packet_get_side_data(&packet, AV_PKT_DATA_NEW_EXTRADATA, nullptr) != nullptr) {
    return false;
  }
  return AdtsConfig(PacketBytes(packet)) == adtsConfig_;
}

bool ChunkedDecoder::Impl::PrepareProbe(const AVPacket& first) {
  adtsConfig_ = AdtsConfig(PacketBytes(first));
  std::array<std::uint8_t, 2> config{};
  if (adtsConfig_) {
    config = *adtsConfig_;
  } else if (parameters_->extradata != nullptr && parameters_->extradata_size >= 2) {
    config = {parameters_->extradata[0], parameters_->extradata[1]};
  } else {
    return false;
  }
  aacChannels_ = PlainLowComplexityChannels(config);
  if (aacChannels_ == 0) return false;
  probeSilence_ = PacketOf(ProbeBlock(aacChannels_, false));
  probeNoise_ = PacketOf(ProbeBlock(aacChannels_, true));
  if (!probeSilence_ || !probeNoise_) return false;

  // The expected frame, from a decoder told the configuration up front.
  CodecHandle codec(avcodec_alloc_context3(&decoder_));
  if (!codec || avcodec_parameters_to_context(codec.get(), parameters_.get()) < 0) return false;
  av_freep(&codec->extradata);
  codec->extradata =
      static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (codec->extradata == nullptr) return false;
  std::memcpy(codec->extradata, config.data(), config.size());
  codec->extradata_size = static_cast<int>(config.size());
  codec->pkt_timebase = timeBase_;
  if (OpenDecoder(*codec, decoder_) < 0) return false;
  auto state = std::make_unique<DecoderState>();
  state->codec = std::move(codec);
  if (!state->frame) return false;
  std::vector<std::uint8_t> expected;
  for (const AVPacket* packet : {probeSilence_.get(), probeNoise_.get()}) {
    expected.clear();
    if (avcodec_send_packet(state->codec.get(), packet) < 0) return false;
    while (avcodec_receive_frame(state->codec.get(), state->frame.get()) >= 0) {
      expected = FrameBytes(*state->frame);
      av_frame_unref(state->frame.get());
    }
  }
  // The noise must reach the frame, or the probe could not tell anything.
  if (expected.empty() ||
      std::all_of(expected.begin(), expected.end(), [](std::uint8_t byte) { return byte == 0; })) {
    return false;
  }
  probeExpected_ = std::move(expected);
  return true;
}

bool ChunkedDecoder::Impl::ProbeMatches(DecoderState& state) const {
  std::vector<std::uint8_t> got;
  for (const AVPacket* packet : {probeSilence_.get(), probeNoise_.get()}) {
    got.clear();
    if (avcodec_send_packet(state.codec.get(), packet) < 0) return false;
    while (avcodec_receive_frame(state.codec.get(), state.frame.get()) >= 0) {
      got = FrameBytes(*state.frame);
      av_frame_unref(state.frame.get());
    }
  }
  return got == probeExpected_;
}

void ChunkedDecoder::Impl::Work() {
  for (;;) {
    std::shared_ptr<Chunk> chunk;
    std::vector<std::unique_ptr<DecoderState>> spent;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || retiring_ > 0 || !todo_.empty(); });
      if (stopping_) return;
      if (retiring_ > 0) {
        --retiring_;
        if (!todo_.empty()) work_.notify_one();  // the chunk this thread was woken for
        return;
      }
      chunk = std::move(todo_.front());
      todo_.pop_front();
      spent.swap(spentStates_);
      if (!idleStates_.empty()) {
        chunk->state = std::move(idleStates_.back());
        idleStates_.pop_back();
      }
    }
    spent.clear();
    {
      // The audio goes into a buffer the reader has finished with, whose
      // memory is already in place.
      std::lock_guard lock(mutex_);
      if (!sparePcm_.empty()) {
        chunk->pcm = std::move(sparePcm_.back());
        sparePcm_.pop_back();
        chunk->pcm.clear();
      }
    }
    if (parameters_->frame_size > 0) {
      chunk->pcm.reserve(2 * static_cast<std::size_t>(parameters_->frame_size) *
                         (chunk->packets.size() - chunk->warmup + 1));
    }
    // The packets are freed by the reader, whose memory they are: freeing
    // them here, thousands of small blocks a second from every worker into
    // the reader's heap, made the reader wait on the allocator.
    DecodeChunk(*chunk);
    {
      std::lock_guard lock(mutex_);
      chunk->done = true;
    }
    finished_.notify_one();
  }
}

bool ChunkedDecoder::Impl::ReadChunk(Chunk& chunk) {
  if (demuxEnded_) return false;
  chunk.packets.reserve(kWarmupPackets + chunkPackets_);
  for (const PacketHandle& carried : carried_) {
    chunk.packets.push_back(carried ? PrivateCopy(*carried) : nullptr);
    if (!chunk.packets.back()) {
      // Without its warm-up the chunk is decoded by carrying on from the
      // chunk before, as when the warm-up is damaged.
      chunk.packets.clear();
      chunk.warmupClean = false;
      break;
    }
  }
  chunk.warmup = chunk.packets.size();
  chunk.firstPacket = packetsRead_;
  std::size_t own = 0;
  while (own < chunkPackets_) {
    PacketHandle packet = std::move(firstPacket_);
    if (!packet) {
      packet = FreshPacket();
      if (!packet) {
        readError_ = "out of memory";
        demuxEnded_ = true;
        break;
      }
      const int code = av_read_frame(format_.get(), packet.get());
      if (code < 0) {
        if (code != AVERROR_EOF) readError_ = "reading stopped early: " + ErrorText(code);
        demuxEnded_ = true;
        break;
      }
    }
    if (packet->stream_index != streamIndex_) {
      Recycle(std::move(packet));
      continue;
    }
    if (!chunk.store.Take(*packet)) {
      readError_ = "out of memory";
      demuxEnded_ = true;
      break;
    }
    chunk.packets.push_back(std::move(packet));
    ++own;
    ++packetsRead_;
  }
  // The last packets read become the next chunk's warm-up.
  for (std::size_t i = chunk.packets.size() - std::min(own, kWarmupPackets);
       i < chunk.packets.size(); ++i) {
    carried_.push_back(PrivateCopy(*chunk.packets[i]));
    if (carried_.size() > kWarmupPackets) carried_.pop_front();
  }
  chunk.last = demuxEnded_;
  return own > 0 || chunk.last;
}

PacketHandle ChunkedDecoder::Impl::FreshPacket() {
  if (sparePackets_.empty()) return PacketHandle(av_packet_alloc());
  PacketHandle packet = std::move(sparePackets_.back());
  sparePackets_.pop_back();
  return packet;
}

void ChunkedDecoder::Impl::Recycle(PacketHandle packet) {
  if (!packet) return;
  av_packet_unref(packet.get());
  if (sparePackets_.size() < kWarmupPackets + chunkPackets_)
    sparePackets_.push_back(std::move(packet));
}

void ChunkedDecoder::Impl::FillPipeline() {
  while (!demuxEnded_ && inOrder_.size() < ChunksInFlight()) {
    auto chunk = std::make_shared<Chunk>();
    if (!spareStores_.empty()) {
      chunk->store = std::move(spareStores_.back());
      spareStores_.pop_back();
    }
    if (!ReadChunk(*chunk)) break;
    {
      std::lock_guard lock(mutex_);
      todo_.push_back(chunk);
    }
    inOrder_.push_back(std::move(chunk));
    work_.notify_one();
  }
}

void ChunkedDecoder::Impl::StartWorker() {
  workers_.emplace_back([this] { Work(); });
}

bool ChunkedDecoder::Impl::NextChunk() {
  FillPipeline();
  if (inOrder_.empty()) return false;
  std::shared_ptr<Chunk> next = inOrder_.front();
  inOrder_.pop_front();
  bool decodersBehind = false;
  {
    std::unique_lock lock(mutex_);
    // The analysis waits for audio while chunks already read wait for a
    // decoder: the reader keeps up and the decoders do not.
    decodersBehind = !next->done && !todo_.empty();
    finished_.wait(lock, [&] { return next->done; });
  }
  switch (threads_->ChunkTaken(DecodeThreadCount::Clock::now(), decodersBehind)) {
    case DecodeThreadCount::Change::kAdd:
      StartWorker();
      break;
    case DecodeThreadCount::Change::kRemove: {
      std::lock_guard lock(mutex_);
      ++retiring_;
    }
      work_.notify_all();  // a thread waiting for work retires at once
      break;
    case DecodeThreadCount::Change::kNone:
      break;
  }

  // A damaged frame can lean on decoder state that clean frames leave
  // alone, older than the warm-up reaches; so a chunk with damage of its
  // own is decoded again by continuing the decoder of the one before, as one
  // sequential decode would.
  // AAC: a chunk not proven may have moved the noise generator, and the
  // decoder of the chunk before has been spent on its probe.
  // A fresh decoder after the warm-up holds what the sequential one holds
  // only when the warm-up set the state of every channel used so far and
  // left the converter without a resampler's history.
  const bool startsAsSequential =
      next->warmup == 0 || (next->warmupClean && next->warmupChannels >= channelsSeen_ &&
                            next->warmupEndsAtDeliveredRate);
  if ((next->damaged && decoder_.id == AV_CODEC_ID_AC3) ||
      (aac_ && (next->damaged || !startsAsSequential || !next->proven))) {
    current_.reset();
    HandOver(*next);
    return false;
  }
  if (!startsAsSequential || next->damaged) {
    // Its own decoder could not be trusted to start where the previous chunk
    // ended: carry on with the previous chunk's decoder, exactly as one
    // sequential decode would.
    next->pcm.clear();
    next->stamps.clear();
    next->framesAccepted = 0;
    next->errors = 0;
    next->damaged = false;
    next->state = current_ && current_->state ? std::move(current_->state) : NewState();
    if (next->state) DecodeOwnPackets(*next, *next->state);
  }
  for (PacketHandle& packet : next->packets) Recycle(std::move(packet));
  next->packets.clear();
  errors_ += next->errors;
  channelsSeen_ = std::max(channelsSeen_, next->ownChannels);
  if (current_) {
    std::lock_guard lock(mutex_);
    if (sparePcm_.size() < ChunksInFlight()) {
      sparePcm_.push_back(std::move(current_->pcm));
    }
    current_->store.Clear();
    spareStores_.push_back(std::move(current_->store));
    // A decoder is opened again for the next chunk; one that may not be is
    // freed by a worker, which is work of its own.
    if (current_->state && Reusable(*current_) && idleStates_.size() < ChunksInFlight()) {
      idleStates_.push_back(std::move(current_->state));
    } else if (current_->state) {
      spentStates_.push_back(std::move(current_->state));
    }
  }
  for (FrameStamp stamp : next->stamps) {
    stamp.position += framesStamped_;
    stamps_.push_back(stamp);
  }
  framesStamped_ += next->framesAccepted;
  next->stamps.clear();
  current_ = std::move(next);
  readOffset_ = 0;
  FillPipeline();
  return true;
}

void ChunkedDecoder::Impl::HandOver(const Chunk& chunk) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    todo_.clear();
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  inOrder_.clear();
  handover_ = Handover{chunk.firstPacket, deliveredFrames_};
}

std::size_t ChunkedDecoder::Impl::Read(std::span<std::int16_t> interleaved) {
  const std::size_t wanted = interleaved.size() / 2;
  std::size_t written = 0;
  while (written < wanted && !handover_) {
    if (!current_ || readOffset_ >= current_->pcm.size()) {
      if (!NextChunk()) break;
      // The caller takes the new chunk's stamps before its audio, so that a
      // hole in it is filled in its place.
      if (pauseAtNewChunks_ && !stamps_.empty()) break;
      continue;
    }
    const std::size_t frames = std::min(wanted - written, (current_->pcm.size() - readOffset_) / 2);
    std::memcpy(interleaved.data() + 2 * written, current_->pcm.data() + readOffset_,
                frames * 2 * sizeof(std::int16_t));
    written += frames;
    readOffset_ += 2 * frames;
    deliveredFrames_ += static_cast<std::int64_t>(frames);
  }
  return written;
}

bool ChunkedDecoder::DecodesExactlyInChunks(const AVCodec& decoder, int inputRate,
                                            std::uint32_t deliveredRate) {
  if (inputRate <= 0 || static_cast<std::uint32_t>(inputRate) != deliveredRate) return false;
  return std::strcmp(decoder.name, "mp2float") == 0 || std::strcmp(decoder.name, "ac3") == 0 ||
         std::strcmp(decoder.name, "aac") == 0;
}

Result<std::unique_ptr<ChunkedDecoder>> ChunkedDecoder::Open(
    const InputSource& source, int streamIndex, const AVCodec& decoder, std::uint32_t deliveredRate,
    int threads, std::size_t chunkPackets) {
  using Opened = Result<std::unique_ptr<ChunkedDecoder>>;
  if (threads < 2) {
    return Opened::Failure("decoding in chunks needs 2 threads or more, not " +
                           std::to_string(threads));
  }
  auto impl = std::make_unique<Impl>(decoder, deliveredRate, chunkPackets);
  if (Outcome opened = impl->Open(source, streamIndex, threads); !opened) {
    return Opened::Failure(std::move(opened.error));
  }
  return Opened::Success(std::unique_ptr<ChunkedDecoder>(new ChunkedDecoder(std::move(impl))));
}

ChunkedDecoder::ChunkedDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChunkedDecoder::~ChunkedDecoder() = default;

std::size_t ChunkedDecoder::Read(std::span<std::int16_t> interleaved) {
  return impl_->Read(interleaved);
}
std::int64_t ChunkedDecoder::DecodeErrors() const {
  return impl_->DecodeErrors();
}
const std::string& ChunkedDecoder::ReadError() const {
  return impl_->ReadError();
}
std::optional<ChunkedDecoder::Handover> ChunkedDecoder::HandedOver() const {
  return impl_->HandedOver();
}
std::int64_t ChunkedDecoder::PacketsRead() const {
  return impl_->PacketsRead();
}
int ChunkedDecoder::Threads() const {
  return impl_->Threads();
}
std::vector<FrameStamp> ChunkedDecoder::TakeStamps() {
  return impl_->TakeStamps();
}
bool ChunkedDecoder::StampsWaiting() const {
  return impl_->StampsWaiting();
}
void ChunkedDecoder::PauseAtNewChunks() {
  impl_->PauseAtNewChunks();
}

}  // namespace tessaly::cut
