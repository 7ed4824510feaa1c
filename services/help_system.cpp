#include "services/help_system.h"

#include "services/shell.h"

#include <fstream>
#include <sstream>

namespace quillcart {

void HelpSystem::LoadText(const std::string& content) {
  lines_.clear();
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!line.empty() && line[0] == '*') continue;
    std::string expanded;
    for (char c : line) {
      if (c == '|') expanded += "\r\n";
      else expanded += c;
    }
    lines_.push_back(expanded);
  }
}

bool HelpSystem::LoadFile(const std::string& path) {
  lines_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  LoadText(content.str());
  return true;
}

bool HelpSystem::HelpText(int number, std::string& text) const {
  std::string key = std::to_string(number) + ":";
  for (const std::string& line : lines_) {
    if (line.compare(0, key.size(), key) == 0) {
      text = line.substr(key.size());
      return true;
    }
  }
  return false;
}

std::string LibraryFolder() { return ModuleFolder("zovcust"); }

std::string HelpFilePath() { return LibraryFolder() + "help.zov"; }

HelpSystem& TheHelpSystem() {
  static HelpSystem* help = [] {
    auto* system = new HelpSystem;
    system->LoadFile(HelpFilePath());
    return system;
  }();
  return *help;
}

}  // namespace quillcart
