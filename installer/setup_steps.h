#pragma once

// The installer's steps, without windows: finding the editor host, removing
// an earlier version, the store values of the menu command and the uninstall
// entry, and the copies from the installation medium. The windows of
// `setup` and its unattended mode run the same sequence (RunInstallation).
//
// What stands for what on this system:
// - Windows Installer's component look-up reads the editor host's record of
//   installed components: the file "components.ini" in the records folder,
//   section [Components], one "{component code}=full path of the component's
//   file" line each. A listed code counts as installed locally.
// - "frontpg.ini" and "vermeer.ini" are read from the Windows folder, as the
//   profile functions would find them.
// - The FrontPage root folder is the folder of the recorded file (the editor
//   host's program); its component folder is "components" there, the folder
//   the editor host loads its component packages from.
// - The Windows folder is the shared data folder where the library, the
//   pictures and help.zov live (what GetDllPath reports for the library).
// - The installation medium is the folder "fp" beside the setup program, or,
//   for the setup program installed with the product, the folder "fp"
//   beside the installed library.

#include <functional>
#include <string>
#include <vector>

#include "services/editor_record.h"

namespace quillcart::setup {

inline constexpr const char* kMenusKeyPath = "Software\\Microsoft\\FrontPage\\Editor\\Init Menus";
inline constexpr const char* kCommandsKeyPath = "Software\\Microsoft\\FrontPage\\Editor\\Init Commands";
inline constexpr const char* kUninstallKeyPath =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillcart Version 5.0";
inline constexpr const char* kEarlierUninstallKeyPath =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillcart For FrontPage";

// The editor host records itself under the newer code (services/editor_record.h).
inline constexpr const char* kFrontPage2002Component = kEditorComponentCode;
inline constexpr const char* kFrontPage2000Component = "{3479E821-B61B-11D1-998C-00A0C90A43B3}";

// Status texts and error texts of the installing window.
inline constexpr const char* kStatusRegistry = "Creating Registry Entries";
inline constexpr const char* kStatusCopying = "Copying Files";
inline constexpr const char* kStatusUninstall = "Creating Uninstall";
inline constexpr const char* kStatusComplete = "Installation Complete";
inline constexpr const char* kErrorRegistry = "Error creating registry entries";
inline constexpr const char* kErrorCopying = "Error copying files";
inline constexpr const char* kErrorUninstall = "Error creating uninstall";
inline constexpr const char* kErrorNoEditor =
    "No page editor has recorded itself on this computer, so there is nothing to install Quillcart into.  "
    "Start the Quillcart page editor (quillcart-editor) once, close it, and run setup again.";
// The error text when the recorded editor program `program` no longer exists.
std::string EditorGoneError(const std::string& program);

// The removal question (caption "ZOV Warning").
std::string RemovalQuestion();
// The installation error message for the error text of the failed step
// (caption "Installation Error...").
std::string InstallationErrorMessage(const std::string& error_text);

struct SetupFolders {
  std::string medium;          // the product files to copy
  std::string windows_folder;  // the shared data folder
  std::string records_folder;  // the editor host's installation records
};

// The folders of this machine: the medium beside the program (else beside the
// installed library);
// $QUILLCART_SHARED_DIR or ~/.local/lib/quillcart for the shared data folder;
// $QUILLCART_EDITOR_RECORDS or $XDG_DATA_HOME/quillcart-editor for the records.
SetupFolders DefaultFolders();

// One file of the medium and whether it goes to the Windows folder (else to
// the product component folder), in the order of copying.
struct InstallFile {
  const char* name;
  bool windows_folder;
};
const std::vector<InstallFile>& InstallFiles();

bool PreviousVersionPresent();
// True when the editor host's record holds `component_code` and the recorded
// file still exists (a removed build or package counts as not installed);
// `folder` is then the file's folder.
bool MsiComponentFolder(const SetupFolders& folders, const std::string& component_code, std::string& folder);
bool FindFrontPage(const SetupFolders& folders, std::string& root, std::string& version);
// The editor host's component folder; empty when no editor host of a
// supported version was found.
std::string ComponentFolder(const SetupFolders& folders);
// ComponentFolder + "/zovfp"; empty with it.
std::string ProductComponentFolder(const SetupFolders& folders);
// Why there is no product component folder, as the error text to show:
// EditorGoneError when a recorded editor program has gone, else
// kErrorNoEditor. Empty when there is a product component folder.
std::string MissingEditorError(const SetupFolders& folders);

// The data of `commandZov` for the toolbar program in `product_folder`.
std::string CommandZovText(const std::string& product_folder);
bool RegisterFrontPageCommand(const std::string& product_folder);
bool CreateUninstallEntry(const std::string& windows_folder, const std::string& product_folder);
// The support address of the uninstall entry: the maker's web site, which
// outlives the medium and every local folder.
std::string SupportAddress();

// Copies one file, replacing a read-only target; the target only ever holds
// the old or the whole new file.
bool CopyInstallFile(const std::string& source_folder, const std::string& target_folder,
                     const std::string& name);
// Copies every file of InstallFiles() or none: each is first copied beside
// its target, and only when all copies are there do they replace their
// targets. On failure every folder it made and every file it placed or
// replaced is as it was.
bool CopyProductFiles(const SetupFolders& folders, const std::string& product_folder);

// Removes the earlier version's store values and its files. Returns the
// paths it found but left alone (files that are not the earlier version's).
std::vector<std::string> RemovePreviousVersion();

// What uninstallzov5 did: the paths and store values it removed, what it
// found but left alone (not setup's own), and what it could not remove.
struct UninstallReport {
  std::vector<std::string> removed;
  std::vector<std::string> left_alone;
  std::vector<std::string> failed;
  bool nothing_installed = false;  // no store value of an installation found
};

// Undoes RunInstallation: deletes the files of InstallFiles() from the
// product component folder (`ZOVDir`, else the uninstall entry's
// `InstallLocation`) and the Windows folder (that of the entry's
// `UninstallString`), the product component folder once empty, and the
// store values setup wrote. A recorded folder that is not setup's ("zovfp",
// the uninstaller's own folder) loses no file; a file that is not a plain
// file is left alone. When a file cannot be deleted the store values stay.
UninstallReport RemoveInstallation();

enum class InstallOutcome { kInstalled, kDeclined, kFailed };

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::kFailed;
  std::string error;                  // the failed step's error text
  std::vector<std::string> left_alone;  // from RemovePreviousVersion
};

struct InstallCallbacks {
  // Progress (0-100) and status text of the installing window.
  std::function<void(int progress, const std::string& status)> report;
  // The removal question; true for Yes.
  std::function<bool()> confirm_removal;
};

// The installing window's sequence. Nothing is written before the editor host
// is found and every product file is copied; the store values come after the
// files, and a failure at any step takes back the files and values of the run,
// leaving store and editor as they were.
InstallResult RunInstallation(const SetupFolders& folders, const InstallCallbacks& callbacks);

}  // namespace quillcart::setup
