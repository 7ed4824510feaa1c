#pragma once

// A caller's buffer of a fixed size whose last byte abuts a page that may not
// be touched: a write (or read) one byte past the buffer ends the test
// process with a fault instead of passing unseen.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace quillcart::testing {

class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size) : size_(size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t data_bytes = (size + page - 1) / page * page;
    length_ = data_bytes + page;
    void* base = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<char*>(base);
    if (::mprotect(base_ + data_bytes, page, PROT_NONE) != 0) return;
    data_ = base_ + data_bytes - size;
  }
  ~GuardedBuffer() {
    if (base_) ::munmap(base_, length_);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // Null when the buffer could not be set up.
  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Puts `text` with its NUL at the start of the buffer.
  void Fill(const char* text) { std::memcpy(data_, text, std::strlen(text) + 1); }

 private:
  std::size_t size_;
  std::size_t length_ = 0;
  char* base_ = nullptr;
  char* data_ = nullptr;
};

}  // namespace quillcart::testing
