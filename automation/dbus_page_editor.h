#pragma once

// The page editor reached over the session bus: the automation interfaces
// that quillcart-editor serves as FrontPage.Editor and FrontPage.Explorer.
// Each operation makes one call and waits for its answer; a call that fails
// (no editor on the bus, an error from the editor, no answer in time) becomes
// a sentence for the user. Texts are Windows-1252 here and UTF-8 on the bus;
// file paths and page URLs are the file system's own bytes on this side.

#include "automation/page_editor.h"

namespace quillcart {

class DbusPageEditor final : public PageEditor {
 public:
  bool NewEditorPage(std::string& error) override;
  bool InsertIntoPage(const std::string& html, std::string& error) override;
  bool CurrentPageUrl(std::string& url, std::string& error) override;
  bool PageHasUnsavedChanges(const std::string& url) override;
  bool OpenInEditor(const std::string& path, std::string& error) override;
  bool CopyPageToFile(const std::string& url, const std::string& path, std::string& error) override;
};

}  // namespace quillcart
