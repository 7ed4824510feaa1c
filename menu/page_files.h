#pragma once

// The toolbar's file and folder operations. Statuses are errno values, 0 for
// success. Files are read and written as they are: the pages carry their own
// line ends.

#include <string>

// kPageBufferSize: the largest page the toolbar hands to the library,
// terminator included.
#include "storefront/page_convert.h"

namespace quillcart {

// Reads the whole file into `text`. On failure returns the error and leaves
// `text` as it was. A file of `limit` bytes or more is refused with EFBIG
// (0 means no limit).
int ReadTextFile(const std::string& path, std::string& text, std::size_t limit = 0);

// Creates or replaces the file with `text`; 0 when every byte was written.
// The file is written beside its final name and renamed over it, so a
// failed write never leaves half a file.
int WriteTextFile(const std::string& path, const std::string& text);

// Creates, in order, each missing folder on the way to the file `path`; the
// last component is not created. True on failure (a folder that could not be
// made: nothing after it is tried), false otherwise.
bool CreateFoldersOf(const std::string& path);

// The user's private working folder for the toolbar's temporary files:
// $XDG_RUNTIME_DIR/quillcart, else $TMPDIR (or /tmp)/quillcart-<uid>,
// created with mode 0700. False when it cannot be made, or when what is
// there is not a real folder of this user that only this user can open.
bool PrivateTempFolder(std::string& folder);

// Where the downloaded checkout page is kept: $XDG_DATA_HOME/quillcart (or
// ~/.local/share/quillcart) followed by "/checkout.html". Empty when
// neither variable gives a folder.
std::string CheckoutFilePath();

}  // namespace quillcart
