#pragma once

// JPEG pictures of the dialogs' help panels, decoded with libjpeg.

#include <cstdint>
#include <string>
#include <vector>

namespace quillcart {

// 8-bit RGB pixels, row after row, three bytes a pixel, no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  bool empty() const { return width == 0 || height == 0; }
};

// Decodes a JPEG held in memory. Corrupt, truncated or non-JPEG bytes give
// the empty image; a decoding fault never ends the process. Grey and CMYK
// pictures come back as RGB.
RgbImage DecodeJpeg(const std::uint8_t* data, std::size_t size);
RgbImage DecodeJpeg(const std::vector<std::uint8_t>& bytes);

// Reads and decodes a JPEG file; a missing or unreadable file gives the empty
// image.
RgbImage LoadJpegFile(const std::string& path);

}  // namespace quillcart
