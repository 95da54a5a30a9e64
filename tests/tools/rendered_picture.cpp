// SPDX-License-Identifier: MIT
#include "tests/tools/rendered_picture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/tools/media_files.h"

namespace tessaly::test {

bool Installed(const char* program) {
  return ::access(program, X_OK) == 0;
}

void PrintTo(const Rgb& colour, std::ostream* out) {
  *out << "rgb(" << colour.r << ',' << colour.g << ',' << colour.b << ')';
}

Rgb FromHex(const char* hex) {
  const long value = std::strtol(hex + 1, nullptr, 16);
  return {static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff)};
}

RenderedPicture::RenderedPicture(const std::string& svg, const std::filesystem::path& directory,
                                 int width, int height)
    : width_(width), height_(height) {
  const auto svgPath = directory / "rendered.svg";
  const auto pngPath = directory / "rendered.png";
  const auto rawPath = directory / "rendered.rgb";
  std::ofstream(svgPath, std::ios::binary) << svg;
  rendered_ =
      RunProgram({"/usr/bin/rsvg-convert", "-f", "png", "-o", pngPath.string(), svgPath.string()})
              .exitCode == 0 &&
      Transcode(pngPath, {"-f", "rawvideo", "-pix_fmt", "rgb24"}, rawPath);
  std::ifstream raw(rawPath, std::ios::binary);
  pixels_.assign(std::istreambuf_iterator<char>(raw), {});
}

bool RenderedPicture::Ok() const {
  return rendered_ && pixels_.size() == static_cast<std::size_t>(3 * width_ * height_);
}

Rgb RenderedPicture::At(double x, double y) const {
  const auto column = static_cast<std::size_t>(std::lround(x));
  const auto row = static_cast<std::size_t>(std::lround(y));
  const std::size_t at = 3 * (row * static_cast<std::size_t>(width_) + column);
  if (at + 2 >= pixels_.size()) {
    return {-1, -1, -1};
  }
  return {static_cast<unsigned char>(pixels_[at]), static_cast<unsigned char>(pixels_[at + 1]),
          static_cast<unsigned char>(pixels_[at + 2])};
}

}  // namespace tessaly::test
