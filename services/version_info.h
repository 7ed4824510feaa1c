#pragma once

// The version record of the library. The build defines it once
// (quillcart_version.h); it is carried inside the library's file as a marked
// block, so that reading it "from the file" reads what that file was built
// with, and a file without the block has no version information.

#include <string>

namespace quillcart {

struct VersionInfo {
  std::string file_version;     // "FileVersion", e.g. "5.0.1.0"
  std::string comments;         // "Comments": the release date
  std::string legal_copyright;  // "LegalCopyright"
};

// The record built into this code.
VersionInfo BuiltVersionInfo();

// Reads the record carried in the file at `path`. A file that cannot be read
// or holds no record (or a damaged one) gives all texts empty; never fails.
VersionInfo ReadVersionInfo(const std::string& path);

// The memo text of the About dialog for `info`: "Version: ", the version and
// CR LF, then "Release Date:  " with the comments and CR LF when they are not
// empty, then "Copyright: " with the copyright and CR LF when it is not empty;
// "Error:  Unable to read version information." when the version is empty.
std::string AboutText(const VersionInfo& info);

}  // namespace quillcart
