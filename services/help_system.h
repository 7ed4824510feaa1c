#pragma once

// The texts of the rollover help: the lines of "help.zov", keyed by the help
// numbers the dialogs attach to their controls. The widget side (following
// the mouse and the focus in a dialog) is services/ui/help_tracker.h.
//
// File format: one line per text, "number:text"; a line beginning with "*"
// is a comment; "|" in a text stands for a line break (CR LF). Texts are
// Windows-1252.

#include <string>
#include <vector>

namespace quillcart {

class HelpSystem {
 public:
  // Replaces the lines with those of `content` (the whole file's text).
  void LoadText(const std::string& content);

  // Replaces the lines with those of the file; a missing or unreadable file
  // leaves no lines, so every lookup fails. True when the file was read.
  bool LoadFile(const std::string& path);

  // True with the text of the first line that begins with the number and
  // ":"; false with `text` unchanged when there is none.
  bool HelpText(int number, std::string& text) const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The library's one help system, loaded on first use from "help.zov" in the
// folder of the loaded library (the running program's folder when that
// cannot be told).
HelpSystem& TheHelpSystem();

// Where TheHelpSystem looks for its file.
std::string HelpFilePath();

// The folder, with its trailing "/", of the loaded library file (of the
// running program when the code is linked into it); the help file and the
// dialogs' pictures lie there.
std::string LibraryFolder();

}  // namespace quillcart
