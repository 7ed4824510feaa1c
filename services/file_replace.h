#pragma once

// Writing a whole file so that a failure never leaves half of it: the one
// way the command line's outputs and the editor's pages reach the disk.

#include <string>

namespace quillcart {

// Puts `bytes` into the file at `path` (the file system's own bytes).
//
// A regular file, or a new one, is written to a temporary file in the same
// folder, flushed to the disk and renamed over it: on success the file holds
// `bytes` whole, on failure it is as it was and no temporary file stays. A
// replaced file keeps its mode, owner and group; where the owner cannot be
// given back the set-user-id bit is dropped, and where the group cannot, the
// group's rights and the set-group-id bit, so no one gets more than before.
// A new file gets the mode the umask gives. A symbolic link is followed to
// its target, which is written the same way (a link to nowhere creates its
// target); the link stays. A FIFO or a device is written in place and stays
// what it is.
//
// Returns 0 on success, else the error number of the step that failed
// (ELOOP for links that never end, EISDIR for a folder, the folder's own
// error when no file can be made beside the target, which is then left
// alone rather than written in place).
int ReplaceFileBytes(const std::string& path, const std::string& bytes);

}  // namespace quillcart
