// Every command writes its file through the safe replace (the kinds of
// target themselves are tested with it): a page is replaced whole and keeps
// its mode and owner, a symbolic link is written through and stays.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/endpoints.h"
#include "services/store.h"
#include "tests/cli/cli_fixture.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;
using testing::Slurp;

// A page with a button of the other editor's markup, so that `convert` has
// something to rewrite.
constexpr const char* kPage =
    "<body><form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">"
    "<input type=\"hidden\" name=\"merchant\" value=\"1234\">"
    "<input type=\"submit\" name=\"additem\" value=\"Buy\"></form></body>";

enum class Place {
  kRegular640,    // a page of mode 640
  kOthersPage,    // a page of mode 640 that belongs to another user
  kLink,          // a link to a page of mode 644 beside it
};

struct OutputCase {
  const char* name;
  Place place;
  std::vector<std::string> args;  // "PATH" stands for the place
};

constexpr uid_t kOtherUser = 65534;  // nobody

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

class CliOutputTest : public CliTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
  }
  std::string Path(const std::string& name) const { return store_.folder() + "/" + name; }

  // Files of the folder left by a write (temporary files among them).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(store_.folder() + "/out"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(CliOutputTest, EachCommandWritesThroughTheSafeReplace) {
  const std::vector<std::string> button = {"button", "purchase", "--sku", "A1", "--description", "Mug", "--price",
                                           "3", "--out", "PATH"};
  for (const OutputCase& c : std::vector<OutputCase>{
           {"page converted in place, mode 640", Place::kRegular640, {"convert", "PATH", "--to", "dw"}},
           {"page of another user converted in place", Place::kOthersPage, {"convert", "PATH", "--to", "dw"}},
           {"button through a link", Place::kLink, button},
           {"page converted in place through a link", Place::kLink, {"convert", "PATH", "--to", "dw"}},
           {"checkout page through a link", Place::kLink, {"checkout", "create", "--editor", "dw", "--out", "PATH"}},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Path("out"));
    std::filesystem::create_directories(Path("out"));
    const std::string path = Path("out/target.html");
    const std::string page = Path("out/page.html");
    switch (c.place) {
      case Place::kRegular640:
        std::ofstream(path, std::ios::binary) << kPage;
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        break;
      case Place::kOthersPage:
        std::ofstream(path, std::ios::binary) << kPage;
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        // Only a process that may give files away can keep their owner.
        if (::chown(path.c_str(), kOtherUser, kOtherUser) != 0) continue;
        break;
      case Place::kLink:
        std::ofstream(page, std::ios::binary) << kPage;
        ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
        std::filesystem::create_symlink("page.html", path);
        break;
    }
    std::vector<std::string> args = c.args;
    for (std::string& arg : args)
      if (arg == "PATH") arg = path;
    CliRun run = Quillcart(args);
    EXPECT_EQ(run.code, 0) << run.err;

    switch (c.place) {
      case Place::kRegular640:
      case Place::kOthersPage: {
        EXPECT_TRUE(S_ISREG(ModeOf(path)));
        if (c.place == Place::kOthersPage) {
          struct stat status {};
          ASSERT_EQ(::stat(path.c_str(), &status), 0);
          EXPECT_EQ(status.st_uid, kOtherUser);
          EXPECT_EQ(status.st_gid, kOtherUser);
        }
        EXPECT_EQ(ModeOf(path) & 07777, 0640u);
        const std::string written = Slurp(path);
        EXPECT_NE(written, kPage);
        EXPECT_NE(written.find("<form"), std::string::npos);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{"target.html"}) << "no temporary file stays";
        break;
      }
      case Place::kLink:
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays";
        {
          std::error_code ec;
          EXPECT_EQ(std::filesystem::read_symlink(path, ec), "page.html");
        }
        EXPECT_NE(Slurp(page), kPage);
        EXPECT_NE(Slurp(page).find("<form"), std::string::npos) << "written through to its target";
        EXPECT_EQ(ModeOf(page) & 07777, 0644u);
        EXPECT_EQ(Leftovers().size(), 2u) << "no temporary file stays";
        break;
    }
  }
}

TEST_F(CliOutputTest, NewFileTakesTheUmaskAndAFolderIsRefused) {
  const mode_t previous = ::umask(027);
  CliRun run = Quillcart({"button", "purchase", "--sku", "A1", "--description", "Mug", "--price", "3", "--out",
                          Path("new.html")});
  ::umask(previous);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ModeOf(Path("new.html")) & 07777, 0640u);

  std::filesystem::create_directories(Path("folder.html"));
  CliRun refused = Quillcart({"button", "purchase", "--sku", "A1", "--description", "Mug", "--price", "3", "--out",
                              Path("folder.html")});
  EXPECT_EQ(refused.code, testing::kStoreFailed);
  EXPECT_NE(refused.err.find("cannot write"), std::string::npos) << refused.err;
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.html")));
}

}  // namespace
}  // namespace quillcart
