// The store's own faults through the quillcart tool: a lock held by another
// program, a full disk and a damaged file each say what happened and fail,
// and never send the merchant after an account that is set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "services/store.h"
#include "tests/cli/cli_fixture.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;
using testing::kStoreFailed;

enum class Fault {
  kWriteLock,      // another program is writing: writers wait, readers do not
  kExclusiveLock,  // another program keeps the store to itself
  kFullDisk,       // no file may grow
  kBadHeader,      // the file no longer begins as a store
  kBadPages,       // the file's tables are gone
};

struct FaultCase {
  const char* name;
  Fault fault;
  std::vector<std::string> args;
  const char* message;
};

class CliStoreFaultTest : public CliTest {
 protected:
  void SetUp() override {
    setenv("QUILLCART_STORE_WAIT_MS", "200", 1);
  }
  void TearDown() override {
    unsetenv("QUILLCART_STORE_WAIT_MS");
    if (other_) sqlite3_close(other_);
  }

  // Another program's connection to the store, holding `lock`.
  void HoldLock(const char* lock) {
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other_, lock, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other_);
  }

  // Folds the log into the file, so that what is damaged below is what
  // every read finds.
  void FoldLog() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  void Overwrite(long from, long length, char byte) {
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(from);
    file << std::string(static_cast<std::size_t>(length), byte);
  }

  // The tool run in a child that may not make any file grow (its error
  // output goes through a pipe, which has no such limit).
  CliRun QuillcartOnAFullDisk(const std::vector<std::string>& args) {
    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    std::string binary = QUILLCART_BINARY_DIR "/bin/quillcart";
    std::vector<std::string> copies = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(pipe_ends[1], 1);
      ::dup2(pipe_ends[1], 2);
      ::close(pipe_ends[0]);
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_FSIZE, &none);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipe_ends[1]);
    CliRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  sqlite3* other_ = nullptr;
  std::string path_;
  int cases_ = 0;
};

TEST_F(CliStoreFaultTest, EachFaultIsToldInItsOwnWords) {
  const std::vector<std::string> set_shipping = {"shipping", "set", "--base-rate", "5"};
  const std::string damaged = "the store file is damaged: ";
  for (const FaultCase& c : std::vector<FaultCase>{
           {"write lock, settings", Fault::kWriteLock, set_shipping, "the store is in use by another program"},
           {"write lock, colours", Fault::kWriteLock, {"colors", "set", "--link", "#102030"},
            "the store is in use by another program"},
           {"write lock, account", Fault::kWriteLock, {"account", "set", "5678", "Other"},
            "the store is in use by another program"},
           {"write lock, store value", Fault::kWriteLock, {"store", "set", kProductKeyPath, "X", "1"},
            "the store is in use by another program"},
           {"exclusive lock, settings", Fault::kExclusiveLock, set_shipping, "the store is in use by another program"},
           {"exclusive lock, account", Fault::kExclusiveLock, {"account", "show"},
            "the store is in use by another program"},
           {"full disk, settings", Fault::kFullDisk, set_shipping, "no space left on the disk"},
           {"full disk, account", Fault::kFullDisk, {"account", "set", "5678", "Other"}, "no space left on the disk"},
           {"damaged header, settings", Fault::kBadHeader, set_shipping, damaged.c_str()},
           {"damaged header, account", Fault::kBadHeader, {"account", "show"}, damaged.c_str()},
           {"damaged tables, settings", Fault::kBadPages, set_shipping, damaged.c_str()},
           {"damaged tables, value", Fault::kBadPages, {"store", "get", kProductKeyPath, "CurrentSerial"},
            damaged.c_str()},
       }) {
    SCOPED_TRACE(c.name);
    // Each case on a store of its own.
    path_ = store_.folder() + "/case" + std::to_string(++cases_) + ".db";
    setenv("QUILLCART_STORE", path_.c_str(), 1);
    UseAccount("1234", "Acme Widgets");
    CloseStore();  // this process plays the other program below, and only that
    CliRun run;
    switch (c.fault) {
      case Fault::kWriteLock:
        HoldLock("BEGIN IMMEDIATE");
        run = Quillcart(c.args);
        break;
      case Fault::kExclusiveLock:
        HoldLock("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
        run = Quillcart(c.args);
        break;
      case Fault::kFullDisk:
        run = QuillcartOnAFullDisk(c.args);
        break;
      case Fault::kBadHeader:
        FoldLog();
        Overwrite(0, 100, 'x');
        run = Quillcart(c.args);
        break;
      case Fault::kBadPages:
        FoldLog();
        Overwrite(4096, 4 * 4096, '\0');
        run = Quillcart(c.args);
        break;
    }
    if (other_) {
      sqlite3_close(other_);
      other_ = nullptr;
    }
    EXPECT_EQ(run.code, kStoreFailed) << run.err;
    const std::string said = std::string("quillcart: ") + c.message + (c.fault == Fault::kBadHeader || c.fault == Fault::kBadPages ? path_ : "") + "\n";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("no merchant account"), std::string::npos) << "the account is set: " << run.err;
    EXPECT_EQ(run.err.find("(status"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quillcart
