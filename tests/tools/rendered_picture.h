// SPDX-License-Identifier: MIT
// An SVG as a viewer sees it: rendered by a real renderer (rsvg-convert) to
// PNG and read back as RGB pixels (with the ffmpeg program).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace tessaly::test {

bool Installed(const char* program);

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

void PrintTo(const Rgb& colour, std::ostream* out);

// "#rrggbb".
Rgb FromHex(const char* hex);

class RenderedPicture {
 public:
  // Renders `svg` at its own size, `width` x `height`, using files in
  // `directory`.
  RenderedPicture(const std::string& svg, const std::filesystem::path& directory, int width,
                  int height);

  // Rendered, and of the expected size.
  bool Ok() const;
  // The pixel nearest to (x, y).
  Rgb At(double x, double y) const;

 private:
  int width_;
  int height_;
  bool rendered_ = false;
  std::string pixels_;
};

}  // namespace tessaly::test
