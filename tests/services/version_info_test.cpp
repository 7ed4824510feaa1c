/*
 * Checks reading the version record out of a program file and turning it into the about text. The
 * running test binary, found through ProgramPath, must give the values the build defines, and
 * BuiltVersionInfo must agree. Files without a record, empty files, folders, missing paths,
 * /dev/null and an empty path all give three empty texts. AboutText writes CRLF-ended lines, drops
 * a line whose value is empty, and gives a single error line when the version is missing.
 */
#include "services/version_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "quillcart_version.h"
#include "services/shell.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

TEST(ReadVersionInfo, FindsTheRecordBuiltIntoAFile) {
  // This test program carries the record through the core it links.
  VersionInfo info = ReadVersionInfo(ProgramPath());
  EXPECT_EQ(info.file_version, QUILLCART_FILE_VERSION);
  EXPECT_EQ(info.comments, QUILLCART_RELEASE_DATE);
  EXPECT_EQ(info.legal_copyright, QUILLCART_COPYRIGHT);
  EXPECT_EQ(BuiltVersionInfo().file_version, QUILLCART_FILE_VERSION);
}

TEST(ReadVersionInfo, FilesWithoutARecordGiveEmptyTexts) {
  testing::TempStore folder;
  std::string plain = folder.folder() + "/plain.bin";
  // The key text and a value appear here without a whole record around them. The length 16 (12
  // bytes for the key with its NUL plus 4 for the value with its NUL) is needed because the string
  // constructor would otherwise stop at the first NUL.
  std::ofstream(plain, std::ios::binary) << std::string("FileVersion\0" "9.9\0", 16) << "no record here";
  std::string empty = folder.folder() + "/empty.bin";
  // Flushing a freshly opened stream leaves a zero-length file.
  std::ofstream(empty, std::ios::binary).flush();
  for (const std::string& path : {plain, empty, folder.folder(), folder.folder() + "/missing.so",
                                  std::string("/dev/null"), std::string()}) {
    VersionInfo info = ReadVersionInfo(path);
    EXPECT_EQ(info.file_version, "") << path;
    EXPECT_EQ(info.comments, "") << path;
    EXPECT_EQ(info.legal_copyright, "") << path;
  }
}

struct AboutCase {
  const char* name;
  VersionInfo info;
  const char* text;
};

class AboutTextTest : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutTextTest, BuildsTheMemoLines) { EXPECT_EQ(AboutText(GetParam().info), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Records, AboutTextTest,
    ::testing::Values(
        AboutCase{"Complete", {"5.0.4.1", "Jun 21, 2001", "(c) Maker"},
                  "Version: 5.0.4.1\r\nRelease Date:  Jun 21, 2001\r\nCopyright: (c) Maker\r\n"},
        AboutCase{"NoReleaseDate", {"5.0.4.1", "", "(c) Maker"}, "Version: 5.0.4.1\r\nCopyright: (c) Maker\r\n"},
        AboutCase{"NoCopyright", {"5.0.4.1", "Jun 21, 2001", ""}, "Version: 5.0.4.1\r\nRelease Date:  Jun 21, 2001\r\n"},
        AboutCase{"NoVersion", {"", "Jun 21, 2001", "(c) Maker"}, "Error:  Unable to read version information."}),
    [](const ::testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
