// The toolbar's side of the editor's automation against a stand-in editor on
// a private session bus (the test runs under dbus-run-session).

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/dbus_page_editor.h"
#include "tests/automation/fake_editor_process.h"

namespace quillcart {
namespace {

namespace fs = std::filesystem;

class DbusPageEditorTest : public ::testing::Test {
 protected:
  DbusPageEditorTest() { fs::create_directories(folder_); }
  ~DbusPageEditorTest() override { fs::remove_all(folder_); }

  fs::path folder_ = fs::temp_directory_path() / ("quillcart-bus-" + std::to_string(getpid()));
  testing::FakeEditorProcess server_{(folder_ / "calls.log").string()};
  DbusPageEditor editor_;
};

TEST_F(DbusPageEditorTest, TheSixOperationsReachTheEditorWithTheirTexts) {
  // The page's folder is named in Cyrillic and the page with an e acute: the
  // URL is the file system's own bytes on both sides, never narrowed to
  // Windows-1252; the HTML is Windows-1252 here and UTF-8 on the bus.
  const std::string page_url = "file:///\xd0\x9a\xd0\xb0\xd1\x82/caf\xc3\xa9.html";
  ASSERT_TRUE(server_.Start(page_url, /*unsaved=*/true));
  std::string error;
  std::string url;
  ASSERT_TRUE(editor_.CurrentPageUrl(url, error)) << error;
  EXPECT_EQ(url, page_url);
  EXPECT_TRUE(editor_.PageHasUnsavedChanges(url));
  EXPECT_FALSE(editor_.PageHasUnsavedChanges("file:///other.html"));  // an error reads as false
  EXPECT_TRUE(editor_.NewEditorPage(error)) << error;
  EXPECT_TRUE(editor_.InsertIntoPage("<b>Caf\xe9</b>", error)) << error;
  std::string copy = (folder_ / "convert.tmp").string();
  EXPECT_TRUE(editor_.CopyPageToFile(url, copy, error)) << error;
  EXPECT_TRUE(editor_.OpenInEditor(copy, error)) << error;
  EXPECT_EQ(server_.Calls(), (std::vector<std::string>{
                                 "url", "query " + page_url + " []", "query file:///other.html []",
                                 "new [][][]", "insert <b>Caf\xc3\xa9</b>", "copy " + page_url + " " + copy,
                                 "open " + copy}));
  std::ifstream saved(copy, std::ios::binary);
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str(), "<html>saved \xc3\xa9</html>\r\n");
}

TEST_F(DbusPageEditorTest, AnEditorErrorBecomesASentence) {
  ASSERT_TRUE(server_.Start("file:///shop.html"));
  std::string error;
  EXPECT_FALSE(editor_.CopyPageToFile("file:///gone.html", (folder_ / "x").string(), error));
  EXPECT_NE(error.find("could not carry out vtiGetDocToFile: no such page: file:///gone.html"), std::string::npos)
      << error;
}

TEST_F(DbusPageEditorTest, NoEditorOnTheBusIsSaidPlainly) {
  std::string error;
  std::string url = "untouched";
  EXPECT_FALSE(editor_.CurrentPageUrl(url, error));
  EXPECT_EQ(url, "untouched");
  EXPECT_EQ(error, "The page editor cannot be reached: is quillcart-editor running?");
  EXPECT_FALSE(editor_.InsertIntoPage("<b>x</b>", error));
  EXPECT_FALSE(editor_.PageHasUnsavedChanges("file:///shop.html"));
}

}  // namespace
}  // namespace quillcart
