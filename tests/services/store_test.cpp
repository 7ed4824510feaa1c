/*
 * Tests the settings store, which keeps registry-style keys and values in an SQLite file: text
 * values read and written, names and key paths folded for case, separate user and machine roots,
 * key deletion and listing, key path bounds, and per-account subkeys. Further tests cover where
 * the file lives and how the store behaves when the file is broken, read-only, changed by another
 * program, or used by many processes and threads at once. Most tests use the StoreTest fixture,
 * whose store_ gives the file's path and folder. Helpers here open the file directly with SQLite
 * to write or read rows of reg_values behind the store's back.
 */
#include "services/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "services/account.h"
#include "services/text_ops.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using testing::StoreTest;

// Puts raw bytes into a value behind the store's back, as another program
// writing the data with a byte count of its own would.
void PutRawValue(const std::string& store_path, const std::string& key_path,
                 const std::string& name, const std::string& data) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store_path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The row is matched by the folded key path and name as the store keeps them, so it must exist
  // already; callers write a placeholder value first.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "UPDATE reg_values SET data=?1 WHERE root=?2 AND path_fold=?3"
                               " AND name_fold=?4",
                               -1, &st, nullptr),
            SQLITE_OK);
  // Bound as a blob with its own length, so NUL bytes and high bytes in data reach the file
  // unchanged.
  sqlite3_bind_blob(st, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
  // Only a value of the machine root is changed.
  sqlite3_bind_int64(st, 2, kMachineRoot);
  std::string path_fold = FoldCase(key_path), name_fold = FoldCase(name);
  sqlite3_bind_blob(st, 3, path_fold.data(), static_cast<int>(path_fold.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(st, 4, name_fold.data(), static_cast<int>(name_fold.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  // Exactly one row must change; none would mean the placeholder was never written.
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Reads one value through ReadRegistryText, returning the text and, when status is given, passing
// the call's status out.
std::string Read(std::uint32_t root, const std::string& key_path, const std::string& name,
                 long* status = nullptr) {
  // Starts non-empty so each test can see that the read empties the text, even when the value is
  // missing or the path refused.
  std::string text = "not emptied";
  long rc = ReadRegistryText(root, key_path, name, text);
  if (status) *status = rc;
  return text;
}

// Uses the StoreTest fixture unchanged; store_ names the file that PutRawValue reaches into.
class RegistryTextTest : public StoreTest {};

// Three ways a value can be missing, each of which must read as the empty text with not-found
// rather than another error.
TEST_F(RegistryTextTest, MissingValuesReadEmptyWithNotFound) {
  ASSERT_EQ(WriteProductValue("Present", "x"), kStatusOk);
  struct Case {
    const char* what;
    std::string key_path;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{
           {"never-written value in an existing key", kProductKeyPath, "NeverWritten"},
           {"value in a missing key", std::string(kProductKeyPath) + "\\Missing", "Present"},
           {"value in a missing top key", "Nowhere", "Present"},
       }) {
    SCOPED_TRACE(c.what);
    long status = -1;
    EXPECT_EQ(Read(kMachineRoot, c.key_path, c.name, &status), "");
    EXPECT_EQ(status, kStatusNotFound);
  }
  // The product-key shorthand reads a missing value as the empty text too.
  EXPECT_EQ(ReadProductValue("NeverWritten"), "");
}

// Data another program wrote may hold NULs: the text ends at the first one, and bytes above 0x7F
// pass through unchanged.
TEST_F(RegistryTextTest, DataIsReadUpToTheFirstNul) {
  struct Case {
    const char* what;
    std::string data;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {"without a terminating NUL", "http://x/o", "http://x/o"},
           {"with a terminating NUL", std::string("http://x/o\0", 11), "http://x/o"},
           {"with bytes after a NUL", std::string("abc\0def\0", 8), "abc"},
           {"only a NUL", std::string(1, '\0'), ""},
           {"high bytes", "Caf\xE9 \x80", "Caf\xE9 \x80"},
       }) {
    SCOPED_TRACE(c.what);
    // The placeholder write creates the row that PutRawValue then overwrites.
    ASSERT_EQ(WriteProductValue("Raw", "placeholder"), kStatusOk);
    PutRawValue(store_.path(), kProductKeyPath, "Raw", c.data);
    long status = -1;
    EXPECT_EQ(Read(kMachineRoot, kProductKeyPath, "Raw", &status), c.text);
    EXPECT_EQ(status, kStatusOk);
  }
}

// A text with an embedded NUL is accepted by the write; reading it back yields only the part
// before the NUL.
TEST_F(RegistryTextTest, WriteKeepsTheTextsBytesAndReadStopsAtANul) {
  ASSERT_EQ(WriteProductValue("WithNul", std::string("ab\0cd", 5)), kStatusOk);
  EXPECT_EQ(ReadProductValue("WithNul"), "ab");
}

// Writing to a four-level path creates a key at each level but none below the last, and the empty
// value itself exists.
TEST_F(RegistryTextTest, EmptyTextCreatesTheValueAndItsKeys) {
  const std::string path = "Software\\Deep\\Er\\Key";
  ASSERT_EQ(WriteRegistryText(kMachineRoot, path, "Blank", ""), kStatusOk);
  long status = -1;
  EXPECT_EQ(Read(kMachineRoot, path, "Blank", &status), "");
  EXPECT_EQ(status, kStatusOk) << "the value exists, with no data";
  for (const char* key : {"Software", "Software\\Deep", "Software\\Deep\\Er", "Software\\Deep\\Er\\Key"})
    EXPECT_TRUE(RegistryKeyExists(kMachineRoot, key)) << key;
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, "Software\\Deep\\Er\\Key\\Below"));
}

// A shorter text replaces a longer one whole, with no tail of the old bytes left, and the empty
// text replaces it as well.
TEST_F(RegistryTextTest, OverwriteReplacesTheWholeValue) {
  ASSERT_EQ(WriteProductValue("nAdminURL", "https://long.example/a/admin.dll"), kStatusOk);
  ASSERT_EQ(WriteProductValue("nAdminURL", "short"), kStatusOk);
  EXPECT_EQ(ReadProductValue("nAdminURL"), "short");
  ASSERT_EQ(WriteProductValue("nAdminURL", ""), kStatusOk);
  EXPECT_EQ(ReadProductValue("nAdminURL"), "");
}

TEST_F(RegistryTextTest, NamesAndKeyPathsIgnoreLetterCase) {
  ASSERT_EQ(WriteProductValue("nCGIPATH", "http://a/o/order.dll"), kStatusOk);
  EXPECT_EQ(ReadProductValue("nCGIPath"), "http://a/o/order.dll");
  ASSERT_EQ(WriteProductValue("ncgipath", "http://b/o/order.dll"), kStatusOk);
  EXPECT_EQ(ReadProductValue("NCGIPATH"), "http://b/o/order.dll") << "one value, not two";

  // Key paths fold too: an upper-case spelling of the product key path writes into the same key
  // the product helpers read.
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "SOFTWARE\\OXMOOR, INC.\\QUILLCART", "Zov50Tutorial", "done"),
            kStatusOk);
  EXPECT_EQ(ReadProductValue("zov50tutorial"), "done");
  EXPECT_TRUE(RegistryKeyExists(kMachineRoot, "software\\oxmoor, inc.\\quillcart"));

  // Accented capitals of the code page fold too.
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "Software\\\xC9T\xC9", "\xC0Name", "v"), kStatusOk);
  EXPECT_EQ(Read(kMachineRoot, "software\\\xE9t\xE9", "\xE0name"), "v");
}

// Root 0 reads and writes the machine root, while the user root keeps values of its own under the
// same path and name.
TEST_F(RegistryTextTest, RootsAreSeparateAndZeroMeansMachine) {
  ASSERT_EQ(WriteRegistryText(kUserRoot, kToolbarKeyPath, "posX", "120"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kMachineRoot, kToolbarKeyPath, "posX", "7"), kStatusOk);
  EXPECT_EQ(Read(kUserRoot, kToolbarKeyPath, "posX"), "120");
  EXPECT_EQ(Read(kMachineRoot, kToolbarKeyPath, "posX"), "7");
  EXPECT_EQ(Read(0, kToolbarKeyPath, "posX"), "7");

  ASSERT_EQ(WriteRegistryText(0, kProductKeyPath, "ZOVDir", "/opt/quillcart"), kStatusOk);
  EXPECT_EQ(ReadProductValue("ZOVDir"), "/opt/quillcart");
  long status = -1;
  // A value written to the machine root is not found through the user root.
  EXPECT_EQ(Read(kUserRoot, kProductKeyPath, "ZOVDir", &status), "");
  EXPECT_EQ(status, kStatusNotFound);
}

// Five bad paths: empty, a leading separator, a trailing separator, an empty name between two
// separators, and an embedded NUL.
TEST_F(RegistryTextTest, InvalidKeyPathsAreRefused) {
  for (const std::string& path : {std::string(""), std::string("\\Software"), std::string("Software\\"),
                                  std::string("Software\\\\Quillcart"), std::string("Soft\0ware", 9)}) {
    SCOPED_TRACE(::testing::PrintToString(path));
    // Each bad path is refused by the write, the read and the existence check alike.
    EXPECT_EQ(WriteRegistryText(kMachineRoot, path, "Name", "v"), kStatusInvalidParameter);
    long status = -1;
    EXPECT_EQ(Read(kMachineRoot, path, "Name", &status), "");
    EXPECT_EQ(status, kStatusInvalidParameter);
    EXPECT_FALSE(RegistryKeyExists(kMachineRoot, path));
  }
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, "Software")) << "a refused write creates nothing";
}

// Deleting matches the folded path, removes the key with its subkeys, and leaves a sibling whose
// name only begins alike, the same path in the other root, and the parent key.
TEST_F(RegistryTextTest, DeleteRemovesTheKeyAndEverythingBelowOnly) {
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "A\\B", "v", "1"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "A\\B\\C", "v", "2"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "A\\BC", "v", "3"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, "A\\B", "v", "4"), kStatusOk);
  EXPECT_EQ(DeleteRegistryKey(kMachineRoot, "a\\b"), kStatusOk);
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, "A\\B"));
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, "A\\B\\C"));
  EXPECT_EQ(Read(kMachineRoot, "A\\B\\C", "v"), "");
  EXPECT_EQ(Read(kMachineRoot, "A\\BC", "v"), "3") << "a sibling with the same prefix stays";
  EXPECT_EQ(Read(kUserRoot, "A\\B", "v"), "4");
  EXPECT_TRUE(RegistryKeyExists(kMachineRoot, "A"));
  // A second delete finds nothing and reports not-found.
  EXPECT_EQ(DeleteRegistryKey(kMachineRoot, "A\\B"), kStatusNotFound);
}

// Only the named key's own values in the named root are listed; the subkey's and the machine
// root's are left out.
TEST_F(RegistryTextTest, KeyValuesListOneKeyOfOneRootByName) {
  ASSERT_EQ(WriteRegistryText(kUserRoot, "Menus", "menuB", "2"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, "Menus", "menua", std::string("1\0x", 3)), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, "Menus\\Sub", "menuC", "3"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "Menus", "menuD", "4"), kStatusOk);
  std::vector<StoreValue> values = ReadRegistryKeyValues(kUserRoot, "MENUS");
  ASSERT_EQ(values.size(), 2u);
  // Sorted without regard to case: menua comes before menuB, though in byte order 'B' (66) would
  // sort before 'a' (97).
  EXPECT_EQ(values[0].name, "menua");
  // The listed text stops at the NUL, as a single read does.
  EXPECT_EQ(values[0].text, "1");
  EXPECT_EQ(values[1].name, "menuB");
  EXPECT_EQ(values[1].text, "2");
  EXPECT_TRUE(ReadRegistryKeyValues(kUserRoot, "Missing").empty());
  // An invalid path lists nothing rather than failing.
  EXPECT_TRUE(ReadRegistryKeyValues(kUserRoot, "Bad\\\\Path").empty());
}

// Other programs open the store anew, and an open forgets what earlier
// writes folded into the file: the log must be emptied now and then, or it
// grows with every write and each open reads all of it. A reader of another
// program that holds the log only delays that.
TEST_F(RegistryTextTest, ManyWritesKeepTheLogSmall) {
  // 64 times 4120 bytes, 263680 in all; the log must stay below this.
  constexpr std::uintmax_t kFewPages = 64 * (4096 + 24);
  // The log is the file beside the store named with "-wal" appended.
  auto log_size = [this] { return std::filesystem::file_size(store_.path() + "-wal"); };
  // Two hundred writes with no other reader must leave the log short.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(WriteRegistryText(kUserRoot, "Log", "n", std::to_string(i)), kStatusOk);
  EXPECT_LT(log_size(), kFewPages);
  EXPECT_EQ(Read(kUserRoot, "Log", "n"), "199");

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(store_.path().c_str(), &reader), SQLITE_OK);
  // BEGIN left open keeps this connection inside a read transaction over the next hundred writes.
  sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM reg_values;", nullptr, nullptr, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(WriteRegistryText(kUserRoot, "Log", "n", std::to_string(i)), kStatusOk);
  EXPECT_EQ(Read(kUserRoot, "Log", "n"), "99");
  // Once the reader commits and closes, forty more writes must bring the log back under the bound.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(WriteRegistryText(kUserRoot, "Log", "n", std::to_string(i)), kStatusOk);
  EXPECT_LT(log_size(), kFewPages);
  EXPECT_EQ(Read(kUserRoot, "Log", "n"), "39");
}

// Key paths beyond the registry's bounds (255 characters a name, 512 keys)
// are refused with a message before the store is touched; a key on every
// level holds its whole path, so an unbounded path made the store grow with
// the square of its length.
struct KeyPathLimitCase {
  const char* name;
  std::string path;
  // Whether every call on the path must succeed, or every call must refuse it.
  bool accepted;
};

// Prints only the case name, since some paths are 120000 characters long.
void PrintTo(const KeyPathLimitCase& c, std::ostream* os) { *os << c.name; }

// Joins count copies of name with backslashes: Levels(3) is k\k\k, and Levels(1) is just k.
std::string Levels(int count, const std::string& name = "k") {
  std::string path = name;
  for (int i = 1; i < count; ++i) path += "\\" + name;
  return path;
}

// Parameterized on top of StoreTest, so each bound case runs with the fixture's store.
class KeyPathLimitTest : public StoreTest, public ::testing::WithParamInterface<KeyPathLimitCase> {};

TEST_P(KeyPathLimitTest, WithinTheBoundsOnlyAndTheStoreStaysSmall) {
  const KeyPathLimitCase& c = GetParam();
  // The store holds a value beforehand, so its file and log exist for the size check at the end.
  ASSERT_EQ(WriteProductValue("CurrentVersion", "5.0.1.0"), kStatusOk);
  ::testing::internal::CaptureStderr();
  // The single write, the many-value write and the read all run while standard error is captured.
  long write = WriteRegistryText(kMachineRoot, c.path, "v", "1");
  long many = WriteRegistryTexts(kMachineRoot, c.path, {{"a", "1"}, {"b", "2"}});
  long read_status = -1;
  std::string back = Read(kMachineRoot, c.path, "v", &read_status);
  std::string err = ::testing::internal::GetCapturedStderr();
  if (c.accepted) {
    EXPECT_EQ(write, kStatusOk);
    EXPECT_EQ(many, kStatusOk);
    EXPECT_EQ(back, "1");
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(write, kStatusInvalidParameter);
    EXPECT_EQ(many, kStatusInvalidParameter);
    EXPECT_EQ(read_status, kStatusInvalidParameter);
    EXPECT_FALSE(IsValidKeyPath(c.path));
    // Three lines for the three refused calls, and the short total shows the path is not echoed.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    EXPECT_LT(err.size(), 400u) << "the message does not repeat the path";
    // Not even the first level of a refused path is created as a key.
    EXPECT_FALSE(RegistryKeyExists(kMachineRoot, c.path.substr(0, c.path.find('\\'))));
  }
  // File and log together must stay under 4 << 20, that is 4194304 bytes.
  EXPECT_LT(std::filesystem::file_size(store_.path()) + std::filesystem::file_size(store_.path() + "-wal"),
            4u << 20);
}

// A 255-character name and 512 levels pass, while 256 and 513 fail; LongNameDeepDown has 301
// levels ending in a 300-character name, and the two huge cases check that refusal stays cheap.
INSTANTIATE_TEST_SUITE_P(
    Bounds, KeyPathLimitTest,
    ::testing::Values(KeyPathLimitCase{"LongestName", Levels(2, std::string(255, 'n')), true},
                      KeyPathLimitCase{"NameTooLong", Levels(2, std::string(256, 'n')), false},
                      KeyPathLimitCase{"DeepestPath", Levels(512), true},
                      KeyPathLimitCase{"PathTooDeep", Levels(513), false},
                      KeyPathLimitCase{"HugeName", std::string(120000, 'n'), false},
                      KeyPathLimitCase{"HugeDepth", Levels(60000), false},
                      KeyPathLimitCase{"LongNameDeepDown", Levels(300) + "\\" + std::string(300, 'n'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A store the user may read but not write: values written by its owner are
// read, writes are refused, and the reader leaves no file of its own beside
// the store (a shared folder would otherwise fill with side files the owner
// cannot open). The reader is a second user, so this needs root.
struct ReadOnlyStoreCase {
  const char* name;
  mode_t folder_mode;
  bool side_files_kept;  // false: the log was folded in and removed, as by older writers
};

void PrintTo(const ReadOnlyStoreCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyStoreTest : public StoreTest, public ::testing::WithParamInterface<ReadOnlyStoreCase> {
 protected:
  static constexpr uid_t kReader = 65534;  // nobody

  // Runs `work` as the reader in a child process; its exit code.
  template <typename Work>
  int AsReader(Work work) {
    // Only the forked child gives up root, so the test itself keeps its rights.
    pid_t child = fork();
    if (child == 0) {
      // The group is dropped before the user, since after setuid the child could no longer change
      // its group; exit code 100 means it could not become the reader.
      if (setgid(kReader) != 0 || setuid(kReader) != 0) _exit(100);
      _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 101 stands for a child that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
  }

  // Lists the store folder's entries in sorted order, marking any the reader owns, so a side file
  // the reader created shows up when two listings are compared.
  std::vector<std::string> FolderListing() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(store_.folder())) {
      struct stat info;
      lstat(entry.path().c_str(), &info);
      names.push_back(entry.path().filename().string() + (info.st_uid == kReader ? " (reader's)" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_P(ReadOnlyStoreTest, ReadsWorkAndLeaveNothingBehind) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
  const ReadOnlyStoreCase& c = GetParam();
  // The account and its values are written by root, the store's owner.
  UseAccount("1234");
  ASSERT_EQ(WriteAccountValues({{"OSta", "2"}, {"OBase", "4.50"}}), kStatusOk);
  if (!c.side_files_kept) {
    CloseStore();  // the older writer below is then the file's last user
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_.path().c_str(), &db), SQLITE_OK);
    // Truncating folds the log into the store file before the last close removes it.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);  // the last connection removes the log and its index
    ASSERT_FALSE(std::filesystem::exists(store_.path() + "-wal"));
  }
  // 0755 lets the reader read but not create files there; 01777 lets anyone create files, but only
  // an owner may remove its own.
  ASSERT_EQ(chmod(store_.folder().c_str(), c.folder_mode), 0);
  std::vector<std::string> before = FolderListing();

  // Each failed check sets its own bit, so one exit code reports every failure at once.
  int failures = AsReader([] {
    int bad = 0;
    if (CurrentAccountNumber() != "1234") bad |= 1;
    if (ReadAccountValues({"OSta", "OBase", "Missing"}) != std::vector<std::string>{"2", "4.50", ""}) bad |= 2;
    if (ReadAccountValue("osta") != "2") bad |= 4;
    if (!RegistryKeyExists(kMachineRoot, AccountKeyPath())) bad |= 8;
    // The reader's write must be refused as access denied, not with some other status.
    if (WriteAccountValue("OSta", "3") != kStatusAccessDenied) bad |= 16;
    return bad;
  });
  EXPECT_EQ(failures, 0) << "1 account, 2 many values, 4 one value, 8 key, 16 write refused";
  // The listing, owners included, must be unchanged after the reader ran.
  EXPECT_EQ(FolderListing(), before);
  // The mode is set back so the owner can write again.
  chmod(store_.folder().c_str(), 0700);
  EXPECT_EQ(ReadAccountValue("OSta"), "2");
  ASSERT_EQ(WriteAccountValue("OSta", "5"), kStatusOk) << "the owner still writes";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReadOnlyStoreTest,
    ::testing::Values(ReadOnlyStoreCase{"FolderNotWritable", 0755, true},
                      ReadOnlyStoreCase{"FolderNotWritableNoLog", 0755, false},
                      ReadOnlyStoreCase{"SharedFolder", 01777, true},
                      ReadOnlyStoreCase{"SharedFolderNoLog", 01777, false}),
    [](const auto& info) { return std::string(info.param.name); });

// No write precedes these reads, so the folder must still be empty afterwards.
TEST_F(RegistryTextTest, ReadingAMissingStoreCreatesNothing) {
  EXPECT_EQ(ReadProductValue("CurrentSerial"), "");
  EXPECT_EQ(ReadAccountValues({"OSta", "OBase"}), (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, kProductKeyPath));
  EXPECT_TRUE(std::filesystem::is_empty(store_.folder()));
}

class AccountValueTest : public StoreTest {};

// Account values sit in a subkey of the product key named by the account number, here the product
// key path plus \1234.
TEST_F(AccountValueTest, SwitchingTheAccountSwitchesTheSubKeyAndKeepsTheOld) {
  UseAccount("1234", "Acme Widgets");
  ASSERT_EQ(WriteAccountValue("OSta", "2"), kStatusOk);
  ASSERT_EQ(WriteAccountValue("shopcolors", "red"), kStatusOk);

  UseAccount("5678", "Other Shop");
  EXPECT_EQ(CurrentAccountNumber(), "5678");
  EXPECT_EQ(CurrentAccountName(), "Other Shop");
  EXPECT_EQ(ReadAccountValue("OSta"), "");
  ASSERT_EQ(WriteAccountValue("OSta", "3"), kStatusOk);
  EXPECT_EQ(ReadAccountValue("osta"), "3");

  EXPECT_EQ(Read(kMachineRoot, std::string(kProductKeyPath) + "\\1234", "OSta"), "2");
  EXPECT_EQ(Read(kMachineRoot, std::string(kProductKeyPath) + "\\1234", "shopcolors"), "red");
  // Choosing the first number again brings back its values, which the second account left
  // untouched.
  UseAccount("1234");
  EXPECT_EQ(ReadAccountValue("OSta"), "2");
  EXPECT_EQ(ReadAccountValue("shopcolors"), "red");
  EXPECT_EQ(ReadProductValue("OSta"), "") << "account values stay out of the product key";
}

TEST_F(AccountValueTest, WithoutAnAccountNothingIsWrittenOrRead) {
  EXPECT_EQ(CurrentAccountNumber(), "");
  ASSERT_EQ(WriteProductValue("CurrentCompany", "Left Over"), kStatusOk);
  EXPECT_EQ(CurrentAccountName(), "") << "the name counts only with a number";
  // Any non-OK status is accepted; the value must reach neither the account nor the product key.
  EXPECT_NE(WriteAccountValue("OSta", "2"), kStatusOk);
  EXPECT_EQ(ReadAccountValue("OSta"), "");
  EXPECT_EQ(ReadProductValue("OSta"), "");
}

// The many-value calls fold names and give the empty text for a missing name, as the single calls
// do.
TEST_F(AccountValueTest, ManyValuesAtOnceMatchTheSingleCalls) {
  EXPECT_NE(WriteAccountValues({{"OSta", "1"}}), kStatusOk) << "no account, nothing written";
  EXPECT_EQ(ReadAccountValues({"OSta"}), std::vector<std::string>{""});
  UseAccount("1234");
  ASSERT_EQ(WriteAccountValues({{"OSta", "1"}, {"OBase", "2.50"}, {"OSmg", ""}}), kStatusOk);
  EXPECT_EQ(ReadAccountValue("obase"), "2.50");
  EXPECT_EQ(ReadAccountValues({"osta", "Missing", "OBASE", "OSmg"}),
            (std::vector<std::string>{"1", "", "2.50", ""}));
}

// The result holds the product values first, then the account values, each in the order asked for.
TEST_F(AccountValueTest, ProductAndAccountValuesInOneRead) {
  ASSERT_EQ(WriteProductValue("nCGIPath", "http://o/order.dll"), kStatusOk);
  EXPECT_EQ(ReadProductAndAccountValues({"ncgipath", "Missing"}, {"OSta"}),
            (std::vector<std::string>{"http://o/order.dll", "", ""}))
      << "no account: its values read empty, the product's still read";
  UseAccount("1234", "Acme");
  ASSERT_EQ(WriteAccountValues({{"OSta", "2"}, {"nCGIPath", "account's own"}}), kStatusOk);
  // CurrentSerial reads 1234, so choosing the account recorded its number there; the account's own
  // nCGIPath is read apart from the product's.
  EXPECT_EQ(ReadProductAndAccountValues({"CurrentSerial", "nCGIPath"}, {"osta", "NCGIPATH", "Missing"}),
            (std::vector<std::string>{"1234", "http://o/order.dll", "2", "account's own", ""}));
  EXPECT_EQ(ReadProductAndAccountValues({}, {}), std::vector<std::string>{});
}

// Refused numbers: empty, blanks only, a backslash, a tab, DEL, a double quote, and 256
// characters; refused names: a double quote or a newline.
TEST_F(AccountValueTest, SetCurrentAccountRefusesNumbersThatCannotNameAKey) {
  UseAccount("1234", "Acme");
  for (const std::string& number : {std::string(""), std::string("   "), std::string("12\\34"), std::string("12\t34"),
                                    std::string("12\x7F"), std::string("12\"34"), std::string(256, '9')}) {
    SCOPED_TRACE(::testing::PrintToString(number));
    EXPECT_FALSE(AccountNumberProblem(number).empty());
    EXPECT_EQ(SetCurrentAccount(number, "Other"), kStatusInvalidParameter);
  }
  for (const std::string& name : {std::string("Acme \"Best\""), std::string("Acme\nWidgets")}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_FALSE(AccountNameProblem(name).empty());
    EXPECT_EQ(SetCurrentAccount("5678", name), kStatusInvalidParameter);
  }
  // Refused calls leave the current number and name as they were.
  EXPECT_EQ(CurrentAccountNumber(), "1234");
  EXPECT_EQ(CurrentAccountName(), "Acme");
  EXPECT_TRUE(AccountNameProblem("").empty());
  EXPECT_TRUE(AccountNameProblem("O'Brien & Caf\xE9").empty());
  // 255 characters is the longest accepted number, and inner spaces, hyphens and high bytes are
  // allowed.
  EXPECT_TRUE(AccountNumberProblem(std::string(255, '9')).empty());
  EXPECT_TRUE(AccountNumberProblem("ACME-01 \xE9").empty());
}

// Leading and trailing blanks are cut, while the blank inside the number stays.
TEST_F(AccountValueTest, AccountNumberIsStoredWithoutSurroundingBlanks) {
  ASSERT_EQ(SetCurrentAccount("  12 34 ", "Acme"), kStatusOk);
  EXPECT_EQ(CurrentAccountNumber(), "12 34");
}

// Where the store file lives when QUILLCART_STORE does not name it.
class StorePathTest : public ::testing::Test {
 protected:
  // Saves the three variables, recording an unset one as nullopt, so that TearDown restores or
  // unsets each as it was.
  void SetUp() override {
    for (const char* name : {"QUILLCART_STORE", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A non-empty QUILLCART_STORE wins; an empty or unset one leaves XDG_CONFIG_HOME plus
// quillcart/store.db; a relative XDG_CONFIG_HOME is passed over for HOME/.config.
TEST_F(StorePathTest, FollowsTheEnvironment) {
  setenv("HOME", "/home/merchant", 1);
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  setenv("QUILLCART_STORE", "/data/my.db", 1);
  EXPECT_EQ(StorePath(), "/data/my.db");
  setenv("QUILLCART_STORE", "", 1);
  EXPECT_EQ(StorePath(), "/xdg/config/quillcart/store.db");
  unsetenv("QUILLCART_STORE");
  EXPECT_EQ(StorePath(), "/xdg/config/quillcart/store.db");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(StorePath(), "/home/merchant/.config/quillcart/store.db");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(StorePath(), "/home/merchant/.config/quillcart/store.db");
}

TEST_F(StorePathTest, MissingFoldersAreCreated) {
  testing::TempStore temp;
  std::string deep = temp.folder() + "/config/home";
  setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
  // TempStore names its own file in QUILLCART_STORE, so the variable is unset to let
  // XDG_CONFIG_HOME decide.
  unsetenv("QUILLCART_STORE");
  // The first write must create config/home/quillcart and the store file within it.
  ASSERT_EQ(WriteProductValue("CurrentVersion", "5.0.1.0"), kStatusOk);
  EXPECT_TRUE(std::filesystem::is_regular_file(deep + "/quillcart/store.db"));
  EXPECT_EQ(ReadProductValue("CurrentVersion"), "5.0.1.0");
}

// A store that cannot be used: reads give the empty text, writes a non-zero
// status, the cause is told once on standard error, and nothing crashes.
struct BrokenStoreCase {
  const char* name;
  // Prepares the broken place inside `folder` and returns the store path.
  std::string (*make)(const std::string& folder);
};

void PrintTo(const BrokenStoreCase& c, std::ostream* os) { *os << c.name; }

// Several kilobytes of text lines, a file of some size that is not an SQLite database.
std::string GarbageFile(const std::string& folder) {
  std::string path = folder + "/garbage.db";
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 200; ++i) out << "this is not a database " << i << "\n";
  return path;
}

// Four bytes, too short to hold SQLite's 100-byte file header.
std::string ShortGarbageFile(const std::string& folder) {
  std::string path = folder + "/short.db";
  std::ofstream(path, std::ios::binary) << "junk";
  return path;
}

// The store's folder would have to lie under a regular file, so it can never be created.
std::string UnderARegularFile(const std::string& folder) {
  std::string file = folder + "/plain";
  std::ofstream(file) << "x";
  return file + "/sub/store.db";
}

// The store path names a directory instead of a file.
std::string ADirectory(const std::string& folder) {
  std::filesystem::create_directories(folder + "/dir.db");
  return folder + "/dir.db";
}

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Not a StoreTest: each case points QUILLCART_STORE at its own broken place inside the TempStore
// folder.
class BrokenStoreTest : public ::testing::TestWithParam<BrokenStoreCase> {
 protected:
  testing::TempStore temp_;
};

TEST_P(BrokenStoreTest, ReadsEmptyWritesFailOneMessage) {
  std::string path = GetParam().make(temp_.folder());
  setenv("QUILLCART_STORE", path.c_str(), 1);
  bool is_file = std::filesystem::is_regular_file(path);
  // A broken file's bytes are kept so the calls can be shown to leave it untouched.
  std::string before = is_file ? FileContents(path) : "";

  ::testing::internal::CaptureStderr();
  long status = kStatusOk;
  EXPECT_EQ(Read(kMachineRoot, kProductKeyPath, "CurrentSerial", &status), "");
  // The failure status is not not-found, so a broken store cannot pass for a missing value.
  EXPECT_NE(status, kStatusOk);
  EXPECT_NE(status, kStatusNotFound);
  EXPECT_EQ(ReadProductValue("nCGIPath"), "");
  EXPECT_EQ(CurrentAccountNumber(), "");
  EXPECT_EQ(ReadAccountValue("OSta"), "");
  EXPECT_NE(WriteProductValue("CurrentVersion", "5.0.1.0"), kStatusOk);
  EXPECT_NE(WriteRegistryText(kUserRoot, kToolbarKeyPath, "posX", "1"), kStatusOk);
  EXPECT_NE(SetCurrentAccount("1234", "Acme"), kStatusOk);
  EXPECT_FALSE(RegistryKeyExists(kMachineRoot, kProductKeyPath));
  std::string err = ::testing::internal::GetCapturedStderr();

  // Eight calls yield one line: the cause is told once, begins with "quillcart: " and names the
  // store path.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(err.rfind("quillcart: ", 0), 0u) << err;
  if (is_file) {
    EXPECT_EQ(FileContents(path), before) << "a broken store is never overwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, BrokenStoreTest,
                         ::testing::Values(BrokenStoreCase{"GarbageFile", GarbageFile},
                                           BrokenStoreCase{"ShortGarbageFile", ShortGarbageFile},
                                           BrokenStoreCase{"UnderARegularFile", UnderARegularFile},
                                           BrokenStoreCase{"ADirectory", ADirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

// Several processes write into one key at once: no write may fail and none
// may be lost.
class StoreConcurrencyTest : public StoreTest {};

TEST_F(StoreConcurrencyTest, ProcessesWritingAtOnceLoseNothing) {
  // Sixteen processes each write forty values of their own and the shared Last, 640 distinct
  // values in all.
  constexpr int kProcesses = 16;
  constexpr int kValuesEach = 40;
  const std::string key = std::string(kProductKeyPath) + "\\Shared";

  // The children wait on the pipe until the parent closes it, so they all
  // start together on a store file that does not exist yet.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kProcesses; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      char byte;
      // read returns 0 only once every write end is closed; each child closes its copy, and the
      // parent closes its own after all the forks.
      while (read(gate[0], &byte, 1) > 0) {
      }
      int failures = 0;
      for (int i = 0; i < kValuesEach; ++i) {
        std::string name = "P" + std::to_string(c) + "V" + std::to_string(i);
        std::string value = "value " + std::to_string(c) + "/" + std::to_string(i);
        if (WriteRegistryText(kMachineRoot, key, name, value) != kStatusOk) ++failures;
        if (WriteRegistryText(kMachineRoot, key, "Last", value) != kStatusOk) ++failures;
        std::string back;
        if (ReadRegistryText(kMachineRoot, key, name, back) != kStatusOk || back != value) ++failures;
      }
      // Capped at 100 so the count fits an exit status.
      _exit(failures > 100 ? 100 : failures);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);

  for (pid_t pid : children) {
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "failed writes or reads in child " << pid;
  }
  for (int c = 0; c < kProcesses; ++c) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = "P" + std::to_string(c) + "V" + std::to_string(i);
      EXPECT_EQ(Read(kMachineRoot, key, name), "value " + std::to_string(c) + "/" + std::to_string(i));
    }
  }
  // Last must end in /39, the final value of whichever process wrote it last.
  std::string last = Read(kMachineRoot, key, "Last");
  EXPECT_EQ(last.rfind("value ", 0), 0u) << last;
  EXPECT_NE(last.find("/" + std::to_string(kValuesEach - 1)), std::string::npos)
      << "the last value is some process's final write: " << last;
}

// A dialog's save is one transaction: a writer killed at any moment leaves
// every value of one save, never a mixture of two.
TEST_F(StoreConcurrencyTest, AKilledSaveLeavesAllValuesOrNone) {
  UseAccount("1234");
  constexpr int kValues = 50;
  std::vector<std::string> names;
  for (int i = 0; i < kValues; ++i) names.push_back("Value" + std::to_string(i));

  // Twelve rounds kill the writer after 300 + 700 * round microseconds, from 0.3 ms in round 0 up
  // to 8 ms in round 11.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      close(ready[0]);
      // The child saves without end; only the kill stops it.
      for (int save = 0;; ++save) {
        std::vector<StoreValue> values;
        for (const std::string& name : names) values.push_back({name, std::to_string(round) + "/" + std::to_string(save)});
        WriteAccountValues(values);
        // The parent waits for the first save, so one complete save of this round exists before
        // the kill.
        if (save == 0) (void)!write(ready[1], "x", 1);
      }
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(300 + 700 * round));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    std::vector<std::string> texts = ReadAccountValues(names);
    // All fifty texts must equal the first, so the read sees a single save entirely.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), texts[0]), kValues)
        << "first " << texts[0] << ", last " << texts.back();
    // That save must be from this round, not one left over from the round before.
    EXPECT_EQ(texts[0].rfind(std::to_string(round) + "/", 0), 0u) << texts[0];
  }
}


// The process keeps its connection to the store between calls. It must
// follow the file the path names now: a store deleted, moved away or
// replaced by another program between two calls takes the next write, and
// nothing goes on being written to the old file. A deleted or replaced
// file is left at the next read already; one moved away whole is still
// read until the next write.
std::string RawRead(const std::string& store_path, const std::string& name) {
  // Opened read-only so a check never creates a file; "(no store)" remains when even that open
  // fails.
  sqlite3* db = nullptr;
  std::string text = "(no store)";
  if (sqlite3_open_v2(store_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    text.clear();  // a missing value, as the store reads it
    // Matches any root, unlike PutRawValue, and always looks in the product key path.
    if (sqlite3_prepare_v2(db, "SELECT data FROM reg_values WHERE path_fold=?1 AND name_fold=?2", -1, &st,
                           nullptr) == SQLITE_OK) {
      std::string path_fold = FoldCase(kProductKeyPath), name_fold = FoldCase(name);
      sqlite3_bind_blob(st, 1, path_fold.data(), static_cast<int>(path_fold.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(st, 2, name_fold.data(), static_cast<int>(name_fold.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        text.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
  }
  // Called whether or not the open succeeded, so the handle of a failed open is released too.
  sqlite3_close(db);
  return text;
}

// Removes the store file with its -wal and -shm side files; missing ones are skipped.
void RemoveStoreFiles(const std::string& path) {
  for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(path + side);
}

struct ChangedFileCase {
  const char* name;
  // Changes the store file at `path` behind the store's back; `spare` is a
  // free path in the same folder.
  void (*change)(const std::string& path, const std::string& spare);
  const char* other_value;  // what "Other" reads afterwards
  bool read_follows;        // the first read after the change follows the path
};

void PrintTo(const ChangedFileCase& c, std::ostream* os) { *os << c.name; }

void DeleteTheStore(const std::string& path, const std::string&) { RemoveStoreFiles(path); }

// Renames each of the three files that exist to the spare path with the same suffix.
void MoveTheStoreAway(const std::string& path, const std::string& spare) {
  for (const char* side : {"", "-wal", "-shm"})
    if (std::filesystem::exists(path + side)) std::filesystem::rename(path + side, spare + side);
}

// Another store is made at `spare` and put in the store's place, as a
// restored backup would be (without the old file's side files).
void ReplaceTheStore(const std::string& path, const std::string& spare) {
  // The replacement is built through the store itself, pointed at spare for a moment and then
  // back.
  const char* previous = std::getenv("QUILLCART_STORE");
  const std::string kept = previous ? previous : "";
  setenv("QUILLCART_STORE", spare.c_str(), 1);
  ASSERT_EQ(WriteProductValue("Other", "theirs"), kStatusOk);
  // Closing leaves the connection below as spare's only user while it switches out of the log
  // mode.
  CloseStore();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(spare.c_str(), &db), SQLITE_OK);
  // With the delete journal spare ends as one file, so renaming it alone moves the whole store.
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  setenv("QUILLCART_STORE", kept.c_str(), 1);
  ASSERT_EQ(ReadProductValue("Other"), "ours");  // the old file is open again
  // The old files and their side files go first, so the renamed spare stands alone at the path.
  RemoveStoreFiles(path);
  std::filesystem::rename(spare, path);
}

class ChangedStoreFileTest : public StoreTest, public ::testing::WithParamInterface<ChangedFileCase> {};

// Writing and reading before the change leaves the store's connection open on the old file.
TEST_P(ChangedStoreFileTest, TheNextCallFollowsThePath) {
  const ChangedFileCase& c = GetParam();
  const std::string spare = store_.folder() + "/spare.db";
  ASSERT_EQ(WriteProductValue("Other", "ours"), kStatusOk);
  ASSERT_EQ(WriteProductValue("CurrentVersion", "before"), kStatusOk);
  ASSERT_EQ(ReadProductValue("CurrentVersion"), "before");
  c.change(store_.path(), spare);

  // After a move the first read may still see the moved file, so that read is checked only where
  // read_follows holds.
  if (c.read_follows) {
    EXPECT_EQ(ReadProductValue("Other"), c.other_value);
  }
  ASSERT_EQ(WriteProductValue("CurrentVersion", "after"), kStatusOk);
  EXPECT_EQ(ReadProductValue("Other"), c.other_value);
  EXPECT_EQ(ReadProductValue("CurrentVersion"), "after");
  EXPECT_EQ(RawRead(store_.path(), "CurrentVersion"), "after") << "the write reached the file in place";
  EXPECT_EQ(RawRead(store_.path(), "Other"), c.other_value);
  // Only a move leaves spare behind, and it must keep the value written before.
  if (std::filesystem::exists(spare)) {
    EXPECT_EQ(RawRead(spare, "CurrentVersion"), "before") << "the moved file is left as it was";
  }
}

// Deleted and MovedAway leave a fresh store without Other; Replaced brings in the other file's
// "theirs".
INSTANTIATE_TEST_SUITE_P(Changes, ChangedStoreFileTest,
                         ::testing::Values(ChangedFileCase{"Deleted", DeleteTheStore, "", true},
                                           ChangedFileCase{"MovedAway", MoveTheStoreAway, "", false},
                                           ChangedFileCase{"Replaced", ReplaceTheStore, "theirs", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class KeptConnectionTest : public StoreTest {
 protected:
  // Runs `work` in a child process; its exit code.
  template <typename Work>
  static int InChild(Work work) {
    pid_t child = fork();
    if (child == 0) _exit(work());
    int status = 0;
    waitpid(child, &status, 0);
    // 101 marks a child that did not exit normally, as in AsReader.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
  }
};

TEST_F(KeptConnectionTest, FollowsAChangedStorePath) {
  testing::TempStore other;  // now named by QUILLCART_STORE
  ASSERT_EQ(WriteProductValue("Where", "other"), kStatusOk);
  // Pointing the variable at the fixture's file makes the next read use it, where Where was never
  // written.
  setenv("QUILLCART_STORE", store_.path().c_str(), 1);
  EXPECT_EQ(ReadProductValue("Where"), "");
  ASSERT_EQ(WriteProductValue("Where", "first"), kStatusOk);
  // Switching back must read the TempStore's file again, which kept "other".
  setenv("QUILLCART_STORE", other.path().c_str(), 1);
  EXPECT_EQ(ReadProductValue("Where"), "other");
  // The fixture's file holds the write made while the variable named it.
  EXPECT_EQ(RawRead(store_.path(), "Where"), "first");
}

// A forked child opens its own connection: it reads what its parent wrote,
// its writes are whole and seen by the parent, and the parent goes on.
TEST_F(KeptConnectionTest, ParentAndChildAfterAForkEachWriteAndSeeTheOther) {
  // The parent's connection is open when the child is forked.
  ASSERT_EQ(WriteProductValue("Parent", "1"), kStatusOk);
  ASSERT_EQ(ReadProductValue("Parent"), "1");
  EXPECT_EQ(InChild([] {
              int bad = 0;
              if (ReadProductValue("Parent") != "1") bad |= 1;
              if (WriteProductValue("Child", "2") != kStatusOk) bad |= 2;
              if (ReadProductValue("Child") != "2") bad |= 4;
              return bad;
            }),
            0)
      << "1 parent's value, 2 write, 4 read back";
  // The parent sees the child's write, and its own connection still writes afterwards.
  EXPECT_EQ(ReadProductValue("Child"), "2");
  ASSERT_EQ(WriteProductValue("Parent", "3"), kStatusOk);
  EXPECT_EQ(RawRead(store_.path(), "Parent"), "3");
}

// Values are not kept with the connection: another program's write is seen
// by the next read.
TEST_F(KeptConnectionTest, AnotherProcessesWriteIsReadAtOnce) {
  // Reading first opens the kept connection before the child writes.
  ASSERT_EQ(WriteProductValue("Shared", "old"), kStatusOk);
  ASSERT_EQ(ReadProductValue("Shared"), "old");
  ASSERT_EQ(InChild([] { return static_cast<int>(WriteProductValue("Shared", "new")); }), 0);
  EXPECT_EQ(ReadProductValue("Shared"), "new");
  // The many-name read sees the child's value as well.
  EXPECT_EQ(ReadRegistryTexts(kMachineRoot, kProductKeyPath, {"Shared"}), std::vector<std::string>{"new"});
}

// A store that another program holds locked for a moment is waited for,
// and the write lands once the lock is gone.
TEST_F(KeptConnectionTest, AWriteWaitsForAnotherProgramsLock) {
  ASSERT_EQ(WriteProductValue("Waiting", "0"), kStatusOk);
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(store_.path().c_str(), &db) != SQLITE_OK) _exit(1);
    // BEGIN IMMEDIATE takes the write lock at once, before the parent is told through the pipe.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
    (void)!write(locked[1], "x", 1);
    // The lock is held for 300 ms, so the parent's write must wait rather than fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  close(locked[1]);
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  close(locked[0]);
  // Sent while the holder still has the lock, this write must still succeed.
  EXPECT_EQ(WriteProductValue("Waiting", "1"), kStatusOk);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadProductValue("Waiting"), "1");
}

// Calls from several threads share the one connection.
TEST_F(KeptConnectionTest, ThreadsWritingAndReadingAtOnceLoseNothing) {
  UseAccount("1234");
  constexpr int kThreads = 8;
  constexpr int kRounds = 60;
  // One slot per thread, so the threads count failures without sharing a counter.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes a pair in one call and reads it back; a mismatch or a changed account
    // number counts as a failure.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string name = "T" + std::to_string(t);
        const std::string value = std::to_string(i);
        if (WriteAccountValues({{name, value}, {name + "Copy", value}}) != kStatusOk) ++failures[t];
        std::vector<std::string> back = ReadAccountValues({name, name + "Copy"});
        if (back[0] != value || back[1] != value) ++failures[t];
        if (CurrentAccountNumber() != "1234") ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    // Each thread's last round wrote kRounds - 1, that is 59.
    EXPECT_EQ(ReadAccountValue("T" + std::to_string(t)), std::to_string(kRounds - 1));
  }
}

}  // namespace
}  // namespace quillcart
