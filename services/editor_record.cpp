/*
 * Keeps the editor's install record in an INI-style text file. WithComponentRecord works purely on
 * text. RecordEditorProgram reads the whole file, asks for the updated text and writes only when
 * it differs, through a temporary file renamed over the original.
 */
#include "services/editor_record.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "services/text_ops.h"

namespace quillcart {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsSection(const std::string& line, std::string* name) {
  std::string trimmed = TrimBlanks(line);
  // A line counts as a header only when, after trimming, it starts with '[' and holds a ']'; "[
  // Components ]x" names "Components".
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  std::size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  *name = TrimBlanks(trimmed.substr(1, close - 1));
  return true;
}

}  // namespace

std::string EditorRecordsFolder() {
  if (std::string folder = Environment("QUILLCART_EDITOR_RECORDS"); !folder.empty()) return folder;
  std::string data = Environment("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') data = Environment("HOME") + "/.local/share";
  return data + "/quillcart-editor";
}

std::string WithComponentRecord(const std::string& text, const std::string& code, const std::string& path) {
  // The file is read as lines, its own line end kept for the lines written.
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const std::string record = code + "=" + path;
  bool in_section = false;
  // -1 means no matching section was seen; -2 means the code's line was replaced in place.
  int section_end = -1;  // the line after the section's last entry
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (IsSection(lines[i], &name)) {
      // Every header resets the flag, so a later matching section takes over section_end and only
      // the last such section gets an added line.
      in_section = FoldCase(name) == FoldCase(kEditorRecordSection);
      if (in_section) section_end = static_cast<int>(i) + 1;
      continue;
    }
    if (!in_section) continue;
    std::string trimmed = TrimBlanks(lines[i]);
    // Blank lines and ';' comments do not move section_end, so a new record goes right after the
    // last entry, before any trailing blanks or comments.
    if (trimmed.empty() || trimmed[0] == ';') continue;
    section_end = static_cast<int>(i) + 1;
    std::size_t eq = trimmed.find('=');
    if (eq != std::string::npos && FoldCase(TrimBlanks(trimmed.substr(0, eq))) == FoldCase(code)) {
      lines[i] = record;
      section_end = -2;  // done
      break;
    }
  }
  if (section_end >= 0) {
    lines.insert(lines.begin() + section_end, record);
  } else if (section_end == -1) {
    lines.push_back("[" + std::string(kEditorRecordSection) + "]");
    lines.push_back(record);
  }
  std::string out;
  // Each line is written with eol, so text without a final line end gains one and is rewritten
  // once.
  for (const std::string& line : lines) out += line + eol;
  return out;
}

bool RecordEditorProgram(const std::string& folder, const std::string& program) {
  namespace fs = std::filesystem;
  const std::string file = folder + "/" + kEditorRecordFile;
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    // A missing file leaves text empty, which yields a new section holding the record.
    bytes << in.rdbuf();
    text = bytes.str();
  }
  const std::string updated = WithComponentRecord(text, kEditorComponentCode, program);
  if (updated == text) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Written beside it and moved into place, so a reader never sees half of it.
  const std::string temporary = file + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << updated;
    if (!out.flush()) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  if (!ec) return true;
  fs::remove(temporary, ec);
  return false;
}

}  // namespace quillcart
