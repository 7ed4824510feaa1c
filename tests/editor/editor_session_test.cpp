#include "editor/editor_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_store.h"

namespace quillcart::editor {
namespace {

// A session with a folder of its own for the pages.
class EditorSessionTest : public ::testing::Test {
 protected:
  // Write records a failure without stopping the test and still returns the path.
  std::string File(const std::string& name) const { return folder_.folder() + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) {
    EXPECT_TRUE(WriteFileBytes(File(name), content).ok);
    return File(name);
  }
  // Records a failure naming the path and returns an empty string when the file cannot be read.
  static std::string Read(const std::string& path) {
    std::string content;
    EXPECT_TRUE(ReadFileBytes(path, content)) << path;
    return content;
  }

  // Declared before session_, so the session is destroyed first and the folder after it.
  testing::TempStore folder_;
  EditorSession session_;
};

// With no page the top URL is empty; each NewPage is appended and becomes the top, so the second
// lands at index 1 with an unsaved: URL unlike the first's.
TEST_F(EditorSessionTest, NewPagesAreUnsavedAndGoToTheTop) {
  EXPECT_EQ(session_.TopPageUrl(), "");
  session_.NewPage();
  session_.NewPage();
  ASSERT_EQ(session_.PageCount(), 2u);
  EXPECT_EQ(session_.TopIndex(), 1);
  EXPECT_EQ(session_.TopPageUrl().rfind("unsaved:", 0), 0u);
  EXPECT_NE(session_.PageAt(0).url, session_.PageAt(1).url) << "each new page has its own URL";
}

// The NewPage takes the top, so SetTop(0) brings the file back, and SetCursor(8) puts the
// insertion point after "<body>\r\n" (six bytes plus two). "<p>" lands after the form, so each
// insert moves the cursor past what it inserted; the other page is untouched.
TEST_F(EditorSessionTest, InsertGoesToTheCursorOfTheTopPageOnly) {
  std::string path = Write("shop.htm", "<body>\r\n</body>\r\n");
  ASSERT_TRUE(session_.Open(path).ok);
  session_.NewPage();
  session_.SetTop(0);
  session_.BufferAt(0).SetCursor(8);
  ASSERT_TRUE(session_.InsertHtml("<!--webbot bot=\"zovpur\" -->\r\n<form></form>").ok);
  ASSERT_TRUE(session_.InsertHtml("<p>").ok);
  EXPECT_EQ(session_.BufferAt(0).Text(), "<body>\r\n<!--webbot bot=\"zovpur\" -->\r\n<form></form><p></body>\r\n")
      << "the bytes go in as given, CR LF included";
  EXPECT_EQ(session_.BufferAt(1).Text(), "");
  EXPECT_TRUE(session_.BufferAt(0).Modified());
}

// With no page open there is no top page for the insert, so it fails with a message.
TEST_F(EditorSessionTest, InsertWithoutAPageFails) {
  EditorStatus status = session_.InsertHtml("<p>");
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.error.empty());
}

TEST_F(EditorSessionTest, OpeningByPathOrUrlFindsTheSamePage) {
  std::string path = Write("a.htm", "A");
  ASSERT_TRUE(session_.Open(path).ok);
  EXPECT_EQ(session_.TopPageUrl(), "file://" + path);
  session_.NewPage();
  ASSERT_TRUE(session_.Open("file://" + path).ok);
  ASSERT_TRUE(session_.Open(folder_.folder() + "/./a.htm").ok);
  EXPECT_EQ(session_.PageCount(), 2u) << "an open page is brought up, not opened twice";
  EXPECT_EQ(session_.TopIndex(), 0);
  std::string unsaved = session_.PageAt(1).url;
  ASSERT_TRUE(session_.Open(unsaved).ok);
  EXPECT_EQ(session_.TopIndex(), 1);
}

// Records what the session tells the window.
class RecordingObserver final : public SessionObserver {
 public:
  void PageAdded(std::size_t) override {}
  void PageClosed(std::size_t) override {}
  void PageRenamed(std::size_t) override {}
  void TopChanged(std::size_t) override {}
  // The only callback that records anything: the index of a page that was opened again while it
  // held changes.
  void OpenedWithChanges(std::size_t index) override { kept.push_back(index); }
  std::vector<std::size_t> kept;
};

// A file rewritten behind the editor (a second checkout download) shows when
// it is opened again; unsaved changes are never dropped without a question.
TEST_F(EditorSessionTest, OpeningAnOpenPageAgainReadsItUnlessItHasChanges) {
  RecordingObserver observer;
  session_.SetObserver(&observer);
  std::string path = Write("checkout.html", "first download");
  ASSERT_TRUE(session_.Open(path).ok);
  session_.NewPage();
  Write("checkout.html", "second download");
  // The page is unmodified, so opening its path again rereads the file and brings it up; the
  // buffer shows the new bytes, stays unmodified, and is what CopySavedToFile copies.
  ASSERT_TRUE(session_.Open(path).ok);
  EXPECT_EQ(session_.PageCount(), 2u);
  EXPECT_EQ(session_.TopIndex(), 0);
  EXPECT_EQ(session_.BufferAt(0).Text(), "second download");
  EXPECT_FALSE(session_.BufferAt(0).Modified());
  std::string copy = File("copy.html");
  ASSERT_TRUE(session_.CopySavedToFile(path, copy).ok);
  EXPECT_EQ(Read(copy), "second download") << "a later save writes what is shown";

  // The file still holds the bytes the buffer shows, so opening again keeps the cursor at 6 and
  // tells the observer nothing.
  session_.BufferAt(0).SetCursor(6);
  ASSERT_TRUE(session_.Open(path).ok);
  EXPECT_EQ(session_.BufferAt(0).Cursor(), 6u) << "the same bytes again keep the insertion point";
  EXPECT_TRUE(observer.kept.empty());

  // At cursor 6 the insert gives "second" + "<b>" + " download"; opening the newer file now keeps
  // those changes and reports index 0, and only Reload(0) takes the file's bytes and clears the
  // modified flag.
  ASSERT_TRUE(session_.InsertHtml("<b>").ok);
  Write("checkout.html", "third download");
  ASSERT_TRUE(session_.Open(path).ok);
  EXPECT_EQ(session_.BufferAt(0).Text(), "second<b> download") << "changes stay until the merchant says";
  EXPECT_EQ(observer.kept, std::vector<std::size_t>{0});
  ASSERT_TRUE(session_.Reload(0).ok);
  EXPECT_EQ(session_.BufferAt(0).Text(), "third download");
  EXPECT_FALSE(session_.BufferAt(0).Modified());

  // Reload fails both for a page with no file and for a file that has been removed, and the buffer
  // keeps what it showed.
  EXPECT_FALSE(session_.Reload(1).ok) << "a page never saved has no file to read";
  std::filesystem::remove(path);
  EXPECT_FALSE(session_.Reload(0).ok);
  EXPECT_EQ(session_.BufferAt(0).Text(), "third download");
  // The session keeps the observer's address, so it is cleared before the observer goes out of
  // scope.
  session_.SetObserver(nullptr);
}

// Paths are the file system's own bytes: a folder named in Cyrillic holds
// pages like any other.
TEST_F(EditorSessionTest, PathsOutsideWindows1252AreKeptAsTheFileSystemNamesThem) {
  // The folder name is multi-byte UTF-8 and the page content is a single byte above 0x7F; the path
  // and the bytes must both survive Open, copy and Save unchanged.
  const std::string folder = folder_.folder() + "/\xd0\x9a\xd0\xb0\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xb3";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = folder + "/p.htm";
  ASSERT_TRUE(WriteFileBytes(path, "Caf\xe9").ok);
  EditorStatus opened = session_.Open("file://" + path);
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(session_.TopPageUrl(), "file://" + path);
  EXPECT_EQ(session_.BufferAt(0).Text(), "Caf\xe9");
  const std::string copy = folder + "/\xd0\xba\xd0\xbe\xd0\xbf\xd0\xb8\xd1\x8f.htm";
  ASSERT_TRUE(session_.CopySavedToFile(session_.TopPageUrl(), copy).ok);
  EXPECT_EQ(Read(copy), "Caf\xe9");
  // A freshly opened page has its cursor at 0, so "!" goes in front, and Save(0) writes back to
  // the page's own path.
  ASSERT_TRUE(session_.InsertHtml("!").ok);
  ASSERT_TRUE(session_.Save(0).ok);
  EXPECT_EQ(Read(path), "!Caf\xe9");
}

// A missing file, a folder, and an unsaved: URL that matches no page each fail with a message, and
// none of them adds a page.
TEST_F(EditorSessionTest, OpeningWhatCannotBeReadFails) {
  for (const std::string& what : {File("missing.htm"), folder_.folder(), std::string("unsaved:///nope.htm")}) {
    EditorStatus status = session_.Open(what);
    EXPECT_FALSE(status.ok) << what;
    EXPECT_FALSE(status.error.empty()) << what;
  }
  EXPECT_EQ(session_.PageCount(), 0u);
}

// QueryUnsaved accepts either a URL or a plain path; the flag follows the insert and the save, the
// insert at cursor 0 makes the file "BA", and a page not open fails.
TEST_F(EditorSessionTest, UnsavedChangesFollowEditsAndSaves) {
  std::string path = Write("a.htm", "A");
  ASSERT_TRUE(session_.Open(path).ok);
  bool unsaved = true;
  ASSERT_TRUE(session_.QueryUnsaved("file://" + path, unsaved).ok);
  EXPECT_FALSE(unsaved);
  ASSERT_TRUE(session_.InsertHtml("B").ok);
  ASSERT_TRUE(session_.QueryUnsaved(path, unsaved).ok);
  EXPECT_TRUE(unsaved);
  ASSERT_TRUE(session_.Save(0).ok);
  ASSERT_TRUE(session_.QueryUnsaved(path, unsaved).ok);
  EXPECT_FALSE(unsaved);
  EXPECT_EQ(Read(path), "BA");
  EXPECT_FALSE(session_.QueryUnsaved("file:///elsewhere.htm", unsaved).ok);
}

// After an insert, CopySavedToFile still copies the file's bytes, not the buffer's.
TEST_F(EditorSessionTest, CopyingGivesTheSavedContentNotTheEdits) {
  std::string path = Write("a.htm", "saved\r\n");
  ASSERT_TRUE(session_.Open(path).ok);
  ASSERT_TRUE(session_.InsertHtml("not yet saved").ok);
  std::string copy = File("copy.htm");
  ASSERT_TRUE(session_.CopySavedToFile(session_.TopPageUrl(), copy).ok);
  EXPECT_EQ(Read(copy), "saved\r\n");
}

// An unknown URL, a page with no file, a target in a missing folder and a target that is a folder
// each fail with a message.
TEST_F(EditorSessionTest, CopyingRefusesUnknownNeverSavedAndUnwritable) {
  std::string path = Write("a.htm", "A");
  ASSERT_TRUE(session_.Open(path).ok);
  session_.NewPage();
  struct Case {
    const char* name;
    std::string url;
    std::string target;
  } cases[] = {
      {"unknown page", "file:///nowhere.htm", File("x.htm")},
      {"never saved", session_.PageAt(1).url, File("y.htm")},
      {"missing folder", "file://" + path, File("no/such/folder/z.htm")},
      {"a folder", "file://" + path, folder_.folder()},
  };
  for (const Case& c : cases) {
    EditorStatus status = session_.CopySavedToFile(c.url, c.target);
    EXPECT_FALSE(status.ok) << c.name;
    EXPECT_FALSE(status.error.empty()) << c.name;
  }
}

// A page with no file cannot be saved in place; Save with a path writes it, gives it that file's
// URL and clears the modified flag.
TEST_F(EditorSessionTest, SaveAsGivesANeverSavedPageItsFileUrl) {
  session_.NewPage();
  ASSERT_TRUE(session_.InsertHtml("<p>hi</p>").ok);
  EXPECT_FALSE(session_.Save(0).ok) << "no file yet";
  EXPECT_TRUE(session_.BufferAt(0).Modified());
  std::string path = File("new.htm");
  ASSERT_TRUE(session_.Save(0, path).ok);
  EXPECT_EQ(session_.TopPageUrl(), "file://" + path);
  EXPECT_EQ(Read(path), "<p>hi</p>");
  EXPECT_FALSE(session_.BufferAt(0).Modified());
}

// A save to a missing folder keeps both the modified flag and the page's old URL.
TEST_F(EditorSessionTest, AFailedSaveKeepsThePageModified) {
  std::string path = Write("a.htm", "A");
  ASSERT_TRUE(session_.Open(path).ok);
  ASSERT_TRUE(session_.InsertHtml("B").ok);
  EXPECT_FALSE(session_.Save(0, File("no/folder/a.htm")).ok);
  EXPECT_TRUE(session_.BufferAt(0).Modified());
  EXPECT_EQ(session_.TopPageUrl(), "file://" + path);
}

// Under the FileSizeLimit scope the save of 8029 bytes must fail with an error naming shop.htm;
// the file keeps its old bytes, the page stays modified, and no name starting with "shop.htm." is
// left in the folder.
TEST_F(EditorSessionTest, ASaveThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  const std::string path = Write("shop.htm", "<p>the page as last saved</p>");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(session_.Open(path).ok);
  ASSERT_TRUE(session_.InsertHtml(std::string(8000, 'x')).ok);
  {
    testing::FileSizeLimit limit(4096);
    EditorStatus status = session_.Save(0);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find("shop.htm"), std::string::npos) << status.error;
  }
  EXPECT_EQ(Read(path), "<p>the page as last saved</p>");
  EXPECT_TRUE(session_.BufferAt(0).Modified());
  for (const auto& entry : std::filesystem::directory_iterator(folder_.folder()))
    EXPECT_EQ(entry.path().filename().string().find("shop.htm."), std::string::npos) << "left behind: " << entry.path();

  ASSERT_TRUE(session_.Save(0).ok);
  // 8000 bytes of x in front of the 29-byte original, since the insert went at cursor 0.
  EXPECT_EQ(Read(path).size(), 8000u + 29u);
  struct stat saved {};
  ASSERT_EQ(::stat(path.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 07777, 0640u) << "the file keeps its mode";
}

// A save goes through the safe replace: a link is written through and stays,
// a page of another user stays theirs, links that end nowhere are refused.
TEST_F(EditorSessionTest, SavingKeepsLinksAndOwnersAsTheyAre) {
  enum class Place { kLink, kDanglingLink, kOthersPage, kLinkLoop };
  const struct {
    const char* name;
    Place place;
    bool saved;
  } cases[] = {
      {"a link to the page", Place::kLink, true},
      {"a link to a page not yet there", Place::kDanglingLink, true},
      {"a page of another user", Place::kOthersPage, true},
      {"links that end nowhere", Place::kLinkLoop, false},
  };
  constexpr uid_t kOtherUser = 65534;  // nobody
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, named by its enum value, so the links of one case cannot meet
    // another's.
    const std::string folder = File(std::string("case") + std::to_string(static_cast<int>(c.place)));
    std::filesystem::create_directories(folder);
    const std::string shown = folder + "/shop.htm";  // the name the page is saved under
    const std::string file = folder + "/page.htm";   // the file behind a link
    // kLink makes shop.htm a relative link to an existing page.htm, kDanglingLink a link to a
    // page.htm not yet there, kOthersPage a file handed to kOtherUser, and kLinkLoop two links
    // naming each other. When chown is refused, continue skips the whole case, not just the
    // switch.
    switch (c.place) {
      case Place::kLink:
        ASSERT_TRUE(WriteFileBytes(file, "old").ok);
        std::filesystem::create_symlink("page.htm", shown);
        break;
      case Place::kDanglingLink:
        std::filesystem::create_symlink("page.htm", shown);
        break;
      case Place::kOthersPage:
        ASSERT_TRUE(WriteFileBytes(shown, "old").ok);
        // Only a process that may give files away can keep their owner.
        if (::chown(shown.c_str(), kOtherUser, kOtherUser) != 0) continue;
        break;
      case Place::kLinkLoop:
        std::filesystem::create_symlink("page.htm", shown);
        std::filesystem::create_symlink("shop.htm", file);
        break;
    }
    EditorSession session;
    session.NewPage();
    ASSERT_TRUE(session.InsertHtml("<p>new</p>").ok);
    // A new page is saved under the shown name; success must match c.saved, and the modified flag
    // is its opposite.
    const EditorStatus status = session.Save(0, shown);
    EXPECT_EQ(status.ok, c.saved) << status.error;
    EXPECT_EQ(session.BufferAt(0).Modified(), !c.saved);
    if (!c.saved) {
      EXPECT_NE(status.error.find("shop.htm"), std::string::npos) << status.error;
    }
    // Links stay links and their target receives the bytes, the other user's page keeps its owner
    // and group, and the loop leaves both links in place.
    switch (c.place) {
      case Place::kLink:
      case Place::kDanglingLink:
        EXPECT_TRUE(std::filesystem::is_symlink(shown)) << "the link stays";
        EXPECT_EQ(Read(file), "<p>new</p>") << "written through to its file";
        break;
      case Place::kOthersPage: {
        struct stat owned {};
        ASSERT_EQ(::stat(shown.c_str(), &owned), 0);
        EXPECT_EQ(owned.st_uid, kOtherUser);
        EXPECT_EQ(owned.st_gid, kOtherUser);
        EXPECT_EQ(Read(shown), "<p>new</p>");
        break;
      }
      case Place::kLinkLoop:
        EXPECT_TRUE(std::filesystem::is_symlink(shown)) << "the link is not replaced by a file";
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        break;
    }
    // The others' case holds only shop.htm, and every other case holds shop.htm and page.htm; no
    // name may contain ".htm.".
    std::size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      ++names;
      EXPECT_EQ(entry.path().filename().string().find(".htm."), std::string::npos) << "left behind: " << entry.path();
    }
    EXPECT_EQ(names, c.place == Place::kOthersPage ? 1u : 2u);
  }
}

// Closing index 1 of three brings up the page that moves into index 1, the former last; closing
// index 1 again, now the last, brings up index 0; closing the only page leaves the top at -1 with
// an empty URL.
TEST_F(EditorSessionTest, ClosingBringsUpTheNeighbour) {
  session_.NewPage();
  session_.NewPage();
  session_.NewPage();
  std::string first = session_.PageAt(0).url;
  std::string last = session_.PageAt(2).url;
  session_.SetTop(1);
  session_.Close(1);
  EXPECT_EQ(session_.TopPageUrl(), last);
  session_.Close(1);
  EXPECT_EQ(session_.TopPageUrl(), first);
  session_.Close(0);
  EXPECT_EQ(session_.TopIndex(), -1);
  EXPECT_EQ(session_.TopPageUrl(), "");
}

}  // namespace
}  // namespace quillcart::editor

namespace quillcart::editor {
namespace {

// Home is replaced by "~" only at a path component boundary; a trailing slash on home is ignored,
// "/" as home shortens nothing, an empty path gives an empty result, and a page at the root gives
// "/".
TEST(TitleFolderTest, NamesTheFolderWithHomeShortened) {
  struct Case {
    const char* name;
    const char* path;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"never saved", "", "/home/ann", ""},
      {"under home", "/home/ann/.local/share/quillcart/demo/shop.html", "/home/ann", "~/.local/share/quillcart/demo"},
      {"home itself", "/home/ann/shop.html", "/home/ann", "~"},
      {"home with a slash", "/home/ann/site/shop.html", "/home/ann/", "~/site"},
      {"a longer name is not home", "/home/anna/shop.html", "/home/ann", "/home/anna"},
      {"outside home", "/tmp/site/shop.html", "/home/ann", "/tmp/site"},
      {"root as home shortens nothing", "/tmp/shop.html", "/", "/tmp"},
      {"no home", "/srv/shop.html", "", "/srv"},
      {"at the root", "/shop.html", "/home/ann", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleFolder(c.path, c.home), c.shown) << c.name;
}

}  // namespace
}  // namespace quillcart::editor
