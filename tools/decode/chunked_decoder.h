// SPDX-License-Identifier: MIT
// Decodes one audio stream in chunks on several threads, delivering exactly
// the PCM one sequential decode with the same decoder delivers.
//
// The stream's packets are read in order (demuxing is cheap) and cut into
// chunks of consecutive packets. Each chunk is decoded by a fresh decoder,
// which first decodes the chunk's preceding packet and throws its audio
// away: for the decoders this is used with, the state after one cleanly
// decoded frame depends on that frame alone (mp2float: the synthesis history
// lies within one frame; AC-3 with consistent noise generation: the block
// overlap lies within one frame and the dither is seeded per frame; AAC-LC:
// the block overlap lies within one frame, and the noise generator of noise
// substitution is proven untouched after each chunk). When that warm-up
// packet does not decode cleanly (damage), has fewer channels than frames
// before it had (a decoder keeps a left-out channel's state from the last
// frame that had it) or comes at another rate than the one delivered (the
// converter then carries a resampler's history), the chunk is decoded
// instead by continuing the previous chunk's decoder, as one sequential
// decode would;
// for AC-3 and AAC, damage or an unproven chunk ends the chunks: they hand
// over to the caller's one sequential decode, which skips the audio already
// delivered. Decoding starts on two threads; one more is added when the
// reader waits for chunks while chunks already read wait for a thread (the
// decoders, not the demuxer, hold the analysis up), up to the threads asked
// for and kMaxThreads, and taken away again when the chunks did not come
// faster with it (decode_thread_count.h). So threads that would only wait
// are not kept, whatever the processor and the load. One chunk a thread and
// two more are in flight, so memory stays flat in the length of the
// recording and in the threads asked for. A decoder whose chunk was read
// decodes another (MP2, AC-3): opening a decoder for every chunk cost more
// than the warm-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/decode/input_source.h"
#include "tools/decode/presentation_timeline.h"
#include "tools/result/result.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tessaly::cut {

class ChunkedDecoder {
 public:
  // True when `decoder` decoding to `deliveredRate` from a stream of
  // `inputRate` (no resampling, which would carry state across chunks) gives
  // the same PCM in chunks as in one piece: MP2 and AC-3 always, AAC for
  // plain AAC-LC as long as no noise is substituted, which every chunk
  // proves before the next is used (Open refuses other AAC configurations).
  static bool DecodesExactlyInChunks(const AVCodec& decoder, int inputRate,
                                     std::uint32_t deliveredRate);

  // Packets per chunk: about five seconds of MP2 or six of AC-3, long
  // enough that the packets decoded twice cost little (1 %), short enough
  // that the chunks in flight hold little audio (1.2 MB of AC-3's PCM each).
  static constexpr std::size_t kChunkPackets = 192;
  // Threads used at most, whatever is asked: the chunks are taken in order by
  // one reader and one analysis, which six to eight threads already outpace
  // (a 3 h AC-3 recording took 5.2 s on one thread, 1.3 s on six, 1.35 s on
  // eight and 1.6 s on 64). A chunk in flight per thread and two more, so at
  // most 10: about 12 MB of PCM (AC-3's long frames).
  static constexpr int kMaxThreads = 8;

  // Opens `source` afresh (the file of a local source) and decodes stream `streamIndex` with
  // `decoder` on up to `threads` threads (at least 2, at most kMaxThreads used), in chunks of
  // `chunkPackets` packets; or why not
  // (the file cannot be opened again, no such stream, the decoder refuses it).
  static Result<std::unique_ptr<ChunkedDecoder>> Open(const InputSource& source, int streamIndex,
                                                      const AVCodec& decoder,
                                                      std::uint32_t deliveredRate, int threads,
                                                      std::size_t chunkPackets = kChunkPackets);

  ~ChunkedDecoder();
  ChunkedDecoder(const ChunkedDecoder&) = delete;
  ChunkedDecoder& operator=(const ChunkedDecoder&) = delete;

  // Where the chunks stopped for a sequential decode to go on: at the
  // stream's packet `packet` (counted from 0 over the stream's own packets),
  // after `frames` stereo frames were delivered.
  struct Handover {
    std::int64_t packet = 0;
    std::int64_t frames = 0;
  };

  // As AudioDecoder::Read; 0 at the end of the stream, at a handover, or
  // (see PauseAtNewChunks) where stamps wait to be taken.
  std::size_t Read(std::span<std::int16_t> interleaved);
  std::int64_t DecodeErrors() const;
  const std::string& ReadError() const;
  // Set once Read has stopped at damage, or at an AAC chunk that could not
  // be proven exact: the rest is for a sequential decode.
  std::optional<Handover> HandedOver() const;
  // Packets of the stream read so far, those of the chunks in flight
  // included: how far reading is ahead of what Read delivered.
  std::int64_t PacketsRead() const;
  // The threads decoding now: two at first, more while the decoders hold
  // the reader up and each added one pays, never more than asked.
  int Threads() const;
  // The timestamps of the frames delivered by Read so far and not yet taken,
  // positions counted over the whole stream; a chunk's stamps come with its
  // first frame read.
  std::vector<FrameStamp> TakeStamps();
  // From now on Read returns early (0, with StampsWaiting) where a chunk
  // begins, so that its stamps are taken before any of its audio.
  void PauseAtNewChunks();
  bool StampsWaiting() const;

  class Impl;

 private:
  explicit ChunkedDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessaly::cut
