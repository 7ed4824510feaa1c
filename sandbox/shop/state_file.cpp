#include "sandbox/shop/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillcart::sandbox {
namespace {

// Appended orders reach the disk at least this often; a crash of the
// sandbox alone loses nothing, as the lines are with the kernel already.
constexpr auto kSyncEvery = std::chrono::milliseconds(200);
// The file is compacted once its appended part is this large and larger
// than its whole part.
constexpr std::size_t kCompactAfter = 1024 * 1024;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

StateFile::~StateFile() {
  Sync();
  if (append_fd_ >= 0) ::close(append_fd_);
}

bool StateFile::Open(const std::string& path, State& state, std::string& error) {
  path_ = path;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not a state file" : " is not a regular file");
    return false;
  }
  if (::access(FolderOf(path).c_str(), W_OK) != 0) {
    error = "cannot write in the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!LoadStateFile(path, state, error)) return false;
  return Rewrite(state, error);
}

bool StateFile::Rewrite(State& state, std::string& error) {
  if (!SaveStateFile(path_, state, error)) return false;
  for (auto& [number, merchant] : state.merchants) merchant.next_order_index = merchant.orders.size();
  if (append_fd_ >= 0) ::close(append_fd_);
  append_fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (append_fd_ < 0) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  whole_bytes_ = ::fstat(append_fd_, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  appended_bytes_ = 0;
  last_sync_ = std::chrono::steady_clock::now();
  return true;
}

bool StateFile::AppendOrder(State& state, const std::string& merchant, std::string& error) {
  auto it = state.merchants.find(merchant);
  if (it == state.merchants.end() || it->second.orders.empty()) return true;
  MerchantState& held = it->second;
  if (appended_bytes_ >= kCompactAfter && appended_bytes_ >= whole_bytes_) {
    // The whole state holds the new order already.
    return Rewrite(state, error);
  }
  const std::string lines = OrderLines(merchant, held.next_order_index, held.orders.back());
  std::size_t written = 0;
  while (append_fd_ >= 0 && written < lines.size()) {
    const ssize_t n = ::write(append_fd_, lines.data() + written, lines.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (written != lines.size()) {
    error = "cannot write " + path_ + ": " + (append_fd_ < 0 ? "not open" : std::strerror(errno));
    if (written > 0) {
      // Leave no half order behind for the next start to refuse.
      struct stat info {};
      if (::fstat(append_fd_, &info) == 0) {
        [[maybe_unused]] const int cut = ::ftruncate(append_fd_, info.st_size - static_cast<off_t>(written));
      }
    }
    return false;
  }
  ++held.next_order_index;
  appended_bytes_ += lines.size();
  if (std::chrono::steady_clock::now() - last_sync_ >= kSyncEvery) Sync();
  return true;
}

void StateFile::Sync() {
  if (append_fd_ >= 0) ::fdatasync(append_fd_);
  last_sync_ = std::chrono::steady_clock::now();
}

}  // namespace quillcart::sandbox
