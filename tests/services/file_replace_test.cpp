// Where a replaced file's bytes land: a regular file is replaced whole and
// keeps its mode and owner, a symbolic link is written through to its target
// and stays, a FIFO or a device is written in place and stays what it is;
// what cannot be written leaves everything as it was.

#include "services/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "<p>the page as it was</p>";
constexpr const char* kNew = "<form method=\"POST\"><input type=\"submit\" name=\"additem\" value=\"Buy\"></form>";
constexpr uid_t kOtherUser = 65534;  // nobody

enum class Place {
  kRegular640,    // a page of mode 640
  kOthersPage,    // a page that belongs to another user and group
  kLink,          // a link to a page of mode 644 beside it
  kDanglingLink,  // a link to a page not yet there
  kFifo,          // a FIFO with a reader waiting
  kDevice,        // a null device
};

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileReplaceTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.folder() + "/out/" + name; }

  void FreshFolder() {
    fs::remove_all(folder_.folder() + "/out");
    fs::create_directories(folder_.folder() + "/out");
  }

  // Names in the folder after a write (temporary files among them).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.folder() + "/out"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempStore folder_;
};

TEST_F(FileReplaceTest, EachKindOfTargetIsWrittenAsItShouldBe) {
  const struct {
    const char* name;
    Place place;
    mode_t mode = 0;  // of a page that is replaced
  } cases[] = {
      {"a page of mode 640", Place::kRegular640, 0640},
      {"a page of another user", Place::kOthersPage, 0640},
      // A change of owner clears the set-id bits: they must come back.
      {"a set-group page of another user", Place::kOthersPage, 02750},
      {"through a link", Place::kLink},
      {"through a link to a new page", Place::kDanglingLink},
      {"into a FIFO", Place::kFifo},
      {"into a null device", Place::kDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder();
    const std::string path = Path("target.html");
    const std::string page = Path("page.html");
    int reader = -1;
    switch (c.place) {
      case Place::kRegular640:
        std::ofstream(path, std::ios::binary) << kOld;
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        break;
      case Place::kOthersPage:
        std::ofstream(path, std::ios::binary) << kOld;
        // Only a process that may give files away can keep their owner.
        if (::chown(path.c_str(), kOtherUser, kOtherUser) != 0) continue;
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        break;
      case Place::kLink:
        std::ofstream(page, std::ios::binary) << kOld;
        ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
        fs::create_symlink("page.html", path);
        break;
      case Place::kDanglingLink:
        fs::create_symlink("page.html", path);
        break;
      case Place::kFifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // Opened first and without waiting, so the writer's open finds a reader.
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        break;
      case Place::kDevice:
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          // Without the right to make one, the system's own: the writer may
          // not replace it then either.
          if (::access("/dev", W_OK) == 0) continue;
          fs::create_symlink("/dev/null", path);
        }
        break;
    }
    EXPECT_EQ(ReplaceFileBytes(path, kNew), 0);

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
        EXPECT_EQ(ModeOf(path) & 07777, c.mode);
        EXPECT_EQ(Slurp(path), kNew);
        EXPECT_EQ(Names(), std::vector<std::string>{"target.html"}) << "no temporary file stays";
        break;
      }
      case Place::kLink:
      case Place::kDanglingLink:
        EXPECT_TRUE(fs::is_symlink(path)) << "the link stays";
        {
          std::error_code ec;
          EXPECT_EQ(fs::read_symlink(path, ec), "page.html");
        }
        EXPECT_EQ(Slurp(page), kNew) << "written through to its target";
        if (c.place == Place::kLink) {
          EXPECT_EQ(ModeOf(page) & 07777, 0644u);
        }
        EXPECT_EQ(Names().size(), 2u) << "no temporary file stays";
        break;
      case Place::kFifo: {
        EXPECT_TRUE(S_ISFIFO(ModeOf(path))) << "the FIFO stays";
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(reader);
        EXPECT_EQ(got, kNew) << "its reader gets the bytes";
        break;
      }
      case Place::kDevice: {
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device stays a device";
        break;
      }
    }
  }
}

TEST_F(FileReplaceTest, ANewFileTakesTheUmask) {
  FreshFolder();
  const mode_t previous = ::umask(027);
  const int error = ReplaceFileBytes(Path("new.html"), kNew);
  ::umask(previous);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ModeOf(Path("new.html")) & 07777, 0640u);
  EXPECT_EQ(Slurp(Path("new.html")), kNew);
}

// What cannot be written is refused with its reason, and everything stays
// as it was: the folder, the links, no temporary file beside them.
TEST_F(FileReplaceTest, WhatCannotBeWrittenIsLeftAsItWas) {
  const struct {
    const char* name;
    const char* target;  // in the folder, which holds the links below and a folder "folder.html"
    int error;
  } cases[] = {
      {"a folder", "folder.html", EISDIR},
      {"links that end nowhere", "loop.html", ELOOP},
      {"a missing folder", "no/such/page.html", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder();
    fs::create_directories(Path("folder.html"));
    fs::create_symlink("round.html", Path("loop.html"));
    fs::create_symlink("loop.html", Path("round.html"));
    const std::vector<std::string> before = Names();
    EXPECT_EQ(ReplaceFileBytes(Path(c.target), kNew), c.error);
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(fs::is_directory(Path("folder.html")));
    EXPECT_TRUE(fs::is_symlink(Path("loop.html")));
    EXPECT_TRUE(fs::is_symlink(Path("round.html")));
  }
}

TEST_F(FileReplaceTest, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
  FreshFolder();
  const std::string path = Path("shop.htm");
  std::ofstream(path, std::ios::binary) << kOld;
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  {
    testing::FileSizeLimit limit(4096);
    EXPECT_EQ(ReplaceFileBytes(path, std::string(8000, 'x')), EFBIG);
  }
  EXPECT_EQ(Slurp(path), kOld);
  EXPECT_EQ(ModeOf(path) & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"shop.htm"}) << "no temporary file stays";
}

}  // namespace
}  // namespace quillcart
