#pragma once

// The page editor's record of where it is installed, which the installer
// reads to find the editor (in place of the component look-up of Windows
// Installer): the file "components.ini" in the records folder, section
// [Components], one line "{component code}=full path of the component's
// file" each. quillcart-editor records its own program file under the code
// of the editor version it stands for; the installer takes the program's
// folder as the editor's root folder.

#include <string>

namespace quillcart {

// The component code under which the editor records itself.
inline constexpr const char* kEditorComponentCode = "{F8119365-D2DA-11D3-8631-00500483860A}";
inline constexpr const char* kEditorRecordFile = "components.ini";
inline constexpr const char* kEditorRecordSection = "Components";

// $QUILLCART_EDITOR_RECORDS when set, else $XDG_DATA_HOME/quillcart-editor
// (an absolute XDG_DATA_HOME only), else ~/.local/share/quillcart-editor.
// No trailing '/'.
std::string EditorRecordsFolder();

// The record file's text with `code` recorded as `path`: the line of that
// code in the section (letter case ignored) replaced, or added at the end of
// the section, or the section added; every other line kept as it was.
std::string WithComponentRecord(const std::string& text, const std::string& code, const std::string& path);

// Records the editor's program file `program` in the record file of `folder`
// (created with its folders when missing). The file is left alone when it
// already says so, and replaced whole, never half written. True on success.
bool RecordEditorProgram(const std::string& folder, const std::string& program);

}  // namespace quillcart
