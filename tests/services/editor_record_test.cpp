/*
 * Tests the component record the editor writes and how the installer reads it back.
 * WithComponentRecord is checked as a pure text edit, case by case. RecordEditorProgram is then
 * run against a temporary records folder, and setup::FindFrontPage and setup::ComponentFolder must
 * find the editor through what it wrote. EditorRecordsFolder is checked against the two
 * environment variables it reads, which the test restores afterwards.
 */
#include "services/editor_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/setup_steps.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

// Record text before and after WithComponentRecord adds the code {C} with the editor's path.
struct RecordCase {
  const char* name;
  std::string before;
  std::string after;
};

class WithComponentRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(WithComponentRecordTest, RecordsTheCodeAndKeepsTheRest) {
  EXPECT_EQ(WithComponentRecord(GetParam().before, "{C}", "/opt/e/quillcart-editor"), GetParam().after);
}

// The code's line goes into a [Components] section matched in any letter case, after its last
// entry and before a blank line or the next section. A section is appended when none exists, and
// an existing line for the code is replaced even with other case and blanks around it. CRLF
// endings are kept, and an identical line leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Records, WithComponentRecordTest,
    ::testing::Values(
        RecordCase{"NoFile", "", "[Components]\n{C}=/opt/e/quillcart-editor\n"},
        RecordCase{"OtherSectionsOnly", "[Other]\nx=1\n", "[Other]\nx=1\n[Components]\n{C}=/opt/e/quillcart-editor\n"},
        RecordCase{"AddedAfterTheOtherCodesBeforeTheNextSection",
                   "[components]\n{A}=/a/prog\n\n[Other]\nx=1\n",
                   "[components]\n{A}=/a/prog\n{C}=/opt/e/quillcart-editor\n\n[Other]\nx=1\n"},
        RecordCase{"ItsOwnLineReplacedWhateverTheLetterCase",
                   "; kept\n[Components]\n {c} = /old/quillcart-editor\n{B}=/b\n",
                   "; kept\n[Components]\n{C}=/opt/e/quillcart-editor\n{B}=/b\n"},
        RecordCase{"CrLfFileStaysCrLf", "[Components]\r\n{A}=/a\r\n",
                   "[Components]\r\n{A}=/a\r\n{C}=/opt/e/quillcart-editor\r\n"},
        RecordCase{"AlreadyRecorded", "[Components]\n{C}=/opt/e/quillcart-editor\n",
                   "[Components]\n{C}=/opt/e/quillcart-editor\n"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The installer finds the editor that recorded itself, and with it the
// component folder the editor loads its packages from.
TEST(RecordEditorProgramTest, TheInstallerFindsTheRecordedEditor) {
  testing::TempStore temp;
  setup::SetupFolders folders;
  // Two folder levels that do not exist yet, so recording has to make them.
  folders.records_folder = temp.folder() + "/records/deeper";
  const std::string program = temp.folder() + "/editor/bin/quillcart-editor";
  // The editor records the program it runs from: the file is there.
  std::filesystem::create_directories(temp.folder() + "/editor/bin");
  std::ofstream(program) << "the editor";
  ASSERT_TRUE(RecordEditorProgram(folders.records_folder, program));

  std::string root, version;
  ASSERT_TRUE(setup::FindFrontPage(folders, root, version));
  EXPECT_EQ(root, temp.folder() + "/editor/bin");
  EXPECT_EQ(version, "FrontPage 2002");
  EXPECT_EQ(setup::ComponentFolder(folders), temp.folder() + "/editor/bin/components");

  // A second start with the record in place leaves the file alone.
  const std::string file = folders.records_folder + "/" + kEditorRecordFile;
  struct stat first {}, second {};
  ASSERT_EQ(::stat(file.c_str(), &first), 0);
  ASSERT_TRUE(RecordEditorProgram(folders.records_folder, program));
  ASSERT_EQ(::stat(file.c_str(), &second), 0);
  // An unchanged inode shows that the second call did not put a new file in place of the first.
  EXPECT_EQ(first.st_ino, second.st_ino);
}

TEST(RecordEditorProgramTest, AFolderThatCannotBeMadeFails) {
  testing::TempStore temp;
  // A plain file where a folder is needed makes the records folder impossible to create.
  const std::string blocker = temp.folder() + "/file";
  std::ofstream(blocker) << "x";
  EXPECT_FALSE(RecordEditorProgram(blocker + "/records", "/opt/e/quillcart-editor"));
}

TEST(EditorRecordsFolderTest, FromTheEnvironment) {
  struct Case {
    const char* records;
    const char* data_home;
    std::string expected;
  };
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // The records variable wins. Otherwise XDG_DATA_HOME is used only when it is absolute, and a
  // relative or missing one falls back to HOME/.local/share.
  const Case cases[] = {
      {"/r", "/d", "/r"},
      {nullptr, "/d", "/d/quillcart-editor"},
      {nullptr, "relative", home + "/.local/share/quillcart-editor"},
      {nullptr, nullptr, home + "/.local/share/quillcart-editor"},
  };
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  const char* records = std::getenv("QUILLCART_EDITOR_RECORDS");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Copies are kept because later setenv calls may overwrite the strings getenv returned. The
  // original pointers then only tell whether each variable was set, so unset ones are unset again.
  const std::string saved_records = records ? records : "", saved_data = data_home ? data_home : "";
  for (const Case& c : cases) {
    set("QUILLCART_EDITOR_RECORDS", c.records);
    set("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(EditorRecordsFolder(), c.expected);
  }
  set("QUILLCART_EDITOR_RECORDS", records ? saved_records.c_str() : nullptr);
  set("XDG_DATA_HOME", data_home ? saved_data.c_str() : nullptr);
}

}  // namespace
}  // namespace quillcart
