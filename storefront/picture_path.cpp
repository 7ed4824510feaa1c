/*
 * Works out the folder of the page being edited from the editor's location and expresses chosen
 * pictures relative to it. PageFolder feeds ChooserStartFolder and ChosenPicturePath, and
 * ChosenPicturePath normalises separators before calling RelativePath. The remaining functions
 * turn the dialog's flags into a validation message or a set of control states.
 */
#include "storefront/picture_path.h"

#include <algorithm>

#include "services/text_ops.h"
#include "storefront/store_button.h"

namespace quillcart {
namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // `prefix` is compared as given, so it must already be in folded form.
  return text.size() >= prefix.size() && FoldCase(text.substr(0, prefix.size())) == prefix;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string PageFolder(const std::string& location, bool unsaved_any_case) {
  if (location.empty()) return "";
  // FindTextFrom is asked from position 1, and a result above 0 is taken as a hit.
  bool unsaved = unsaved_any_case ? FindTextFrom(location, "unsaved", 1) > 0
                                  : location.find("unsaved") != std::string::npos;
  if (unsaved) return "";
  std::string path;
  if (StartsWithNoCase(location, "file:///")) {
    std::string rest = location.substr(8);
    bool drive = rest.size() >= 2 && IsLetter(rest[0]) && (rest[1] == '|' || rest[1] == ':');
    // Without a drive the path is rooted at "/" and keeps it.
    path = drive ? rest : location.substr(7);
  } else if (location[0] == '/') {
    path = location;
  } else {
    path = location.size() > 8 ? location.substr(8) : "";
  }
  // A backslash anywhere wins over any slash. So "C:\web/a.htm" is cut after the backslash, giving
  // "C:\".
  std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  if (cut != std::string::npos) path.erase(cut + 1);
  return path;
}

std::string RelativePath(const std::string& folder, const std::string& file) {
  std::size_t shorter = std::min(folder.size(), file.size());
  std::size_t m = 0;
  while (m < shorter && FoldCase(folder[m]) == FoldCase(file[m])) ++m;
  // Example: folder "C:/web/shop/" and file "C:/web/img/a.gif" share "C:/web/", so m is 7 and
  // `from` is 7. One '/' in "shop/" gives the result "../img/a.gif".
  if (m < 2) return "";
  std::size_t slash = folder.substr(0, m).rfind('/');
  std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  std::string result;
  for (std::size_t i = from; i < folder.size(); ++i)
    if (folder[i] == '/') result += "../";
  result += file.substr(from);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::string ChooserStartFolder(const std::string& page_folder, const std::string& current) {
  return page_folder.empty() ? current : page_folder;
}

std::string ChosenPicturePath(const std::string& start_folder, const std::string& chosen_file) {
  std::string file = chosen_file;
  std::replace(file.begin(), file.end(), '\\', '/');
  std::string folder = start_folder;
  std::replace(folder.begin(), folder.end(), '|', ':');
  return RelativePath(folder, file);
}

bool PictureFromWeb(const std::string& caption) { return FindTextFrom(caption, "http", 1) > 0; }

std::string CheckWebImagePath(bool image_button, bool from_web, const std::string& path) {
  if (image_button && from_web && !IsQualifiedImageUrl(path))
    return "The Image Path must be a fully qualified URL starting with http://";
  return "";
}

PictureControls PictureControlState(bool image_button, bool relative_to_page, bool has_page_folder) {
  PictureControls state;
  // A non-image button leaves all three controls off.
  if (!image_button) return state;
  state.choice_enabled = true;
  state.browse_enabled = relative_to_page && has_page_folder;
  state.warn_unsaved = relative_to_page && !has_page_folder;
  return state;
}

}  // namespace quillcart
