/*
 * Installs the product into the editor host's component folder and a shared folder, records it in
 * the store, and removes earlier or current installations. RunInstallation finds the component
 * folder through the editor records or the INI profiles. It asks before clearing an earlier
 * version, then copies the files through a FileTransaction. It takes a StoreSnapshot before
 * writing the menu command and the uninstall entry. A failed store step restores the snapshot, and
 * the transaction's destructor takes the files back; only after both store steps succeed does
 * Keep() drop the replaced files. Removal deletes only plain files with known names, from folders
 * whose names match, and reports the rest as left alone.
 */
#include "installer/setup_steps.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "services/editor_record.h"
#include "services/endpoints.h"
#include "services/shell.h"
#include "services/store.h"

namespace quillcart::setup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProductFolderName = "zovfp";
constexpr const char* kUninstallerName = "uninstallzov5";
constexpr std::size_t kProfileValueLimit = 258;       // a 259-character buffer holds 258 and the NUL

// Only ASCII A to Z are folded, and the length never changes, so an index found in the lowered
// text is valid in the original.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Strips spaces, tabs and carriage returns, which matter because files are read in binary mode and
// CRLF lines keep their CR; an all-blank line gives the empty text.
std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A value of an INI file, sections and keys matched without regard to case.
std::string ReadProfileText(const std::string& file, const std::string& section, const std::string& key) {
  // A missing or unreadable file fails the stream, so the loop never runs and the result is empty,
  // the same as an absent key.
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed.front() == '[') {
      std::size_t close = trimmed.find(']');
      // A header without ']' clears the match, so keys below it are skipped until the next
      // well-formed header; "[FrontPage 3.0]" matches the section "frontpage 3.0".
      in_section = close != std::string::npos && Lower(trimmed.substr(1, close - 1)) == Lower(section);
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = trimmed.find('=');
    if (eq == std::string::npos || Lower(Trim(trimmed.substr(0, eq))) != Lower(key)) continue;
    // The first matching key in a matching section wins, and later duplicates are never read;
    // "FrontPageRoot = /opt/fp " gives "/opt/fp", cut to 258 characters.
    return Trim(trimmed.substr(eq + 1)).substr(0, kProfileValueLimit);
  }
  return {};
}

std::string WithSlash(const std::string& folder) {
  // "a" becomes "a/" and "a/" stays; the empty text becomes "/".
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give the fallback.
  return value && *value ? std::string(value) : fallback;
}

// A file the installer may delete: a plain file, never a link to one.
bool IsPlainFile(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a regular file is refused, and so is a path
  // whose status cannot be read.
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// Deletes the first occurrence of `part` (letter case ignored); empty when it
// does not occur.
std::string WithoutPart(const std::string& path, const std::string& part) {
  // WithoutPart("/x/Quillcart For FrontPage", "/quillcart for frontpage") gives "/x".
  std::size_t at = Lower(path).find(Lower(part));
  if (at == std::string::npos) return {};
  return path.substr(0, at) + path.substr(at + part.size());
}

// The files an earlier version put into its installation folder, in both
// the names it had elsewhere and the names they have here. Its uninstaller
// is left for last (removed on its own below).
const std::set<std::string>& EarlierVersionFiles() {
  // Built once, on the first call; the names of the current files are added lowered. Because the
  // uninstaller's name is erased, a file of that name in the earlier folder is reported as left
  // alone rather than deleted.
  static const std::set<std::string> names = [] {
    std::set<std::string> all = {"zov.exe", "zovfp.inf", "zovfp.dll", "zovcust.dll", "zovfp.gid",
                                 "zovfp.hlp", "zovfp.cnt", "help.zov"};
    for (const InstallFile& file : InstallFiles()) all.insert(Lower(file.name));
    all.erase(Lower(kUninstallerName));
    return all;
  }();
  return names;
}

// The copies of one installation. Each file is first copied beside its target;
// Place() then puts them all in place, keeping what they replace, and until
// Keep() everything can be taken back: the placed files, the replaced ones and
// the folders made for them.
class FileTransaction {
 public:
  FileTransaction() = default;
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;
  // Any return that skips Keep(), including each failing return in RunInstallation, rolls back
  // through Undo().
  ~FileTransaction() {
    if (!kept_) Undo();
  }

  // Only copies to a hidden temporary beside the target; the target is untouched until Place(). A
  // failed copy removes its partial temporary and is not recorded, but entries staged before it
  // stay for Undo().
  bool Stage(const std::string& source_folder, const std::string& target_folder, const std::string& name) {
    const fs::path target = fs::path(WithSlash(target_folder) + name);
    if (!MakeFolders(target.parent_path())) return false;
    std::error_code ec;
    // A folder in the file's place cannot be replaced by it.
    if (fs::is_directory(fs::symlink_status(target, ec))) return false;
    Entry entry;
    entry.target = target;
    // The process id keeps two concurrent runs from sharing temporary or backup names.
    entry.temporary = target.parent_path() / ("." + name + ".setup-" + std::to_string(getpid()));
    entry.backup = target.parent_path() / ("." + name + ".setup-old-" + std::to_string(getpid()));
    if (!fs::copy_file(fs::path(WithSlash(source_folder) + name), entry.temporary,
                       fs::copy_options::overwrite_existing, ec)) {
      fs::remove(entry.temporary, ec);
      return false;
    }
    entries_.push_back(std::move(entry));
    return true;
  }

  // Goes in staging order. An existing target, a link included, is renamed to its backup before
  // the temporary takes its name. The first failed rename stops the loop, and the flags set so far
  // tell Undo() what to reverse.
  bool Place() {
    for (Entry& entry : entries_) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(entry.target, ec))) {
        fs::rename(entry.target, entry.backup, ec);
        if (ec) return false;
        entry.replaced = true;
      }
      fs::rename(entry.temporary, entry.target, ec);
      if (ec) return false;
      entry.placed = true;
      // Adds owner write permission so that a later run or the uninstaller can replace or delete
      // the file; a failure here is ignored.
      fs::permissions(entry.target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return true;
  }

  // The run succeeded: what the copies replaced goes.
  void Keep() {
    std::error_code ec;
    for (const Entry& entry : entries_)
      if (entry.replaced) fs::remove(entry.backup, ec);
    kept_ = true;
  }

 private:
  struct Entry {
    fs::path target, temporary, backup;
    bool replaced = false;
    bool placed = false;
  };

  // Makes `folder` with its missing parents, remembering those it made.
  bool MakeFolders(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> missing;
    // Collects each missing folder from the deepest one upwards, stopping at the root, whose
    // parent is itself. For /a/b/c with only /a present it collects /a/b/c and /a/b, which are
    // then made in reverse order.
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, ec)); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      // create_directory returns false when the folder already exists, so a folder made meanwhile
      // by another process fails the stage.
      if (!fs::create_directory(*it, ec) || ec) return false;
      made_folders_.push_back(*it);
    }
    // This check follows links, so a link to a folder passes; a file in the folder's place fails.
    return fs::is_directory(folder, ec);
  }

  // Reverse order puts each replaced file back; the temporary is removed too, which covers entries
  // staged but never placed. Folders go newest first, so children go before their parents, and a
  // folder that is not empty stays.
  void Undo() {
    std::error_code ec;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->placed) fs::remove(it->target, ec);
      if (it->replaced) fs::rename(it->backup, it->target, ec);
      fs::remove(it->temporary, ec);
    }
    for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) fs::remove(*it, ec);  // only when empty
  }

  std::vector<Entry> entries_;
  std::vector<fs::path> made_folders_;
  bool kept_ = false;
};

// Each file goes to the shared folder when flagged, else to the product folder. Staging stops at
// the first failure and leaves the caller's transaction to take back whatever was done.
bool StageProductFiles(const SetupFolders& folders, const std::string& product_folder, FileTransaction& files) {
  // Without an editor host there is no component folder to install into.
  if (product_folder.empty()) return false;
  for (const InstallFile& file : InstallFiles()) {
    const std::string& target = file.windows_folder ? folders.windows_folder : product_folder;
    if (!files.Stage(folders.medium, target, file.name)) return false;
  }
  return files.Place();
}

// The store values an installation writes, as they were before it, so that a
// failed run can put them back.
class StoreSnapshot {
 public:
  // A read that is not kStatusOk counts as no value, so Restore() deletes it.
  StoreSnapshot() {
    for (const Place& place : Places()) {
      Saved saved;
      saved.key_existed = RegistryKeyExists(place.root, place.key);
      saved.found = ReadRegistryText(place.root, place.key, place.name, saved.text) == kStatusOk;
      saved_.push_back(std::move(saved));
    }
  }

  // Values are written back or deleted first, and the keys that did not exist are deleted after.
  // Because five entries share the uninstall key, that key can be deleted more than once; the
  // statuses are ignored.
  void Restore() const {
    const std::vector<Place>& places = Places();
    for (std::size_t i = 0; i < places.size(); ++i) {
      const Place& place = places[i];
      if (saved_[i].found) WriteRegistryText(place.root, place.key, place.name, saved_[i].text);
      else DeleteRegistryValue(place.root, place.key, place.name);
    }
    for (std::size_t i = 0; i < places.size(); ++i)
      if (!saved_[i].key_existed) DeleteRegistryKey(places[i].root, places[i].key);
  }

 private:
  struct Place {
    std::uint32_t root;
    const char* key;
    const char* name;
  };
  struct Saved {
    bool key_existed = false;
    bool found = false;
    std::string text;
  };
  // These names match what RegisterFrontPageCommand and CreateUninstallEntry write; a value
  // written there but missing here would survive a failed run.
  static const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {kUserRoot, kMenusKeyPath, "menuZovMain"},        {kUserRoot, kCommandsKeyPath, "commandZov"},
        {kMachineRoot, kProductKeyPath, "ZOVDir"},         {kMachineRoot, kUninstallKeyPath, "DisplayName"},
        {kMachineRoot, kUninstallKeyPath, "UninstallString"}, {kMachineRoot, kUninstallKeyPath, "DisplayVersion"},
        {kMachineRoot, kUninstallKeyPath, "Publisher"},    {kMachineRoot, kUninstallKeyPath, "InstallLocation"},
        {kMachineRoot, kUninstallKeyPath, "URLInfoAbout"},
    };
    return places;
  }

  std::vector<Saved> saved_;
};

}  // namespace

std::string EditorGoneError(const std::string& program) {
  return "The page editor recorded on this computer, " + program +
         ", no longer exists, so there is nothing to install Quillcart into.  Start the page editor you use "
         "(quillcart-editor) once, close it, and run setup again.";
}

std::string RemovalQuestion() {
  return "A previous version of Quillcart exists on your machine.  Is it ok to remove earlier versions of ZOV?\n"
         "  Yes - removes the previous version and continues installation.\n"
         "  No - terminates the installation.";
}

std::string InstallationErrorMessage(const std::string& error_text) {
  return "An error occured while installing Quillcart.  Contact Quillcart Support for help (" + MakerPage("") +
         ").\n\n" + error_text;
}

// With HOME unset and no QUILLCART_SHARED_DIR, the shared folder becomes "/.local/lib/quillcart".
SetupFolders DefaultFolders() {
  SetupFolders folders;
  // A medium beside the program (the build's, a copied one) comes first; the
  // installed setup program takes the one installed beside the library.
  std::error_code ec;
  folders.medium = ProgramFolder() + "fp";
  if (!fs::is_directory(folders.medium, ec)) folders.medium = ModuleFolder("zovcust") + "fp";
  std::string home = EnvOr("HOME", "");
  folders.windows_folder = EnvOr("QUILLCART_SHARED_DIR", home + "/.local/lib/quillcart");
  folders.records_folder = EditorRecordsFolder();
  return folders;
}

// The flag chooses the shared folder (true) or the product component folder (false): three files
// go to the product folder and eight to the shared one.
const std::vector<InstallFile>& InstallFiles() {
  static const std::vector<InstallFile> files = {
      {"zov", false},           {"zovfp.inf", false},        {"libzovfp.so", false},
      {"uninstallzov5", true},  {"libzovcust.so", true},     {"zovgetorders.gif", true},
      {"zovpurchase.gif", true}, {"zovshopcart.gif", true},  {"zovshiptext.gif", true},
      {"zovshipdata.gif", true}, {"help.zov", true},
  };
  return files;
}

// A failed read leaves the text empty, so it counts as no earlier version.
bool PreviousVersionPresent() {
  std::string menu;
  ReadRegistryText(kUserRoot, kMenusKeyPath, "menu99", menu);
  return menu.find("Quillcart") != std::string::npos;
}

// The recorded path must name a regular file, following links. Its folder is taken, so
// "/opt/fp/bin/fp" gives "/opt/fp/bin", and a file at the root gives "/". On false the folder is
// left empty.
bool MsiComponentFolder(const SetupFolders& folders, const std::string& component_code, std::string& folder) {
  folder.clear();
  std::string path = ReadProfileText(WithSlash(folders.records_folder) + kEditorRecordFile, kEditorRecordSection,
                                     component_code);
  std::size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return false;
  // Only a component whose file is still there counts as installed.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  folder = path.substr(0, slash == 0 ? 1 : slash);
  return true;
}

// The 2002 record is tried before the 2000 one, then the INI profiles in the shared folder from
// the newest version down; the first hit wins. A failed record look-up clears root, so the profile
// loop starts empty.
bool FindFrontPage(const SetupFolders& folders, std::string& root, std::string& version) {
  root.clear();
  version.clear();
  struct MsiLookUp {
    const char* code;
    const char* version;
  };
  for (const MsiLookUp& look_up : {MsiLookUp{kFrontPage2002Component, "FrontPage 2002"},
                                   MsiLookUp{kFrontPage2000Component, "FrontPage 2000"}}) {
    if (MsiComponentFolder(folders, look_up.code, root)) {
      version = look_up.version;
      return true;
    }
  }
  struct ProfileLookUp {
    const char* file;
    const char* section;
    const char* version;
  };
  for (const ProfileLookUp& look_up : {ProfileLookUp{"frontpg.ini", "FrontPage 3.0", "FrontPage 98"},
                                       ProfileLookUp{"frontpg.ini", "FrontPage 2.0", "FrontPage 97"},
                                       ProfileLookUp{"frontpg.ini", "FrontPage 1.1", "FrontPage 1.1"},
                                       ProfileLookUp{"vermeer.ini", "FrontPage", "FrontPage 1.0"}}) {
    root = ReadProfileText(WithSlash(folders.windows_folder) + look_up.file, look_up.section, "FrontPageRoot");
    if (!root.empty()) {
      version = look_up.version;
      return true;
    }
  }
  return false;
}

std::string ComponentFolder(const SetupFolders& folders) {
  std::string root, version;
  if (!FindFrontPage(folders, root, version)) return {};
  // An editor found only through the INI profiles is an older version and yields no component
  // folder, so installation stops with MissingEditorError.
  if (version != "FrontPage 2000" && version != "FrontPage 2002") return {};
  return WithSlash(root) + "components";
}

std::string ProductComponentFolder(const SetupFolders& folders) {
  std::string component = ComponentFolder(folders);
  // A root of "/opt/fp" gives "/opt/fp/components/zovfp".
  return component.empty() ? std::string() : WithSlash(component) + kProductFolderName;
}

// A record whose program file is gone, which MsiComponentFolder refused, gives EditorGoneError
// naming that program; otherwise the generic no-editor error, including when only an older INI
// version was found.
std::string MissingEditorError(const SetupFolders& folders) {
  if (!ProductComponentFolder(folders).empty()) return {};
  const std::string records = WithSlash(folders.records_folder) + kEditorRecordFile;
  for (const char* code : {kFrontPage2002Component, kFrontPage2000Component}) {
    const std::string program = ReadProfileText(records, kEditorRecordSection, code);
    if (!program.empty()) return EditorGoneError(program);
  }
  return kErrorNoEditor;
}

std::string SupportAddress() { return MakerSiteAddress(); }

std::string CommandZovText(const std::string& product_folder) {
  return "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"" + WithSlash(product_folder) + "zov" +
         "\",,0,\"Displays the Quillcart Toolbar\", ";
}

// Stops at the first failed write. The status of the ZOVDir write is not checked, so only the two
// menu writes can make this false.
bool RegisterFrontPageCommand(const std::string& product_folder) {
  if (WriteRegistryText(kUserRoot, kMenusKeyPath, "menuZovMain", "menuZovMain=2,,1,&Quillcart,Table") != kStatusOk)
    return false;
  if (WriteRegistryText(kUserRoot, kCommandsKeyPath, "commandZov", CommandZovText(product_folder)) != kStatusOk)
    return false;
  WriteProductValue("ZOVDir", product_folder);
  return true;
}

// UninstallString names the uninstaller in the shared folder; RemoveInstallation reads it back to
// find that folder.
bool CreateUninstallEntry(const std::string& windows_folder, const std::string& product_folder) {
  // The uninstall entry is one write: all its values or none.
  long status = WriteRegistryTexts(kMachineRoot, kUninstallKeyPath,
                                   {{"DisplayName", "Quillcart FrontPage Version 5.0"},
                                    {"UninstallString", WithSlash(windows_folder) + kUninstallerName},
                                    {"DisplayVersion", "5.0"},
                                    {"Publisher", "Oxmoor, Inc."},
                                    {"InstallLocation", product_folder},
                                    {"URLInfoAbout", SupportAddress()}});
  return status == kStatusOk;
}

// Copies one file outside any transaction, and folders made for it stay even when the copy fails.
// After a failure it adds owner write permission to the existing target and tries once more.
bool CopyInstallFile(const std::string& source_folder, const std::string& target_folder, const std::string& name) {
  const fs::path source = fs::path(WithSlash(source_folder) + name);
  const fs::path target = fs::path(WithSlash(target_folder) + name);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec || !fs::is_directory(target.parent_path(), ec)) return false;
  // Copy beside the target, then rename over it: the target never holds half
  // a file, and a failed copy leaves nothing behind.
  const fs::path temporary = target.parent_path() / ("." + name + ".setup-" + std::to_string(getpid()));
  auto attempt = [&]() {
    std::error_code copy_error;
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, copy_error)) {
      fs::remove(temporary, copy_error);
      return false;
    }
    fs::rename(temporary, target, copy_error);
    if (copy_error) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
    return true;
  };
  bool copied = attempt();
  if (!copied) {
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    copied = attempt();
  }
  if (copied) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
  return copied;
}

// Stages and places as RunInstallation does, but keeps the result at once and writes nothing to
// the store.
bool CopyProductFiles(const SetupFolders& folders, const std::string& product_folder) {
  FileTransaction files;
  if (!StageProductFiles(folders, product_folder, files)) return false;
  files.Keep();
  return true;
}

// Deletes menu99 and the twelve values command99 to command110, then the earlier version's files
// from its ZOVDir folder, returning the paths it did not touch.
std::vector<std::string> RemovePreviousVersion() {
  std::vector<std::string> left_alone;
  if (RegistryKeyExists(kUserRoot, kMenusKeyPath)) DeleteRegistryValue(kUserRoot, kMenusKeyPath, "menu99");
  if (RegistryKeyExists(kUserRoot, kCommandsKeyPath)) {
    for (int n = 99; n <= 110; ++n) DeleteRegistryValue(kUserRoot, kCommandsKeyPath, "command" + std::to_string(n));
  }
  std::string folder;
  if (RegistryKeyExists(kMachineRoot, kProductKeyPath)) folder = WithoutSlash(ReadProductValue("ZOVDir"));
  // With no folder recorded, the return comes before the earlier uninstall key is cleared, so that
  // key stays.
  if (folder.empty()) return left_alone;

  // Only the earlier version's own files go, and only from a folder that
  // holds some of them: a damaged value naming any other folder deletes
  // nothing.
  std::error_code ec;
  std::vector<fs::path> known;
  // Stops at the first read error and does not descend into subfolders. Entries that are not plain
  // files are skipped without being reported, and so is any name containing "zovuninstall.exe".
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsPlainFile(it->path())) continue;
    std::string name = it->path().filename().string();
    if (Lower(name).find("zovuninstall.exe") != std::string::npos) continue;
    if (EarlierVersionFiles().count(Lower(name))) {
      known.push_back(it->path());
    } else {
      left_alone.push_back(it->path().string());
    }
  }
  if (!known.empty()) {
    for (const fs::path& file : known) fs::remove(file, ec);
    fs::remove(fs::path(folder) / "tryout", ec);  // only when empty
    fs::remove(fs::path(folder), ec);              // only when empty
    // For "/opt/Oxmoor, Inc./Quillcart For FrontPage" this removes "/opt/Oxmoor, Inc." when it is
    // empty; when the part is absent, the result is empty and nothing is tried.
    std::string outer = WithoutSlash(WithoutPart(folder, "/Quillcart For FrontPage"));
    if (!outer.empty() && outer != folder) fs::remove(fs::path(outer), ec);
  }
  // The earlier uninstall key is cleared whenever a folder was recorded, even if none of its files
  // were found.
  DeleteRegistryValue(kMachineRoot, kEarlierUninstallKeyPath, "DisplayName");
  DeleteRegistryValue(kMachineRoot, kEarlierUninstallKeyPath, "UninstallString");
  DeleteRegistryKey(kMachineRoot, kEarlierUninstallKeyPath);
  if (!known.empty()) {
    // The same example folder gives the base "/opt", so "/opt/zovuninstall.exe" is deleted.
    std::string base = WithoutPart(folder, "/Oxmoor, Inc./Quillcart For FrontPage");
    if (!base.empty()) fs::remove(fs::path(WithSlash(base) + "zovuninstall.exe"), ec);
  }
  return left_alone;
}

// The product folder comes from ZOVDir, or from InstallLocation when that is empty; the shared
// folder is the directory of UninstallString.
UninstallReport RemoveInstallation() {
  UninstallReport report;
  std::string product_folder = WithoutSlash(ReadProductValue("ZOVDir"));
  std::string location, uninstaller;
  ReadRegistryText(kMachineRoot, kUninstallKeyPath, "InstallLocation", location);
  ReadRegistryText(kMachineRoot, kUninstallKeyPath, "UninstallString", uninstaller);
  if (product_folder.empty()) product_folder = WithoutSlash(location);
  const fs::path uninstaller_path(uninstaller);
  const std::string windows_folder = uninstaller_path.parent_path().string();

  // The files go only from the folders setup itself names: a damaged value
  // naming any other folder deletes nothing.
  auto remove_files = [&report](const std::string& folder, bool ours, bool windows) {
    if (folder.empty()) return;
    if (!ours) {
      report.left_alone.push_back(folder);
      return;
    }
    for (const InstallFile& file : InstallFiles()) {
      if (file.windows_folder != windows) continue;
      const fs::path path = fs::path(folder) / file.name;
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(path, ec))) continue;
      if (!IsPlainFile(path)) {
        report.left_alone.push_back(path.string());
      } else if (fs::remove(path, ec)) {
        report.removed.push_back(path.string());
      } else {
        report.failed.push_back(path.string());
      }
    }
  };
  // The product folder counts only when its last name is "zovfp", and the shared folder only when
  // the uninstaller file is named "uninstallzov5". "/home/u/.local/lib/quillcart/uninstallzov5"
  // gives "/home/u/.local/lib/quillcart".
  remove_files(product_folder, fs::path(product_folder).filename() == kProductFolderName, false);
  remove_files(windows_folder, uninstaller_path.filename() == kUninstallerName, true);
  std::error_code ec;
  // The folder is removed only when it is a real folder rather than a link, and only once it is
  // empty.
  if (!product_folder.empty() && fs::path(product_folder).filename() == kProductFolderName &&
      fs::is_directory(fs::symlink_status(product_folder, ec)) && fs::remove(product_folder, ec))
    report.removed.push_back(product_folder);  // only once emptied
  // A file that stayed keeps the store's record of the installation, so
  // that the uninstaller can be run again.
  if (!report.failed.empty()) return report;

  struct StoreValue {
    std::uint32_t root;
    const char* key;
    const char* name;
  };
  for (const StoreValue& value : {StoreValue{kUserRoot, kMenusKeyPath, "menuZovMain"},
                                  StoreValue{kUserRoot, kCommandsKeyPath, "commandZov"},
                                  StoreValue{kMachineRoot, kProductKeyPath, "ZOVDir"}}) {
    std::string label = std::string(value.key) + "\\" + value.name;
    long status = DeleteRegistryValue(value.root, value.key, value.name);
    if (status == kStatusOk) report.removed.push_back(label);
    // A value already gone (kStatusNotFound) is reported neither as removed nor as failed.
    if (status != kStatusOk && status != kStatusNotFound) report.failed.push_back(label);
  }
  long status = DeleteRegistryKey(kMachineRoot, kUninstallKeyPath);
  if (status == kStatusOk) report.removed.push_back(kUninstallKeyPath);
  if (status != kStatusOk && status != kStatusNotFound) report.failed.push_back(kUninstallKeyPath);

  // A folder or file left alone counts as something installed, so this is true only when every
  // list stayed empty.
  report.nothing_installed = report.removed.empty() && report.left_alone.empty() && report.failed.empty();
  return report;
}

InstallResult RunInstallation(const SetupFolders& folders, const InstallCallbacks& callbacks) {
  InstallResult result;
  // Progress runs 2, 20, 80, 90 and 100, and the steps each value announces happen in that order.
  auto report = [&](int progress, const char* status) {
    if (callbacks.report) callbacks.report(progress, status);
  };
  report(2, "");
  // Without an editor host to install into, nothing is asked or written.
  const std::string product_folder = ProductComponentFolder(folders);
  if (product_folder.empty()) {
    result.error = MissingEditorError(folders);
    return result;
  }
  if (PreviousVersionPresent()) {
    // A missing callback counts as No, so nothing is removed or written.
    if (!callbacks.confirm_removal || !callbacks.confirm_removal()) {
      result.outcome = InstallOutcome::kDeclined;
      return result;
    }
    // No later failure puts the earlier version back.
    result.left_alone = RemovePreviousVersion();
  }
  // The files first: the menu command and ZOVDir must never name a folder
  // that is not filled, or the editor would take it over its own components.
  report(20, kStatusCopying);
  FileTransaction files;
  if (!StageProductFiles(folders, product_folder, files)) {
    result.error = kErrorCopying;
    return result;
  }
  // Taken after the files are placed and before any store write. A failed store step restores it
  // and returns, and the transaction's destructor then takes the files back.
  const StoreSnapshot before;
  report(80, kStatusRegistry);
  if (!RegisterFrontPageCommand(product_folder)) {
    before.Restore();
    result.error = kErrorRegistry;
    return result;
  }
  report(90, kStatusUninstall);
  if (!CreateUninstallEntry(folders.windows_folder, product_folder)) {
    before.Restore();
    result.error = kErrorUninstall;
    return result;
  }
  // Only here do the replaced files go; until then any return rolls back both the files and the
  // store.
  files.Keep();
  report(100, kStatusComplete);
  result.outcome = InstallOutcome::kInstalled;
  return result;
}

}  // namespace quillcart::setup
