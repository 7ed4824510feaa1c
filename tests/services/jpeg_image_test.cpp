/*
 * Tests DecodeJpeg and LoadJpegFile, which turn JPEG bytes or a file into an RgbImage with three
 * bytes per pixel. Test pictures are made in memory with libjpeg, and broken ones are derived from
 * them by truncating, overwriting bytes or rewriting the size in the frame header. Each broken
 * case, as well as a missing file, must give an empty image. A false size must also not make the
 * decoder allocate for it, which is measured through the process's peak resident size.
 */
#include "services/jpeg_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include <jpeglib.h>

#include "quillcart_test_paths.h"

namespace quillcart {
namespace {

// A small picture, encoded here so the test does not depend on data files.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, bool grey, bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output with malloc as it grows and sets buffer and size when
  // compression finishes, which is why the bytes are copied and then released with std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // Every sample is 200, and quality 95 keeps decoded values close to it, which
  // DecodesColourAndGrey checks within a tolerance of 3.
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * info.input_components, 200);
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

TEST(JpegImage, DecodesColourAndGrey) {
  RgbImage colour = DecodeJpeg(EncodeJpeg(17, 9, false));
  ASSERT_EQ(colour.width, 17);
  ASSERT_EQ(colour.height, 9);
  ASSERT_EQ(colour.pixels.size(), 17u * 9u * 3u);
  EXPECT_NEAR(colour.pixels[0], 200, 3);
  RgbImage grey = DecodeJpeg(EncodeJpeg(4, 4, true));
  // A grey picture still comes back with three bytes per pixel.
  EXPECT_EQ(grey.pixels.size(), 4u * 4u * 3u);
}

// A small picture whose frame header claims width x height.
std::vector<std::uint8_t> ClaimingSize(int width, int height, bool progressive = false) {
  auto bytes = EncodeJpeg(8, 8, false, progressive);
  // Finds the first baseline (FFC0) or progressive (FFC2) frame marker. After the marker come a
  // two-byte length and a one-byte precision, so the big-endian height sits at i+5 and i+6 and the
  // width at i+7 and i+8; the bound i+8 < size keeps those writes in range.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<std::uint8_t>(height);
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return bytes;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes and is a peak, so the difference between two readings shows
  // only how far the peak grew.
  return usage.ru_maxrss;
}

struct BrokenCase {
  const char* name;
  // The captureless lambdas in the cases below convert to this plain function pointer.
  std::vector<std::uint8_t> (*make)();
};

class BrokenJpeg : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenJpeg, GivesAnEmptyImage) { EXPECT_TRUE(DecodeJpeg(GetParam().make()).empty()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenJpeg,
    ::testing::Values(
        BrokenCase{"Empty", [] { return std::vector<std::uint8_t>{}; }},
        BrokenCase{"NotAJpeg", [] { return std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}; }},
        BrokenCase{"Truncated",
                   [] {
                     auto bytes = EncodeJpeg(64, 64, false);
                     bytes.resize(bytes.size() / 2);
                     return bytes;
                   }},
        BrokenCase{"HeaderOnly",
                   [] {
                     auto bytes = EncodeJpeg(8, 8, false);
                     bytes.resize(20);
                     return bytes;
                   }},
        BrokenCase{"ClaimsHugeSize", [] { return ClaimingSize(16000, 16000); }},
        BrokenCase{"GarbledScan",
                   [] {
                     auto bytes = EncodeJpeg(32, 32, false);
                     // Overwrites everything from the middle with 0xFF up to, but not including,
                     // the last two bytes, which libjpeg writes as the end-of-image marker.
                     for (std::size_t i = bytes.size() / 2; i < bytes.size() - 2; ++i) bytes[i] = 0xFF;
                     return bytes;
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A few hundred bytes claiming 16000 x 16000 fail at their first missing
// row, before the picture's 768 MB are ever taken; so does a progressive one.
TEST(JpegImage, AFalseSizeTakesNoMemoryForIt) {
  for (bool progressive : {false, true}) {
    const auto bytes = ClaimingSize(16000, 16000, progressive);
    const long before = PeakKilobytes();
    EXPECT_TRUE(DecodeJpeg(bytes).empty()) << progressive;
    // 64 MB is far below the claimed picture's size, so staying under it shows that no buffer for
    // the full size was made.
    EXPECT_LT(PeakKilobytes() - before, 64L * 1024) << progressive;
  }
}

TEST(JpegImage, MissingFileGivesAnEmptyImage) {
  EXPECT_TRUE(LoadJpegFile("/nonexistent/picture.jpg").empty());
}

}  // namespace
}  // namespace quillcart

namespace quillcart {
namespace {

// The help panels' pictures are decoded by this code, not by Qt.
TEST(JpegImage, DecodesTheShippedPictures) {
  for (const char* name : {"help_panel.jpg", "button_panel.jpg"}) {
    RgbImage image = LoadJpegFile(std::string(QUILLCART_SOURCE_DIR) + "/data/pictures/" + name);
    EXPECT_FALSE(image.empty()) << name;
    // Each shipped picture must decode to exactly three bytes per pixel of its stated size.
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height * 3) << name;
  }
}

}  // namespace
}  // namespace quillcart
