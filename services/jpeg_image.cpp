#include "services/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace quillcart {
namespace {

// libjpeg's own error handler ends the process; ours jumps back to the
// decoder instead.
struct JumpingErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
  std::longjmp(manager->back, 1);
}

// Level -1 is a warning about corrupt data (a truncated file among them):
// such a picture counts as broken rather than half grey.
void JumpOnWarning(j_common_ptr info, int level) {
  if (level < 0) JumpBack(info);
}

void IgnoreMessage(j_common_ptr) {}

constexpr long kWorkingMemoryLimit = 256L * 1024 * 1024;

// Kept free of C++ objects with destructors: longjmp skips them.
bool DecodeInto(const std::uint8_t* data, std::size_t size, RgbImage* out) {
  jpeg_decompress_struct info;
  JumpingErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.output_message = IgnoreMessage;
  errors.base.emit_message = JumpOnWarning;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg has no backing store here, so this bounds what a progressive
  // picture's coefficient buffers may take; beyond it the picture is broken.
  info.mem->max_memory_to_use = kWorkingMemoryLimit;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
      info.output_width > 16384 || info.output_height > 16384) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Rows are added as they decode: a few bytes may claim 16384 x 16384, and
  // a truncated picture fails at its first missing row instead of after
  // zeroing hundreds of megabytes.
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  while (info.output_scanline < info.output_height) {
    const std::size_t at = out->pixels.size();
    out->pixels.resize(at + stride);
    JSAMPROW row = out->pixels.data() + at;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

RgbImage DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  RgbImage image;
  if (data == nullptr || size == 0) return image;
  if (!DecodeInto(data, size, &image)) return RgbImage{};
  return image;
}

RgbImage DecodeJpeg(const std::vector<std::uint8_t>& bytes) { return DecodeJpeg(bytes.data(), bytes.size()); }

RgbImage LoadJpegFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return RgbImage{};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeJpeg(bytes);
}

}  // namespace quillcart
