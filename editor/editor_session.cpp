/*
 * Keeps the editor's open pages as a vector of Page records (URL, file path, the bytes last read
 * or written, and a buffer made by the factory) plus the index of the page at the top. Open, Save
 * and FindPage turn URLs and paths into absolute, lexically normal paths through PathOfUrlOrPath,
 * so that a page can be found by either. Additions, closes, renames and changes of the top page
 * are reported to the observer, when one is set, only after the session has changed. Files are
 * read whole through ReadFileBytes and written through ReplaceFileBytes.
 */
#include "editor/editor_session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/file_replace.h"
#include "services/text_codec.h"

namespace quillcart::editor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileUrlPrefix = "file://";

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Paths are the file system's own bytes both ways.
fs::path FsPath(const std::string& path) { return fs::path(path); }

// native() hands back the path's own representation unchanged, so the bytes are not converted on
// the way out.
std::string FromFsPath(const fs::path& path) { return path.native(); }

}  // namespace

std::string PathText(const std::string& path) {
  // The desktop names its files in UTF-8.
  return Utf8ToCp1252(path);
}

// Example: "/home/ann/site/index.htm" with home "/home/ann/" gives "~/site"; "/index.htm" gives
// "/"; a path with no '/' gives the empty text.
std::string TitleFolder(const std::string& path, const std::string& home) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  // Trailing slashes are dropped so "/home/ann/" compares like "/home/ann". The root "/" is kept
  // at size 1, and the size check below then leaves it unreplaced.
  std::string bare_home = home;
  while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
  // Only a whole folder name: /home/ann is no prefix of /home/anna.
  if (bare_home.size() > 1 &&
      (folder == bare_home || (StartsWith(folder, bare_home.c_str()) && folder[bare_home.size()] == '/'))) {
    // A folder equal to the home folder becomes "~" alone.
    folder = "~" + folder.substr(bare_home.size());
  }
  return folder;
}

std::string FileUrl(const std::string& path) {
  return kFileUrlPrefix + PathOfUrlOrPath(path);
}

std::string PathOfUrlOrPath(const std::string& url_or_path) {
  // An empty text gives the empty path rather than the current folder.
  if (StartsWith(url_or_path, kUnsavedUrlPrefix) || url_or_path.empty()) return "";
  std::string path = url_or_path;
  if (StartsWith(path, kFileUrlPrefix)) path.erase(0, std::strlen(kFileUrlPrefix));
  std::error_code ec;
  fs::path absolute = fs::absolute(FsPath(path), ec);
  if (ec) return path;
  // lexically_normal works on the text alone: "/a/b/../c.htm" becomes "/a/c.htm", and links are
  // not resolved, so two links to one file remain two paths.
  return FromFsPath(absolute.lexically_normal());
}

bool ReadFileBytes(const std::string& path, std::string& content) {
  std::error_code ec;
  // A directory is refused before any stream is opened on it.
  if (fs::is_directory(FsPath(path), ec)) return false;
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as a read failure; reaching the end of the file sets eof and fail, which are
  // expected here.
  if (in.bad()) return false;
  // `content` is left untouched on every failure.
  content = std::move(bytes);
  return true;
}

EditorStatus WriteFileBytes(const std::string& path, const std::string& content) {
  // Zero means success; any other value is passed to strerror for the message.
  const int error = ReplaceFileBytes(path, content);
  if (error == 0) return {};
  return EditorStatus::Fail("Cannot write " + PathText(path) + ": " + std::strerror(error));
}

EditorSession::EditorSession(BufferFactory factory) : factory_(std::move(factory)) {
  // A null factory falls back to in-memory buffers.
  if (!factory_) factory_ = [] { return std::make_unique<TextPageBuffer>(); };
}

// The buffer is loaded and `saved` set to the same bytes before the observer hears of the page, so
// Reload's comparison and the window's tab both see the finished page.
std::size_t EditorSession::AddPage(std::string url, std::string path, std::string content) {
  Page page;
  page.url = std::move(url);
  page.path = std::move(path);
  page.buffer = factory_();
  page.buffer->Load(content);
  page.saved = std::move(content);
  pages_.push_back(std::move(page));
  std::size_t index = pages_.size() - 1;
  if (observer_) observer_->PageAdded(index);
  // The new index is past every earlier one, so it cannot equal top_ and TopChanged always fires
  // here.
  SetTop(index);
  return index;
}

std::size_t EditorSession::NewPage() {
  ++new_pages_;
  std::string url = std::string(kUnsavedUrlPrefix) + "///new_page_" + std::to_string(new_pages_) + ".htm";
  return AddPage(url, "", "");
}

EditorStatus EditorSession::Open(const std::string& url_or_path) {
  if (int found = FindPage(url_or_path); found >= 0) {
    const auto index = static_cast<std::size_t>(found);
    SetTop(index);
    const Page& page = pages_[index];
    // A page that has no file is only brought to the top.
    if (page.path.empty()) return {};
    if (page.buffer->Modified()) {
      if (observer_) observer_->OpenedWithChanges(index);
      return {};
    }
    return Reload(index);
  }
  std::string path = PathOfUrlOrPath(url_or_path);
  // An "unsaved:" URL that is not open ends here, since its path is empty.
  if (path.empty()) return EditorStatus::Fail("There is no open page " + PathText(url_or_path) + ".");
  std::string content;
  if (!ReadFileBytes(path, content)) return EditorStatus::Fail("Cannot open " + PathText(path) + ".");
  AddPage(FileUrl(path), path, std::move(content));
  return {};
}

EditorStatus EditorSession::Reload(std::size_t index) {
  Page& page = pages_.at(index);
  if (page.path.empty()) return EditorStatus::Fail("The page has no file yet.");
  std::string content;
  if (!ReadFileBytes(page.path, content)) return EditorStatus::Fail("Cannot open " + PathText(page.path) + ".");
  // The same bytes again keep the insertion point where it is.
  if (content == page.saved && !page.buffer->Modified()) return {};
  page.buffer->Load(content);
  page.saved = std::move(content);
  return {};
}

EditorStatus EditorSession::InsertHtml(const std::string& html) {
  // top_ is -1 when no page is open.
  if (top_ < 0) return EditorStatus::Fail("No page is open in the editor.");
  pages_[top_].buffer->InsertAtCursor(html);
  return {};
}

std::string EditorSession::TopPageUrl() const { return top_ < 0 ? std::string() : pages_[top_].url; }

// An exact URL match wins first. After that, the argument is normalized, so "/a/./b.htm" finds the
// page whose stored path is "/a/b.htm".
int EditorSession::FindPage(const std::string& url_or_path) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].url == url_or_path) return static_cast<int>(i);
  std::string path = PathOfUrlOrPath(url_or_path);
  if (path.empty()) return -1;
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].path == path) return static_cast<int>(i);
  return -1;
}

// `unsaved` is written only on success.
EditorStatus EditorSession::QueryUnsaved(const std::string& url, bool& unsaved) const {
  int index = FindPage(url);
  if (index < 0) return EditorStatus::Fail("There is no open page " + PathText(url) + ".");
  unsaved = pages_[index].buffer->Modified();
  return {};
}

EditorStatus EditorSession::CopySavedToFile(const std::string& url, const std::string& path) const {
  int index = FindPage(url);
  if (index < 0) return EditorStatus::Fail("There is no open page " + PathText(url) + ".");
  if (pages_[index].path.empty()) return EditorStatus::Fail("The page " + PathText(url) + " has never been saved.");
  // The bytes last read or written are copied, not the buffer's current text.
  return WriteFileBytes(path, pages_[index].saved);
}

EditorStatus EditorSession::Save(std::size_t index, const std::string& path) {
  Page& page = pages_.at(index);
  // An empty `path` means the page's own file; a given one is normalized so it can be compared
  // with page.path below.
  std::string target = path.empty() ? page.path : PathOfUrlOrPath(path);
  if (target.empty()) return EditorStatus::Fail("The page has no file yet.");
  std::string text = page.buffer->Text();
  // On failure, `saved`, the modified flag, the path and the URL all stay as they were.
  if (EditorStatus status = WriteFileBytes(target, text); !status.ok) return status;
  page.saved = std::move(text);
  page.buffer->SetModified(false);
  // The URL is rebuilt from the new path before the observer is told, so the window shows the new
  // name.
  if (target != page.path) {
    page.path = target;
    page.url = FileUrl(target);
    if (observer_) observer_->PageRenamed(index);
  }
  return {};
}

void EditorSession::Close(std::size_t index) {
  if (index >= pages_.size()) return;
  int top = top_;
  // The new top is computed in the old indexes. Example with four pages and top 2: closing 1 gives
  // 1, the same page; closing 2 keeps 2, the page after it; closing 3 while it is the top gives 2.
  // Closing the only page gives -1.
  if (top > static_cast<int>(index) || top >= static_cast<int>(pages_.size()) - 1) --top;
  pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(index));
  // No page is at the top while the window drops the closed one.
  top_ = -1;
  if (observer_) observer_->PageClosed(index);
  // max turns -1 into 0; an empty session keeps top_ at -1.
  if (!pages_.empty()) SetTop(static_cast<std::size_t>(std::max(top, 0)));
}

void EditorSession::SetTop(std::size_t index) {
  // Out-of-range indexes are ignored, and an unchanged top sends no notice.
  if (index >= pages_.size() || top_ == static_cast<int>(index)) return;
  top_ = static_cast<int>(index);
  if (observer_) observer_->TopChanged(index);
}

}  // namespace quillcart::editor
