#include "services/shell.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "services/prompts.h"

// Where the installed library lies, seen from the programs' folder.
#ifndef QUILLCART_LIBRARY_FROM_PROGRAM
#define QUILLCART_LIBRARY_FROM_PROGRAM "../lib/quillcart/"
#endif

namespace quillcart {
namespace {

bool NamesModule(const std::string& file_name, const std::string& module_name) {
  if (module_name.empty()) return false;
  if (file_name == module_name) return true;
  for (const std::string& stem : {"lib" + module_name + ".so", module_name + ".so"}) {
    if (file_name == stem) return true;
    if (file_name.size() > stem.size() && file_name.compare(0, stem.size(), stem) == 0 &&
        file_name[stem.size()] == '.')
      return true;
  }
  return false;
}

struct ModuleSearch {
  const std::string* name;
  std::string path;
};

int VisitModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;  // the program itself
  std::string path = info->dlpi_name;
  std::string::size_type slash = path.rfind('/');
  std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!NamesModule(file_name, *search->name)) return 0;
  search->path = path;
  return 1;
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
  std::string failure;
  if (Prompts().OpenBrowser(url, failure)) return true;
  ShowMessage("Warning", BrowserFailureText(url, failure.empty() ? "the opener gave no reason" : failure),
              PromptIcon::kWarning);
  return false;
}

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramPath() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string ProgramFolder() { return FolderOf(ProgramPath()); }

std::string ModulePath(const std::string& module_name) {
  ModuleSearch search{&module_name, {}};
  // The module holding this code comes first: a host may have loaded
  // another copy under the same name, and the library asks about itself.
  Dl_info own{};
  if (dladdr(reinterpret_cast<void*>(&ModulePath), &own) && own.dli_fname && std::strchr(own.dli_fname, '/')) {
    std::string own_path = own.dli_fname;
    if (NamesModule(own_path.substr(own_path.rfind('/') + 1), module_name)) search.path = own_path;
  }
  if (search.path.empty()) dl_iterate_phdr(&VisitModule, &search);
  std::string path = search.path;
  // A module opened by a relative path is reported as given; anchor it.
  if (!path.empty() && path[0] != '/' && path.find('/') != std::string::npos) {
    std::vector<char> cwd(PATH_MAX + 1, '\0');
    if (getcwd(cwd.data(), cwd.size())) path = std::string(cwd.data()) + "/" + path;
  }
  // A library found through a relative RPATH is reported as
  // ".../bin/../lib/quillcart/..."; its folder is shown and handed on.
  if (!path.empty()) path = std::filesystem::path(path).lexically_normal().string();
  return path;
}

namespace {

// The library's folder as installed beside the programs, for a program that
// does not load it (setup, the command-line tool, the page editor): its files
// lie there, not beside the program.
std::string InstalledModulePath(const std::string& module_name) {
  const std::string program_folder = ProgramFolder();
  if (module_name.empty() || program_folder.empty()) return {};
  std::filesystem::path path = std::filesystem::path(program_folder + QUILLCART_LIBRARY_FROM_PROGRAM) /
                               ("lib" + module_name + ".so");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  return path.lexically_normal().string();
}

}  // namespace

std::string ModuleFolder(const std::string& module_name) {
  std::string path = ModulePath(module_name);
  if (path.empty()) path = InstalledModulePath(module_name);
  if (path.empty()) path = ProgramPath();
  return FolderOf(path);
}

std::string LibraryFilePath() {
  std::string path = ModulePath("zovcust");
  return path.empty() ? ProgramPath() : path;
}

}  // namespace quillcart
