/*
 * Maps the data pages plus one extra page, makes that extra page inaccessible, and places the data
 * so that its last byte sits right before the guard. Put, Text and TailUntouched then work only
 * inside size_ bytes, using strnlen so that reading stops at the buffer end.
 */
#include "tests/support/guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quillcart::testing {

GuardedBuffer::GuardedBuffer(std::size_t size, char fill) : size_(size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages: size 4096 gives one data page, an 8192-byte mapping and data_ at its
  // start; size 100 puts data_ 3996 bytes into the first page.
  const std::size_t data_pages = (size + page - 1) / page;
  mapping_size_ = (data_pages + 1) * page;
  void* mapping = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Setup failures throw, so a half-built guard never reaches a test.
  if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
  mapping_ = static_cast<char*>(mapping);
  if (mprotect(mapping_ + data_pages * page, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
  data_ = mapping_ + data_pages * page - size;
  std::memset(data_, fill, size);
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mapping_size_); }

void GuardedBuffer::Put(const std::string& text) {
  if (text.size() + 1 > size_) throw std::length_error("text does not fit the guarded buffer");
  std::memcpy(data_, text.c_str(), text.size() + 1);
}

// If no NUL is found, all size_ bytes are returned without touching the guard page.
std::string GuardedBuffer::Text() const { return std::string(data_, strnlen(data_, size_)); }

bool GuardedBuffer::TailUntouched(char fill) const {
  std::size_t end = strnlen(data_, size_);
  // Checks from the byte after the NUL. If there is no NUL, end equals size_, nothing is checked,
  // and the result is true.
  for (std::size_t i = end + 1; i < size_; ++i)
    if (data_[i] != fill) return false;
  return true;
}

}  // namespace quillcart::testing
