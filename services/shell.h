#pragma once

// The few things the library asks of the desktop and of the process: opening
// an address in the user's browser and the folders of the loaded library and
// of the running program. Paths use the platform separator '/'.

#include <string>

namespace quillcart {

// Hands `url` to the browser through the prompt layer (the desktop's opener,
// the URL as one argument, never a shell). When that fails, a "Warning" box
// owned by MessageOwnerWindow says what failed and gives the address to open
// by hand. True when the browser was given the address.
bool OpenInBrowser(const std::string& url);

// The folder part of `path`, up to and including its last '/'; the empty text
// when the path has no '/'.
std::string FolderOf(const std::string& path);

// The full path of the running program file (/proc/self/exe); empty when it
// cannot be read.
std::string ProgramPath();

// ProgramFolder: FolderOf(ProgramPath()).
std::string ProgramFolder();

// The full path of the loaded module named `module_name`: a shared object of
// this process whose file is named "lib<name>.so", "<name>.so" or "<name>"
// (optionally followed by a version, "lib<name>.so.5"). Empty when no such
// module is loaded.
std::string ModulePath(const std::string& module_name);

// The folder, with its trailing '/', of the loaded module `module_name`; when
// no module of that name is loaded, the folder where an installed program
// finds it ("../lib/quillcart/" from the program's folder) when its file
// "lib<name>.so" lies there, else the folder of the running program; the
// empty text when the path has no '/'.
std::string ModuleFolder(const std::string& module_name);

// The library's own file: the loaded module "zovcust", else the running
// program (when the library is linked into it).
std::string LibraryFilePath();

}  // namespace quillcart
