/*
 * Reads, writes and locates the toolbar's files with plain POSIX calls and reports errno statuses.
 * Reads and writes retry on EINTR. A write goes to a ".part" file that is renamed over the target
 * only when every step succeeded. Folder lookups accept only absolute variables. The private
 * temporary folder is checked after mkdir, so a link or another user's folder already at that name
 * is refused.
 */
#include "menu/page_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillcart {
namespace {

// An unset or relative variable both give an empty string, so callers treat the two alike as
// absent.
std::string EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  // Relative folders are ignored, as the desktop's base-directory rules say.
  if (!value || value[0] != '/') return {};
  return value;
}

}  // namespace

int ReadTextFile(const std::string& path, std::string& text, std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string read_text;
  char chunk[65536];
  int status = 0;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      status = errno;
      break;
    }
    if (got == 0) break;
    read_text.append(chunk, static_cast<std::size_t>(got));
    // The test follows the append, so a file of exactly `limit` bytes is refused: with a limit of
    // 4, a 4-byte file reaches size 4 >= 4 and gives EFBIG.
    if (limit && read_text.size() >= limit) {
      status = EFBIG;
      break;
    }
  }
  close(fd);
  if (status == 0) text.swap(read_text);
  return status;
}

int WriteTextFile(const std::string& path, const std::string& text) {
  std::string partial = path + ".part";
  int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int status = 0;
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t put = write(fd, text.data() + written, text.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      status = errno;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  // A close error counts as a failure unless an earlier write error is already kept.
  if (close(fd) != 0 && status == 0) status = errno;
  if (status == 0 && rename(partial.c_str(), path.c_str()) != 0) status = errno;
  // The rename did not happen on any failure, so the target keeps its old content and only the
  // partial file goes.
  if (status != 0) unlink(partial.c_str());
  return status;
}

bool CreateFoldersOf(const std::string& path) {
  // The search starts at index 1 so the leading "/" never becomes a folder to make; for
  // "/a/b/c.html" it tries "/a" then "/a/b".
  for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (folder.empty() || folder.back() == '/') continue;  // a doubled separator
    struct stat info{};
    if (stat(folder.c_str(), &info) == 0) continue;
    // EEXIST is accepted because the folder may appear between the stat and the mkdir.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return true;
  }
  return false;
}

bool PrivateTempFolder(std::string& folder) {
  std::string base = EnvironmentFolder("XDG_RUNTIME_DIR");
  std::string candidate;
  if (!base.empty()) {
    candidate = base + "/quillcart";
  } else {
    base = EnvironmentFolder("TMPDIR");
    if (base.empty()) base = "/tmp";
    candidate = base + "/quillcart-" + std::to_string(getuid());
  }
  if (mkdir(candidate.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // In a shared folder someone else may have put a folder or a link there
  // first: use only a real folder of ours that nobody else can enter.
  struct stat info{};
  if (lstat(candidate.c_str(), &info) != 0) return false;
  // lstat does not follow links, so a symbolic link fails S_ISDIR. Any group or other permission
  // bit (mode & 077) also refuses the folder.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) return false;
  folder = candidate;
  return true;
}

std::string CheckoutFilePath() {
  std::string data = EnvironmentFolder("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = EnvironmentFolder("HOME");
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/quillcart/checkout.html";
}

}  // namespace quillcart
