#pragma once

// A caller's buffer that ends right at a page the process may neither read
// nor write: any access past its last byte stops the test with SIGSEGV, so an
// export that writes (or reads an unterminated input) beyond the documented
// size is caught where it happens.

#include <cstddef>
#include <string>

namespace quillcart::testing {

class GuardedBuffer {
 public:
  // `size` bytes, all set to `fill`, the last one followed by the guard page.
  explicit GuardedBuffer(std::size_t size, char fill = 'x');
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  char* data() { return data_; }
  std::size_t size() const { return size_; }

  // Puts `text` and its NUL at the start; the rest keeps its bytes.
  void Put(const std::string& text);
  // The text up to the first NUL, never reading past the buffer.
  std::string Text() const;
  // True when no byte after the first NUL changed from `fill`.
  bool TailUntouched(char fill = 'x') const;

 private:
  char* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillcart::testing
