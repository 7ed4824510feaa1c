#include "services/version_info.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "quillcart_version.h"

namespace quillcart {
namespace {

// The block: a marker, then name NUL value NUL pairs, ended by an empty name.
// The reader looks for the marker bytes of this very array, so the marker
// appears in the file only once, in the block itself.
#define QUILLCART_RECORD_MARKER "\x7fQuillcartVersionRecord\x01"
__attribute__((used)) const char kVersionRecord[] =
    QUILLCART_RECORD_MARKER "\0"
    "FileVersion\0" QUILLCART_FILE_VERSION "\0"
    "Comments\0" QUILLCART_RELEASE_DATE "\0"
    "LegalCopyright\0" QUILLCART_COPYRIGHT "\0"
    "\0";
constexpr std::size_t kMarkerLength = sizeof(QUILLCART_RECORD_MARKER);  // with its NUL
#undef QUILLCART_RECORD_MARKER

// Bounds the block so a stray marker cannot make the reader run on.
constexpr std::size_t kMaxRecordLength = 4096;

// Parses the pairs after the marker; false when the block is cut short.
bool ParseRecord(const char* begin, const char* end, VersionInfo& info) {
  const char* at = begin;
  auto next_text = [&](std::string& out) {
    const void* nul = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
    if (!nul) return false;
    out.assign(at, static_cast<const char*>(nul));
    at = static_cast<const char*>(nul) + 1;
    return true;
  };
  for (;;) {
    std::string name;
    std::string value;
    if (!next_text(name)) return false;
    if (name.empty()) return true;
    if (!next_text(value)) return false;
    if (name == "FileVersion") info.file_version = value;
    else if (name == "Comments") info.comments = value;
    else if (name == "LegalCopyright") info.legal_copyright = value;
  }
}

}  // namespace

VersionInfo BuiltVersionInfo() {
  VersionInfo info;
  ParseRecord(kVersionRecord + kMarkerLength, kVersionRecord + sizeof(kVersionRecord), info);
  return info;
}

VersionInfo ReadVersionInfo(const std::string& path) {
  VersionInfo info;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return info;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return info;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return info;
  const char* data = static_cast<const char*>(mapped);
  const void* found = memmem(data, size, kVersionRecord, kMarkerLength);
  if (found) {
    const char* begin = static_cast<const char*>(found) + kMarkerLength;
    std::size_t left = size - static_cast<std::size_t>(begin - data);
    VersionInfo parsed;
    if (ParseRecord(begin, begin + std::min(left, kMaxRecordLength), parsed)) info = parsed;
  }
  munmap(mapped, size);
  return info;
}

std::string AboutText(const VersionInfo& info) {
  if (info.file_version.empty()) return "Error:  Unable to read version information.";
  std::string text = "Version: " + info.file_version + "\r\n";
  if (!info.comments.empty()) text += "Release Date:  " + info.comments + "\r\n";
  if (!info.legal_copyright.empty()) text += "Copyright: " + info.legal_copyright + "\r\n";
  return text;
}

}  // namespace quillcart
