/*
 * Tests the installer's steps against a machine built inside a temporary folder. The fixture lays
 * out an install medium, a shared folder and a components record naming an editor program, then
 * drives the editor lookup, RunInstallation, single-file copies and RemoveInstallation. Machine()
 * snapshots the files under the editor and shared folders plus the store values an installation
 * writes, so a failing or declined run can be shown to leave that snapshot equal. Install() logs
 * each progress report in reports_ and answers the removal question with a fixed reply. RunProgram
 * spawns the built setup and uninstaller with the fixture's folders passed through environment
 * variables, so exit codes and output can be checked too.
 */
#include "installer/setup_steps.h"
#include "quillcart_test_paths.h"
#include "services/endpoints.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "services/store.h"
#include "tests/support/temp_store.h"

// posix_spawn is handed this environment, so variables set with setenv just before a spawn reach
// the child.
extern char** environ;

namespace quillcart::setup {
namespace {

namespace fs = std::filesystem;
using quillcart::testing::StoreTest;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, which
// several checks compare against.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are made first so callers can name paths of any depth; the binary ofstream
// truncates any earlier content.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The read status is dropped and only the text is returned; the tests treat an absent value as the
// empty string here.
std::string Value(std::uint32_t root, const std::string& key, const std::string& name) {
  std::string text;
  ReadRegistryText(root, key, name, text);
  return text;
}

// Lists only the direct entries by file name, without recursing; the throwing directory_iterator
// means a missing folder raises filesystem_error rather than giving an empty set.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A machine in a temporary folder: the installation medium, the shared data
// folder, and an editor host recorded as FrontPage 2002.
class SetupTest : public StoreTest {
 protected:
  // Every path lives under the store's temporary folder, so each test starts from an empty
  // machine. Each medium file holds "new " plus its name, which lets ExpectInstalled tell a fresh
  // copy from any older content.
  void SetUp() override {
    root_ = store_.folder();
    folders_.medium = root_ + "/medium/fp";
    folders_.windows_folder = root_ + "/shared";
    folders_.records_folder = root_ + "/records";
    for (const InstallFile& file : InstallFiles()) Write(folders_.medium + "/" + file.name, std::string("new ") + file.name);
    RecordEditor(kFrontPage2002Component);
  }

  // Replaces components.ini with a single [Components] entry mapping code to the editor program.
  // The program file is created only when missing, because the lookups treat a record whose
  // program is gone as no editor at all.
  void RecordEditor(const std::string& code) {
    Write(folders_.records_folder + "/components.ini",
          "[Components]\n" + code + "=" + EditorProgram() + "\n");
    if (!fs::exists(EditorProgram())) Write(EditorProgram(), "the editor");
  }

  std::string EditorProgram() const { return root_ + "/editor/quillcart-editor"; }

  // What the machine holds: every file under the fixture's folders but the
  // store, with its text, and the store values an installation writes.
  std::map<std::string, std::string> Machine() const {
    // Folders are recorded as "(folder)" so that an empty folder created by a run still changes
    // the snapshot. The error_code form lets a missing folder add nothing instead of throwing, and
    // the walk stops at the first error.
    std::map<std::string, std::string> state;
    for (const std::string& folder : {root_ + "/editor", folders_.windows_folder}) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        state[it->path().string()] = it->is_regular_file() ? Slurp(it->path()) : "(folder)";
    }
    // Key existence is recorded alongside the values, so a run that only creates an empty key is
    // still caught.
    state["menuZovMain"] = Value(kUserRoot, kMenusKeyPath, "menuZovMain");
    state["commandZov"] = Value(kUserRoot, kCommandsKeyPath, "commandZov");
    state["ZOVDir"] = ReadProductValue("ZOVDir");
    state["InstallLocation"] = Value(kMachineRoot, kUninstallKeyPath, "InstallLocation");
    state["menus key"] = RegistryKeyExists(kUserRoot, kMenusKeyPath) ? "yes" : "no";
    state["uninstall key"] = RegistryKeyExists(kMachineRoot, kUninstallKeyPath) ? "yes" : "no";
    return state;
  }

  // Sits beside the recorded program's folder: the program root_/editor/quillcart-editor gives
  // root_/editor/components/zovfp, the same rule checked against /opt/fp2002 in the lookup test.
  std::string ProductFolder() const { return root_ + "/editor/components/zovfp"; }

  // An earlier version as it was installed: its menu and commands, its
  // folder with its files and an empty "tryout", its uninstaller beside.
  std::string PlantEarlierVersion() {
    // The commands are written from 98 to 111 while removal is expected to clear only 99 to 110,
    // so each end of the range is tested from both sides.
    WriteRegistryText(kUserRoot, kMenusKeyPath, "menu99", "menu99=2,,1,&Quillcart,Table");
    for (int n = 98; n <= 111; ++n)
      WriteRegistryText(kUserRoot, kCommandsKeyPath, "command" + std::to_string(n), "old");
    WriteRegistryTexts(kMachineRoot, kEarlierUninstallKeyPath, {{"DisplayName", "old"}, {"UninstallString", "old"}});
    // keep.txt is a foreign file in the same parent folder; it has to survive the earlier
    // version's removal.
    std::string base = root_ + "/programs";
    std::string folder = base + "/Oxmoor, Inc./Quillcart For FrontPage";
    for (const char* name : {"zov.exe", "zovfp.dll", "zovcust.dll", "Zovfp.GID"}) Write(folder + "/" + name, "old");
    fs::create_directories(folder + "/tryout");
    Write(base + "/zovuninstall.exe", "old");
    Write(base + "/keep.txt", "mine");
    // The stored ZOVDir is how an installation finds this earlier folder; the tests that follow
    // repoint it to check what removal will and won't delete.
    WriteProductValue("ZOVDir", folder);
    return folder;
  }

  // questions may be null; when given, it counts every time RunInstallation asks about removing an
  // earlier version, so a test can prove no question was asked.
  InstallResult Install(bool answer_yes, int* questions = nullptr) {
    InstallCallbacks callbacks;
    callbacks.report = [this](int progress, const std::string& status) { reports_.emplace_back(progress, status); };
    callbacks.confirm_removal = [answer_yes, questions] {
      if (questions) ++*questions;
      return answer_yes;
    };
    return RunInstallation(folders_, callbacks);
  }

  // Each file's destination is picked by its windows_folder flag, and its content must be exactly
  // what SetUp put on the medium. The command value embeds the product folder followed by "/zov",
  // so it changes with the fixture's root.
  void ExpectInstalled() {
    for (const InstallFile& file : InstallFiles()) {
      fs::path target = fs::path(file.windows_folder ? folders_.windows_folder : ProductFolder()) / file.name;
      EXPECT_EQ(Slurp(target), std::string("new ") + file.name) << target;
    }
    EXPECT_EQ(Value(kUserRoot, kMenusKeyPath, "menuZovMain"), "menuZovMain=2,,1,&Quillcart,Table");
    EXPECT_EQ(Value(kUserRoot, kCommandsKeyPath, "commandZov"),
              "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"" + ProductFolder() +
                  "/zov\",,0,\"Displays the Quillcart Toolbar\", ");
    EXPECT_EQ(ReadProductValue("ZOVDir"), ProductFolder());
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "DisplayName"), "Quillcart FrontPage Version 5.0");
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "UninstallString"), folders_.windows_folder + "/uninstallzov5");
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "DisplayVersion"), "5.0");
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "Publisher"), "Oxmoor, Inc.");
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "InstallLocation"), ProductFolder());
    // The maker's site, not a folder of the medium that may be gone tomorrow.
    EXPECT_EQ(Value(kMachineRoot, kUninstallKeyPath, "URLInfoAbout"), "https://www.quillcart.example/");
  }

  std::string root_;
  SetupFolders folders_;
  // Never cleared within a test, so reports from consecutive Install calls accumulate; the checks
  // read either the first run's full list or back().
  std::vector<std::pair<int, std::string>> reports_;
};

TEST_F(SetupTest, FindsTheEditorInTheOrderOfTheLookUps) {
  struct Case {
    const char* records;   // components.ini, or null for none
    const char* frontpg;   // frontpg.ini in the shared folder, or null
    const char* vermeer;   // vermeer.ini, or null
    const char* version;   // expected; empty: not found
    bool component_folder;
  };
  // The recorded programs exist: a record of a removed one is no editor.
  for (const char* program : {"/opt/fp2000/editor", "/opt/fp2002/editor"}) Write(root_ + program, "editor");
  const std::string both = std::string("[Components]\n") + kFrontPage2000Component + "=" + root_ +
                           "/opt/fp2000/editor\n" + kFrontPage2002Component + "=" + root_ + "/opt/fp2002/editor\n";
  const std::string only2000 =
      std::string("[Components]\n") + kFrontPage2000Component + "=" + root_ + "/opt/fp2000/editor\n";
  const Case cases[] = {
      {both.c_str(), "[FrontPage 3.0]\nFrontPageRoot=/opt/fp98\n", nullptr, "FrontPage 2002", true},
      {only2000.c_str(), nullptr, nullptr, "FrontPage 2000", true},
      {nullptr, "[FrontPage 2.0]\nFrontPageRoot=/opt/fp97\n[FrontPage 3.0]\nFrontPageRoot=/opt/fp98\n", nullptr,
       "FrontPage 98", false},
      {nullptr, "[FrontPage 1.1]\nFrontPageRoot=/opt/fp11\n[FrontPage 2.0]\nFrontPageRoot=/opt/fp97\n", nullptr,
       "FrontPage 97", false},
      {nullptr, "[FrontPage 1.1]\nFrontPageRoot=/opt/fp11\n", "[FrontPage]\nFrontPageRoot=/opt/fp10\n",
       "FrontPage 1.1", false},
      {nullptr, "[Other]\nFrontPageRoot=/x\n", "[FrontPage]\nFrontPageRoot=/opt/fp10\n", "FrontPage 1.0", false},
      {"[Components]\n{00000000-0000-0000-0000-000000000000}=/opt/other/x\n", nullptr, nullptr, "", false},
  };
  for (const Case& c : cases) {
    // Records and the shared folder are wiped before every case, so ini files from the previous
    // case cannot decide this one.
    fs::remove_all(folders_.records_folder);
    fs::remove_all(folders_.windows_folder);
    if (c.records) Write(folders_.records_folder + "/components.ini", c.records);
    if (c.frontpg) Write(folders_.windows_folder + "/frontpg.ini", c.frontpg);
    if (c.vermeer) Write(folders_.windows_folder + "/vermeer.ini", c.vermeer);
    std::string root, version;
    // FindFrontPage must report success exactly when a version is expected, meaning a non-empty
    // expected string.
    EXPECT_EQ(FindFrontPage(folders_, root, version), *c.version != '\0') << c.version;
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(!ComponentFolder(folders_).empty(), c.component_folder) << c.version;
  }
  // With both components recorded, /opt/fp2002/editor wins and its sibling components/zovfp is
  // chosen.
  Write(folders_.records_folder + "/components.ini", both);
  EXPECT_EQ(ProductComponentFolder(folders_), root_ + "/opt/fp2002/components/zovfp");
}

TEST_F(SetupTest, InstallingTwiceOverwritesEverythingWithoutAsking) {
  int questions = 0;
  ASSERT_EQ(Install(true, &questions).outcome, InstallOutcome::kInstalled);
  // Progress runs 2 with no status, then 20 copying, 80 store, 90 uninstaller, 100 complete, and
  // no other reports come in between.
  const std::vector<std::pair<int, std::string>> expected = {
      {2, ""}, {20, kStatusCopying}, {80, kStatusRegistry}, {90, kStatusUninstall}, {100, kStatusComplete}};
  EXPECT_EQ(reports_, expected);
  ExpectInstalled();

  // The installed program and its command value are altered so the second run has to rewrite both;
  // ExpectInstalled then confirms they match the medium again.
  Write(ProductFolder() + "/zov", "changed");
  WriteRegistryText(kUserRoot, kCommandsKeyPath, "commandZov", "changed");
  ASSERT_EQ(Install(true, &questions).outcome, InstallOutcome::kInstalled);
  ExpectInstalled();
  EXPECT_EQ(questions, 0) << "the product itself never writes menu99";
  // Exactly the three installed names remain, so any leftover copy under another name would fail
  // this.
  EXPECT_EQ(Entries(ProductFolder()), (std::set<std::string>{"zov", "zovfp.inf", "libzovfp.so"}))
      << "no temporary copies are left behind";
}

// With an earlier version planted, one yes answer lets the install remove it. The earlier folder
// and the emptied folder above it go, while keep.txt beside them stays. left_alone is empty
// because every file in the earlier folder belonged to that version.
TEST_F(SetupTest, YesRemovesTheEarlierVersionAndOnlyIt) {
  std::string folder = PlantEarlierVersion();
  ASSERT_TRUE(PreviousVersionPresent());
  int questions = 0;
  InstallResult result = Install(true, &questions);
  ASSERT_EQ(result.outcome, InstallOutcome::kInstalled) << result.error;
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(result.left_alone.empty());
  ExpectInstalled();
  EXPECT_FALSE(PreviousVersionPresent());
  EXPECT_FALSE(fs::exists(folder)) << "its folder is removed once emptied";
  EXPECT_FALSE(fs::exists(root_ + "/programs/Oxmoor, Inc."));
  EXPECT_FALSE(fs::exists(root_ + "/programs/zovuninstall.exe"));
  EXPECT_EQ(Slurp(root_ + "/programs/keep.txt"), "mine");
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, kEarlierUninstallKeyPath));
  std::string text;
  for (int n = 99; n <= 110; ++n)
    EXPECT_EQ(ReadRegistryText(kUserRoot, kCommandsKeyPath, "command" + std::to_string(n), text), kStatusNotFound) << n;
  EXPECT_EQ(Value(kUserRoot, kCommandsKeyPath, "command98"), "old");
  EXPECT_EQ(Value(kUserRoot, kCommandsKeyPath, "command111"), "old");
}

// Declining leaves the earlier version untouched and creates neither the product folder nor the
// shared folder.
TEST_F(SetupTest, NoChangesNothing) {
  std::string folder = PlantEarlierVersion();
  InstallResult result = Install(false);
  EXPECT_EQ(result.outcome, InstallOutcome::kDeclined);
  EXPECT_TRUE(PreviousVersionPresent());
  EXPECT_EQ(Value(kUserRoot, kCommandsKeyPath, "command99"), "old");
  EXPECT_EQ(Slurp(folder + "/zov.exe"), "old");
  EXPECT_EQ(ReadProductValue("ZOVDir"), folder);
  EXPECT_EQ(Value(kUserRoot, kMenusKeyPath, "menuZovMain"), "");
  EXPECT_FALSE(fs::exists(ProductFolder()));
  EXPECT_FALSE(fs::exists(folders_.windows_folder));
}

// ZOVDir is repointed at a home folder of unrelated files. The install still succeeds; every entry
// there stays, and only letter.txt and photo.jpg are reported back in left_alone.
TEST_F(SetupTest, AStoredFolderOfOtherFilesLosesNone) {
  PlantEarlierVersion();
  std::string home = root_ + "/home";
  for (const char* name : {"letter.txt", "photo.jpg", "zovuninstall.exe"}) Write(home + "/" + name, "mine");
  fs::create_directories(home + "/tryout");
  WriteProductValue("ZOVDir", home);
  InstallResult result = Install(true);
  ASSERT_EQ(result.outcome, InstallOutcome::kInstalled) << result.error;
  EXPECT_EQ(Entries(home), (std::set<std::string>{"letter.txt", "photo.jpg", "zovuninstall.exe", "tryout"}));
  EXPECT_EQ(std::set<std::string>(result.left_alone.begin(), result.left_alone.end()),
            (std::set<std::string>{home + "/letter.txt", home + "/photo.jpg"}));
}

TEST_F(SetupTest, AReadOnlyTargetIsReplacedAndLeftWritable) {
  std::string target = folders_.windows_folder + "/help.zov";
  Write(target, "old help");
  // Mode 0444 blocks owner writes, so the copy has to replace the file despite this, and the
  // result must end up owner-writable.
  chmod(target.c_str(), 0444);
  ASSERT_TRUE(CopyInstallFile(folders_.medium, folders_.windows_folder, "help.zov"));
  EXPECT_EQ(Slurp(target), "new help.zov");
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_write) != fs::perms::none);
}

TEST_F(SetupTest, AFailingCopyIsReportedAndLeavesNothingHalfWritten) {
  // A folder in the place of a picture cannot be replaced by the file.
  Write(folders_.windows_folder + "/zovpurchase.gif/inside", "x");
  const std::map<std::string, std::string> before = Machine();
  InstallResult result = Install(true);
  EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
  EXPECT_EQ(result.error, kErrorCopying);
  // The last report is the copy step at 20, so progress stops at the failing stage.
  EXPECT_EQ(reports_.back(), (std::pair<int, std::string>{20, kStatusCopying}));
  EXPECT_EQ(InstallationErrorMessage(result.error),
            "An error occured while installing Quillcart.  Contact Quillcart Support for help (" + MakerPage("") +
                ").\n\nError copying files");
  // Nothing stays: no file copied before it, no folder made for them, no
  // temporary copy, no store value.
  EXPECT_EQ(Machine(), before);
  // Only the blocking folder remains in the shared folder; no product folder was made under the
  // editor.
  EXPECT_EQ(Entries(folders_.windows_folder), (std::set<std::string>{"zovpurchase.gif"}));
  EXPECT_FALSE(fs::exists(root_ + "/editor/components"));

  // A source absent from the medium makes the single copy return false without creating the
  // target.
  EXPECT_FALSE(CopyInstallFile(folders_.medium, folders_.windows_folder, "missing.gif"));
  EXPECT_FALSE(fs::exists(folders_.windows_folder + "/missing.gif"));
}

// A failed reinstallation leaves the earlier installation whole: the files it
// had replaced come back, and the values keep naming them.
TEST_F(SetupTest, AFailedReinstallationKeepsTheInstalledOne) {
  ASSERT_EQ(Install(true).outcome, InstallOutcome::kInstalled);
  // Every medium file now holds "newer" and help.zov is deleted, so the second run replaces some
  // files before it fails.
  for (const InstallFile& file : InstallFiles()) Write(folders_.medium + "/" + file.name, "newer");
  fs::remove(folders_.medium + "/help.zov");
  const std::map<std::string, std::string> before = Machine();
  InstallResult result = Install(true);
  EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
  EXPECT_EQ(result.error, kErrorCopying);
  // Matching the snapshot taken after the first install proves the replaced files were restored;
  // ExpectInstalled then confirms their content.
  EXPECT_EQ(Machine(), before);
  ExpectInstalled();
}

// Without an editor host to install into, setup says which case it is, and
// writes nothing: no folder, no file, no store value.
TEST_F(SetupTest, WithoutAnEditorHostNothingIsWritten) {
  // The cases run in order without a reset, and each arrange step rewrites or removes the record
  // itself. MissingEditorError must give the same text the failed run returned, without running an
  // install.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
  };
  // Never created, so the third case records a program that does not exist; the last checks in the
  // loop confirm setup does not create it either.
  const std::string gone = root_ + "/removed-build/bin/quillcart-editor";
  const Case cases[] = {
      {"OtherComponentOnly", [this] { RecordEditor("{00000000-0000-0000-0000-000000000000}"); }, kErrorNoEditor},
      {"NoRecordAtAll", [this] { fs::remove_all(folders_.records_folder); }, kErrorNoEditor},
      {"RecordedProgramRemoved",
       [this, gone] {
         Write(folders_.records_folder + "/components.ini",
               std::string("[Components]\n") + kFrontPage2002Component + "=" + gone + "\n");
       },
       EditorGoneError(gone)},
  };
  for (const Case& c : cases) {
    c.arrange();
    const std::map<std::string, std::string> before = Machine();
    InstallResult result = Install(true);
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(MissingEditorError(folders_), c.error) << c.name;
    EXPECT_EQ(Machine(), before) << c.name;
    EXPECT_FALSE(RegistryKeyExists(kUserRoot, kMenusKeyPath)) << c.name;
    EXPECT_FALSE(fs::exists(folders_.windows_folder)) << c.name;
    EXPECT_FALSE(fs::exists(root_ + "/removed-build")) << c.name;
  }
  // The message names the missing program followed by ", no longer exists".
  EXPECT_NE(EditorGoneError(gone).find(gone + ", no longer exists"), std::string::npos);
}

struct RunResult {
  // Stays -1 when the spawn fails or the child does not exit normally.
  int code = -1;
  std::string out;
  std::string err;
};

// A program of the build run against the fixture's machine.
RunResult RunProgram(const std::string& root, std::string binary, const SetupFolders& folders,
                     std::vector<std::string> args, const char* platform = nullptr) {
  RunResult result;
  // Both streams are redirected into files under the fixture root, truncated on every run, and
  // read back after the child ends.
  const std::string out_path = root + "/stdout", err_path = root + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // binary and args are taken by value, so data() yields writable buffers that outlive the spawn
  // call.
  std::vector<char*> argv{binary.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The folders reach the child only through the environment, so they are set in this process just
  // before the spawn and removed right after.
  setenv("QUILLCART_SHARED_DIR", folders.windows_folder.c_str(), 1);
  setenv("QUILLCART_EDITOR_RECORDS", folders.records_folder.c_str(), 1);
  const char* old_platform = std::getenv("QT_QPA_PLATFORM");
  std::string saved_platform = old_platform ? old_platform : "";
  // QT_QPA_PLATFORM changes only when a platform is passed, and its earlier value (or absence) is
  // restored afterwards.
  if (platform) setenv("QT_QPA_PLATFORM", platform, 1);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("QUILLCART_SHARED_DIR");
  unsetenv("QUILLCART_EDITOR_RECORDS");
  if (platform) {
    if (old_platform) setenv("QT_QPA_PLATFORM", saved_platform.c_str(), 1);
    else unsetenv("QT_QPA_PLATFORM");
  }
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(out_path);
  result.err = Slurp(err_path);
  return result;
}

// The program run unattended, from a copy placed beside its medium.
TEST_F(SetupTest, UnattendedExitCodes) {
  // The run first declines because it has no permission to remove the earlier version, then
  // installs with --remove-earlier, and finally fails once help.zov is taken from the medium.
  fs::copy_file(QUILLCART_BINARY_DIR "/bin/setup", root_ + "/medium/setup");
  auto run = [this](std::vector<std::string> args) {
    RunResult result = RunProgram(root_, root_ + "/medium/setup", folders_, std::move(args));
    return std::pair<int, std::string>(result.code, result.err);
  };
  PlantEarlierVersion();
  auto declined = run({"--unattended"});
  EXPECT_NE(declined.first, 0);
  EXPECT_NE(declined.second.find("A previous version of Quillcart exists"), std::string::npos) << declined.second;
  EXPECT_FALSE(fs::exists(ProductFolder()));

  auto installed = run({"--unattended", "--remove-earlier"});
  EXPECT_EQ(installed.first, 0) << installed.second;
  ExpectInstalled();

  fs::remove(folders_.medium + "/help.zov");
  auto failed = run({"--unattended"});
  EXPECT_NE(failed.first, 0);
  EXPECT_NE(failed.second.find("Error copying files"), std::string::npos) << failed.second;
}

// The medium the build assembles, installed by its own setup, then removed
// by the uninstaller setup installed.
TEST_F(SetupTest, TheBuiltMediumInstallsAndItsUninstallerRemovesOnlySetupsOwn) {
  // Each installed file must match the build's medium byte for byte, which ties the test to the
  // files the build actually assembles.
  const std::string medium = QUILLCART_BINARY_DIR "/medium";
  folders_.medium = medium + "/fp";
  RunResult setup = RunProgram(root_, medium + "/setup", folders_, {"--unattended"});
  ASSERT_EQ(setup.code, 0) << setup.err;
  std::vector<fs::path> targets;
  for (const InstallFile& file : InstallFiles()) {
    targets.push_back(fs::path(file.windows_folder ? folders_.windows_folder : ProductFolder()) / file.name);
    ASSERT_TRUE(fs::exists(targets.back())) << targets.back();
    EXPECT_EQ(Slurp(targets.back()), Slurp(folders_.medium + "/" + file.name)) << targets.back();
  }
  EXPECT_EQ(ReadProductValue("ZOVDir"), ProductFolder());

  // Someone else's files beside setup's, and someone else's store values
  // under the same keys.
  const std::vector<std::string> foreign = {ProductFolder() + "/notes.txt", folders_.windows_folder + "/mine.gif"};
  for (const std::string& path : foreign) Write(path, "mine");
  WriteRegistryText(kUserRoot, kMenusKeyPath, "menuOther", "other");
  WriteProductValue("Other", "kept");

  const std::string uninstaller = folders_.windows_folder + "/uninstallzov5";
  // Asked without a display, it cannot ask and removes nothing.
  RunResult asked = RunProgram(root_, uninstaller, folders_, {}, "no-such-platform");
  EXPECT_NE(asked.code, 0);
  EXPECT_NE(asked.err.find("nothing removed"), std::string::npos) << asked.err;
  for (const fs::path& target : targets) EXPECT_TRUE(fs::exists(target)) << target;

  RunResult removed = RunProgram(root_, uninstaller, folders_, {"--unattended"});
  ASSERT_EQ(removed.code, 0) << removed.err;
  for (const fs::path& target : targets) {
    EXPECT_FALSE(fs::exists(target)) << target;
    // Unattended removal prints one "removed: " line per file it deletes, with the full path.
    EXPECT_NE(removed.out.find("removed: " + target.string() + "\n"), std::string::npos) << removed.out;
  }
  for (const std::string& path : foreign) EXPECT_EQ(Slurp(path), "mine") << path;
  std::string text;
  EXPECT_EQ(ReadRegistryText(kUserRoot, kMenusKeyPath, "menuZovMain", text), kStatusNotFound);
  EXPECT_EQ(ReadRegistryText(kUserRoot, kCommandsKeyPath, "commandZov", text), kStatusNotFound);
  EXPECT_EQ(ReadProductValue("ZOVDir"), "");
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, kUninstallKeyPath));
  EXPECT_EQ(Value(kUserRoot, kMenusKeyPath, "menuOther"), "other");
  EXPECT_EQ(ReadProductValue("Other"), "kept");

  // Running the build's copy after everything is gone exits 0 and reports that nothing is
  // installed.
  RunResult again = RunProgram(root_, QUILLCART_BINARY_DIR "/bin/uninstallzov5", folders_, {"--unattended"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("not installed"), std::string::npos) << again.out;
}

// Removal trusts the store only as far as the folders setup itself makes.
TEST_F(SetupTest, RemovalDeletesOnlySetupsFilesFromSetupsFolders) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    bool product_files_go;
    bool windows_files_go;
  };
  const std::string elsewhere = root_ + "/elsewhere";
  // Each case damages one record before removal. A ZOVDir pointing elsewhere keeps the product
  // files in place. Deleting ZOVDir falls back to the uninstall entry's InstallLocation. Renaming
  // the recorded uninstaller keeps the shared files. In all four cases, the same-named files in
  // elsewhere must survive.
  const Case cases[] = {
      {"as installed", [] {}, true, true},
      {"ZOVDir names another folder",
       [&] { WriteProductValue("ZOVDir", elsewhere); }, false, true},
      {"no ZOVDir: the uninstall entry's location",
       [] { DeleteRegistryValue(kMachineRoot, kProductKeyPath, "ZOVDir"); }, true, true},
      {"the uninstaller recorded under another name",
       [this] {
         WriteRegistryText(kMachineRoot, kUninstallKeyPath, "UninstallString", folders_.windows_folder + "/rm");
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh install, so damage from one case cannot carry over to the
    // next.
    fs::remove_all(ProductFolder());
    fs::remove_all(folders_.windows_folder);
    fs::remove_all(elsewhere);
    ASSERT_EQ(Install(true).outcome, InstallOutcome::kInstalled);
    for (const InstallFile& file : InstallFiles()) Write(elsewhere + "/" + file.name, "mine");
    c.damage();
    UninstallReport report = RemoveInstallation();
    EXPECT_TRUE(report.failed.empty());
    for (const InstallFile& file : InstallFiles()) {
      bool goes = file.windows_folder ? c.windows_files_go : c.product_files_go;
      fs::path target = fs::path(file.windows_folder ? folders_.windows_folder : ProductFolder()) / file.name;
      EXPECT_EQ(fs::exists(target), !goes) << target;
      EXPECT_EQ(Slurp(elsewhere + "/" + file.name), "mine") << file.name;
    }
    EXPECT_EQ(fs::exists(ProductFolder()), !c.product_files_go) << "the product folder goes once emptied";
    EXPECT_FALSE(RegistryKeyExists(kMachineRoot, kUninstallKeyPath));
    EXPECT_EQ(ReadProductValue("ZOVDir"), "");
  }
}

TEST_F(SetupTest, RemovalLeavesALinkInPlaceOfAnInstalledFile) {
  ASSERT_EQ(Install(true).outcome, InstallOutcome::kInstalled);
  const std::string mine = root_ + "/mine.so";
  Write(mine, "mine");
  // The shared library is swapped for a link to a file outside the install. Removal keeps both the
  // link and its target and lists the link in left_alone, yet still removes help.zov.
  const std::string link = folders_.windows_folder + "/libzovcust.so";
  fs::remove(link);
  fs::create_symlink(mine, link);
  UninstallReport report = RemoveInstallation();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(mine), "mine");
  EXPECT_NE(std::find(report.left_alone.begin(), report.left_alone.end(), link), report.left_alone.end());
  EXPECT_FALSE(fs::exists(folders_.windows_folder + "/help.zov"));
}

}  // namespace
}  // namespace quillcart::setup
