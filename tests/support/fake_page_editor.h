#pragma once

// A page editor for the toolbar's commands: it records each call in order,
// answers with the page it is told about and can be made unreachable.

#include <fstream>
#include <string>
#include <vector>

#include "automation/page_editor.h"

namespace quillcart::testing {

class FakePageEditor final : public PageEditor {
 public:
  std::string url = "file:///home/designer/shop.html";
  bool unsaved_changes = false;
  std::string saved_page = "<html><body>saved</body></html>\r\n";
  // Set: every call fails with this sentence.
  std::string failure;
  std::vector<std::string> calls;

  bool NewEditorPage(std::string& error) override { return Answer("new", error); }
  bool InsertIntoPage(const std::string& html, std::string& error) override {
    return Answer("insert " + html, error);
  }
  bool CurrentPageUrl(std::string& out, std::string& error) override {
    if (!Answer("url", error)) return false;
    out = url;
    return true;
  }
  bool PageHasUnsavedChanges(const std::string& page) override {
    std::string ignored;
    return Answer("query " + page, ignored) && unsaved_changes;
  }
  bool OpenInEditor(const std::string& path, std::string& error) override { return Answer("open " + path, error); }
  bool CopyPageToFile(const std::string& page, const std::string& path, std::string& error) override {
    if (!Answer("copy " + page + " " + path, error)) return false;
    std::ofstream(path, std::ios::binary) << saved_page;
    return true;
  }

 private:
  bool Answer(const std::string& call, std::string& error) {
    calls.push_back(call);
    if (failure.empty()) return true;
    error = failure;
    return false;
  }
};

}  // namespace quillcart::testing
