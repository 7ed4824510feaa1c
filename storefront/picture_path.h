#pragma once

// Where pictures of image buttons are found: the folder of the page being
// edited, derived from the location the page editor passes, and the path of
// a chosen picture relative to it. Shared by the three button dialogs.

#include <string>

namespace quillcart {

// The folder of the page at `location`, with its trailing separator, or the
// empty text when the page has not been saved (the location contains
// "unsaved"; `unsaved_any_case` ignores letter case in that test) or the
// location names no folder.
//
// A page URL loses its scheme: "file:///C|/My Webs/index.htm" gives
// "C|/My Webs/". A file URL of an absolute path keeps its root
// ("file:///home/me/web/a.htm" gives "/home/me/web/"), and a plain absolute
// path is taken as it is. Any other location loses its first 8 characters
// (so the toolbar's "c:\" gives the empty text). Then everything after the
// last backslash, or failing that the last slash, is dropped.
std::string PageFolder(const std::string& location, bool unsaved_any_case);

// The path of file `file` relative to folder `folder` (both with "/" as the
// separator, letter case ignored): "../" for each folder level to climb,
// then the rest of the file's path. The empty text when the two share fewer
// than two leading characters (different drives or roots).
std::string RelativePath(const std::string& folder, const std::string& file);

// The folder the picture chooser starts in: the page folder, or `current`
// (the process's working folder) when there is none.
std::string ChooserStartFolder(const std::string& page_folder, const std::string& current);

// What the image path box gets for a picture chosen from `start_folder`:
// backslashes of the file become "/", a drive written "C|" in the folder is
// read as "C:", then RelativePath.
std::string ChosenPicturePath(const std::string& start_folder, const std::string& chosen_file);

// Which picture source a button dialog shows for an image button's caption:
// "Load image from the web" when it contains "http" (letter case ignored),
// else "Load image relative to this page".
bool PictureFromWeb(const std::string& caption);

// The check every button dialog makes on OK: an image button whose picture
// is to come from the web needs a full address. Returns the message to show
// (caption "Warning"), or the empty text when the path passes.
std::string CheckWebImagePath(bool image_button, bool from_web, const std::string& path);

// The picture controls of a button dialog (the image rule): the "relative
// to the page / from the web" choice is open for an image button only; the
// browse button only for a picture relative to a page that has a folder;
// choosing a relative picture on a page without one warns.
struct PictureControls {
  bool choice_enabled = false;
  bool browse_enabled = false;
  bool warn_unsaved = false;
};
PictureControls PictureControlState(bool image_button, bool relative_to_page, bool has_page_folder);

inline constexpr const char* kUnsavedPageWarning =
    "Please save your Web Page first before inserting a relative path picture.";

}  // namespace quillcart
