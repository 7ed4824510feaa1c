#include "services/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace quillcart {
namespace {

// Writes all of `bytes` to `fd`: 0, or the error number of the failure.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno ? errno : EIO;
    if (wrote == 0) return EIO;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

// The file a path names once every symbolic link on its end is followed; a
// link to nowhere names the file it would create. Empty for a loop.
std::string FollowLinks(const std::string& path) {
  std::filesystem::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at.string();
    std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return {};
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {};
}

int WriteInPlace(const std::string& target, const std::string& bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int ReplaceFileBytes(const std::string& path, const std::string& bytes) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return ELOOP;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return EISDIR;
  // A pipe or a device has no folder entry to swap: its reader or driver
  // takes the bytes as they come.
  if (exists && !S_ISREG(existing.st_mode)) return WriteInPlace(target, bytes);

  // A new file gets the mode the user's umask gives; a replaced one keeps its own.
  mode_t mode = 0;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temp = target + ".quillcart-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  // No file can be made beside it (a folder without write rights): the file
  // is left as it is, never written in place where a failure would cut it.
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // The owner first: a change of owner clears the set-id bits. A file that
  // cannot be given back to its owner (or group) loses the rights granted
  // to them, so no one gets more than before.
  if (error == 0 && exists && existing.st_uid != ::geteuid() &&
      ::fchown(fd, existing.st_uid, static_cast<gid_t>(-1)) != 0)
    mode &= ~static_cast<mode_t>(04000);
  if (error == 0 && exists && existing.st_gid != ::getegid() &&
      ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0)
    mode &= ~static_cast<mode_t>(02070);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  // On the disk before the name points at it: a crash after the rename
  // must not find an empty file in its place.
  // A file system that cannot sync (EINVAL) has nothing to flush.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace quillcart
