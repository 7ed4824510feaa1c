#pragma once

// The open pages of the editor and what its automation does with them: a new
// page, opening a file, inserting HTML at the insertion point of the page at
// the top, the top page's URL, whether a page has unsaved changes, and
// copying a page's saved content to a file. Plain C++; the window shows what
// the session holds, and tests drive the session directly.
//
// A page read from or saved to a file has the URL "file://" + its absolute
// path; a page never saved has "unsaved:///new_page_N.htm". Page texts are
// Windows-1252 bytes; paths and URLs are the file system's own bytes, never
// narrowed, so a folder of any name can hold the pages.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/page_buffer.h"

namespace quillcart::editor {

inline constexpr const char* kUnsavedUrlPrefix = "unsaved:";

// The outcome of an operation: ok, or the reason in words for a user.
struct EditorStatus {
  bool ok = true;
  std::string error;
  static EditorStatus Fail(std::string why) { return {false, std::move(why)}; }
};

struct Page {
  std::string url;
  std::string path;   // empty for a page never saved
  std::string saved;  // the content of the file as last read or written
  std::unique_ptr<PageBuffer> buffer;
};

// Told about changes the window must show. Indexes are those of the session
// after the change.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;
  virtual void PageAdded(std::size_t index) = 0;
  virtual void PageClosed(std::size_t index) = 0;
  virtual void PageRenamed(std::size_t index) = 0;
  virtual void TopChanged(std::size_t index) = 0;
  // Open found the page already open with unsaved changes: it was brought
  // to the top and not read again. The window asks before Reload.
  virtual void OpenedWithChanges(std::size_t /*index*/) {}
};

// The URL of a file path: "file://" + the absolute, lexically normal path.
std::string FileUrl(const std::string& path);

// The path of a "file://" URL; a text that is no such URL is taken as a path
// and made absolute. The empty text for an "unsaved:" URL.
std::string PathOfUrlOrPath(const std::string& url_or_path);

class EditorSession {
 public:
  using BufferFactory = std::function<std::unique_ptr<PageBuffer>()>;

  // `factory` makes the buffer of each new page; by default a TextPageBuffer.
  explicit EditorSession(BufferFactory factory = nullptr);

  // The observer is not owned; null for none.
  void SetObserver(SessionObserver* observer) { observer_ = observer; }

  // Opens a new empty page, which becomes the page at the top.
  std::size_t NewPage();

  // Opens the file named by a "file://" URL or a path and puts it at the
  // top. A page already open (by its URL, also an "unsaved:" one) is brought
  // to the top: without unsaved changes it is read again, since the file may
  // have been rewritten meanwhile; with them it is left as it is and the
  // observer is told (OpenedWithChanges). Fails when the file cannot be read.
  EditorStatus Open(const std::string& url_or_path);

  // Reads the page's file again into it; its unsaved changes are lost. Fails,
  // leaving the page as it was, for a page never saved or a file that cannot
  // be read.
  EditorStatus Reload(std::size_t index);

  // Inserts at the insertion point of the page at the top. Fails when no page
  // is open.
  EditorStatus InsertHtml(const std::string& html);

  // The URL of the page at the top; empty when no page is open.
  std::string TopPageUrl() const;

  // Whether the open page `url` (or path) has unsaved changes. Fails for a
  // page that is not open.
  EditorStatus QueryUnsaved(const std::string& url, bool& unsaved) const;

  // Writes the saved content of the open page `url` into the file `path`
  // (created or overwritten, bytes as saved). Fails for a page that is not
  // open or was never saved, and when the file cannot be written whole.
  EditorStatus CopySavedToFile(const std::string& url, const std::string& path) const;

  // Saves the page to its file, or to `path` when given (the page then takes
  // that file's URL). Fails for a page never saved when no path is given, or
  // when the file cannot be written; the page then stays modified.
  EditorStatus Save(std::size_t index, const std::string& path = "");

  // Closes the page without asking; the page below it comes to the top.
  void Close(std::size_t index);

  // Puts an open page at the top.
  void SetTop(std::size_t index);

  std::size_t PageCount() const { return pages_.size(); }
  const Page& PageAt(std::size_t index) const { return pages_.at(index); }
  PageBuffer& BufferAt(std::size_t index) { return *pages_.at(index).buffer; }
  // -1 when no page is open.
  int TopIndex() const { return top_; }
  // The index of the open page with this URL or path; -1 when none.
  int FindPage(const std::string& url_or_path) const;

 private:
  std::size_t AddPage(std::string url, std::string path, std::string content);

  BufferFactory factory_;
  std::vector<Page> pages_;
  int top_ = -1;
  int new_pages_ = 0;
  SessionObserver* observer_ = nullptr;
};

// A path of the file system as a text of the product, for a message.
std::string PathText(const std::string& path);

// The folder of a saved page's file as a window title names it: without its
// last '/', the home folder `home` written "~". The empty text for a page
// never saved (empty `path`).
std::string TitleFolder(const std::string& path, const std::string& home);

// Reads a whole file as bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& content);
// Creates or replaces a file with the bytes as ReplaceFileBytes does (whole
// or not at all; mode and owner kept; a link written through to its file);
// the reason in words on failure.
EditorStatus WriteFileBytes(const std::string& path, const std::string& content);

}  // namespace quillcart::editor
