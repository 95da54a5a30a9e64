// SPDX-License-Identifier: MIT
#include "tools/decode/piece_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tools/decode/vdr_recording.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace tessaly::cut {
namespace {

constexpr int kBufferBytes = 1 << 16;

std::int64_t SizeOf(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

}  // namespace

Result<std::unique_ptr<PieceReader>> PieceReader::Open(const std::vector<std::string>& pieces,
                                                       const PieceFollowing& following) {
  using Opening = Result<std::unique_ptr<PieceReader>>;
  if (pieces.empty()) return Opening::Failure("a recording of no pieces");
  std::vector<Piece> opened;
  for (const std::string& path : pieces) {
    Piece piece{path, ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC), 0};
    if (piece.descriptor < 0) {
      const std::string reason = std::strerror(errno);
      for (const Piece& done : opened) ::close(done.descriptor);
      return Opening::Failure("cannot open " + path + ": " + reason);
    }
    piece.bytes = SizeOf(piece.descriptor);
    opened.push_back(std::move(piece));
  }
  std::unique_ptr<PieceReader> reader(new PieceReader(std::move(opened), following));
  if (reader->context_ == nullptr) return Opening::Failure("out of memory");
  return Opening::Success(std::move(reader));
}

PieceReader::PieceReader(std::vector<Piece> pieces, const PieceFollowing& following)
    : pieces_(std::move(pieces)), following_(following) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return;
  context_ = avio_alloc_context(buffer, kBufferBytes, 0, this, &PieceReader::ReadThunk, nullptr,
                                following_.follow ? nullptr : &PieceReader::SeekThunk);
  if (context_ == nullptr) {
    av_free(buffer);
    return;
  }
  context_->seekable = following_.follow ? 0 : AVIO_SEEKABLE_NORMAL;
}

PieceReader::~PieceReader() {
  if (context_ != nullptr) {
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  for (const Piece& piece : pieces_) ::close(piece.descriptor);
}

int PieceReader::ReadThunk(void* opaque, std::uint8_t* buffer, int size) {
  return static_cast<PieceReader*>(opaque)->Read(buffer, size);
}

std::int64_t PieceReader::SeekThunk(void* opaque, std::int64_t offset, int whence) {
  return static_cast<PieceReader*>(opaque)->Seek(offset, whence);
}

int PieceReader::Read(std::uint8_t* buffer, int size) {
  for (;;) {
    Piece& piece = pieces_[current_];
    // Read as they were at opening, pieces end where they ended then: the
    // result is that of the recording as it was.
    const std::int64_t left =
        following_.follow ? size : std::min<std::int64_t>(size, piece.bytes - offsetInPiece_);
    if (left > 0) {
      const ssize_t got = ::pread(piece.descriptor, buffer, static_cast<std::size_t>(left),
                                  static_cast<off_t>(offsetInPiece_));
      if (got < 0) {
        if (errno == EINTR) continue;
        return AVERROR(errno);
      }
      if (got > 0) {
        offsetInPiece_ += got;
        if (following_.follow) piece.bytes = std::max(piece.bytes, offsetInPiece_);
        return static_cast<int>(got);
      }
    }
    if (current_ + 1 < pieces_.size()) {
      ++current_;
      offsetInPiece_ = 0;
      continue;
    }
    if (!following_.follow || !WaitForMore()) return AVERROR_EOF;
  }
}

bool PieceReader::WaitForMore() {
  auto lastGrowth = std::chrono::steady_clock::now();
  for (;;) {
    if (SizeOf(pieces_[current_].descriptor) > offsetInPiece_) return true;
    if (following_.vdrNumbering && OpenNextPiece()) return true;
    if (std::chrono::steady_clock::now() - lastGrowth >= following_.idle) return false;
    std::this_thread::sleep_for(following_.poll);
  }
}

bool PieceReader::OpenNextPiece() {
  const std::filesystem::path next = NextVdrPiece(pieces_.back().path);
  const int descriptor = ::open(next.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // What the writer put into the piece before starting the next is all
  // there is of it.
  if (SizeOf(pieces_[current_].descriptor) > offsetInPiece_) {
    ::close(descriptor);
    return true;
  }
  pieces_.push_back({next.string(), descriptor, 0});
  return true;
}

std::int64_t PieceReader::Seek(std::int64_t offset, int whence) {
  std::int64_t total = 0;
  std::int64_t position = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (i < current_) position += pieces_[i].bytes;
    total += pieces_[i].bytes;
  }
  position += offsetInPiece_;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return total;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += position;
      break;
    case SEEK_END:
      offset += total;
      break;
    default:
      return -1;
  }
  if (offset < 0 || offset > total) return -1;
  current_ = 0;
  std::int64_t rest = offset;
  while (current_ + 1 < pieces_.size() && rest >= pieces_[current_].bytes) {
    rest -= pieces_[current_].bytes;
    ++current_;
  }
  offsetInPiece_ = rest;
  return offset;
}

}  // namespace tessaly::cut
