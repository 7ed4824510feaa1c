#pragma once

// The six things the toolbar asks of the page editor. The toolbar's commands
// talk to this interface only; the program puts the session-bus automation
// behind it, tests a recording fake. Texts (the HTML) are Windows-1252; page
// URLs and file paths are the file system's own bytes.

#include <string>

namespace quillcart {

class PageEditor {
 public:
  virtual ~PageEditor() = default;

  // Each operation but PageHasUnsavedChanges returns false when the editor
  // could not be reached or the call failed, with a sentence for the user in
  // `error`; nothing is then known to have happened in the editor.

  // Opens a new empty page, which becomes the page at the top.
  virtual bool NewEditorPage(std::string& error) = 0;
  // Inserts `html` at the insertion point of the page at the top.
  virtual bool InsertIntoPage(const std::string& html, std::string& error) = 0;
  // The URL of the page at the top; "unsaved:..." for a page never saved.
  virtual bool CurrentPageUrl(std::string& url, std::string& error) = 0;
  // True when the page has unsaved changes; any failure reads as false.
  virtual bool PageHasUnsavedChanges(const std::string& url) = 0;
  // Opens the page (a URL or a file path) in the editor.
  virtual bool OpenInEditor(const std::string& path, std::string& error) = 0;
  // Writes the saved content of the page `url` into the file `path`.
  virtual bool CopyPageToFile(const std::string& url, const std::string& path, std::string& error) = 0;
};

}  // namespace quillcart
