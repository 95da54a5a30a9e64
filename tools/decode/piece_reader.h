// SPDX-License-Identifier: MIT
// A recording's bytes for FFmpeg's demuxers through a reader of our own:
// several pieces (a VDR recording's 00001.ts, 00002.ts, ...) read back to
// back as one stream, and a recording still being written followed as it
// grows.
//
// Following, the reader waits at the end of the last piece, as `tail -f`
// does, for more bytes (or, with VDR's numbering, for the next piece to
// appear) and ends the stream once nothing has been added for the idle
// time. A followed stream cannot seek; pieces read as they are can, over
// their sizes at opening.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/result/result.h"

extern "C" {
#include <libavformat/avio.h>
}

namespace tessaly::cut {

struct PieceFollowing {
  bool follow = false;
  std::chrono::milliseconds idle{30000};  // ends the stream when nothing was added for this long
  std::chrono::milliseconds poll{100};    // how often the size is looked at meanwhile
  bool vdrNumbering = false;              // a next piece may appear (00002.ts after 00001.ts)
};

class PieceReader {
 public:
  // Opens every piece (at least one); or why not.
  static Result<std::unique_ptr<PieceReader>> Open(const std::vector<std::string>& pieces,
                                                   const PieceFollowing& following);
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The context to set as the demuxer's pb (with AVFMT_FLAG_CUSTOM_IO);
  // owned by the reader, which must outlive the demuxer.
  AVIOContext* Context() const { return context_; }

 private:
  struct Piece {
    std::string path;
    int descriptor = -1;
    std::int64_t bytes = 0;  // at opening, or as far as it has been read while following
  };

  PieceReader(std::vector<Piece> pieces, const PieceFollowing& following);
  static int ReadThunk(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t SeekThunk(void* opaque, std::int64_t offset, int whence);
  int Read(std::uint8_t* buffer, int size);
  std::int64_t Seek(std::int64_t offset, int whence);
  // Following: waits until the current piece grows or the next appears;
  // false once nothing was added for the idle time.
  bool WaitForMore();
  bool OpenNextPiece();

  std::vector<Piece> pieces_;
  PieceFollowing following_;
  std::size_t current_ = 0;
  std::int64_t offsetInPiece_ = 0;
  AVIOContext* context_ = nullptr;
};

}  // namespace tessaly::cut
