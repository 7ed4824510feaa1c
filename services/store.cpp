#include "services/store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "services/text_ops.h"

namespace quillcart {
namespace {

// Registry names are case-insensitive; the store keeps a folded copy of
// every key path and value name to look them up by.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " root INTEGER NOT NULL, path_fold BLOB NOT NULL, path BLOB NOT NULL,"
    " PRIMARY KEY(root, path_fold));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " root INTEGER NOT NULL, path_fold BLOB NOT NULL, name_fold BLOB NOT NULL,"
    " name BLOB NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(root, path_fold, name_fold));";

constexpr auto kBusyTimeout = std::chrono::seconds(10);

// Waiting for another process's lock. SQLite's own handler backs off to
// 100 ms sleeps, so a writer that has waited long polls rarely and keeps
// losing to newcomers; with many writers it starves past the timeout. Short
// random sleeps give every waiter the same chance on each release.
struct BusyWait {
  std::chrono::steady_clock::time_point since;
  std::minstd_rand random{static_cast<unsigned>(getpid()) ^
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};

  static int Handler(void* arg, int attempts) {
    auto* wait = static_cast<BusyWait*>(arg);
    auto now = std::chrono::steady_clock::now();
    if (attempts == 0) wait->since = now;
    if (now - wait->since >= kBusyTimeout) return 0;
    std::uniform_int_distribution<int> micros(200, 2000);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(wait->random)));
    return 1;
  }
};

// One message per store file and process: every call opens the file anew,
// and a broken file would otherwise be reported on every read.
void ReportOnce(const std::string& path, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(mutex);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "quillcart: the configuration store %s cannot be used: %s\n", path.c_str(),
               why.c_str());
}

std::uint32_t NormalRoot(std::uint32_t root) { return root == 0 ? kMachineRoot : root; }

// One connection per call: nothing stays open between calls.
class Connection {
 public:
  Connection() {
    path_ = StorePath();
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      Fail(db_ ? sqlite3_errmsg(db_) : "out of memory");
      return;
    }
    sqlite3_busy_handler(db_, &BusyWait::Handler, &busy_);
    if (!Prepare()) return;
    ok_ = true;
  }
  ~Connection() {
    if (db_) sqlite3_close_v2(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return ok_; }
  sqlite3* db() const { return db_; }
  long Fail(const std::string& why) {
    ReportOnce(path_, why);
    ok_ = false;
    return kStatusBadStore;
  }

 private:
  bool Prepare() {
    // The schema is made once per file; WAL lets readers and a writer of
    // other processes work side by side.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT count(*) FROM sqlite_master WHERE name='reg_values'", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(st);
      Fail(sqlite3_errmsg(db_));
      return false;
    }
    bool has_schema = sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    if (has_schema) return true;
    char* err = nullptr;
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err ? err : "cannot create the tables";
      sqlite3_free(err);
      Fail(why);
      return false;
    }
    return true;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  bool ok_ = false;
  BusyWait busy_;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  Statement& Bind(int i, std::uint32_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  std::string Column(int i) {
    const void* p = sqlite3_column_blob(st_, i);
    int n = sqlite3_column_bytes(st_, i);
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

long StatusOf(int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return kStatusOk;
  if (rc == SQLITE_READONLY || rc == SQLITE_PERM || rc == SQLITE_AUTH) return kStatusAccessDenied;
  if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) return kStatusBadStore;
  return kStatusStoreIoFailed;
}

// Every key along the path, from the top: a write creates them all.
std::vector<std::string> KeyChain(const std::string& path) {
  std::vector<std::string> chain;
  for (std::size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1))
    chain.push_back(path.substr(0, pos));
  chain.push_back(path);
  return chain;
}

}  // namespace

bool IsValidKeyPath(const std::string& path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  return path.find("\\\\") == std::string::npos && path.find('\0') == std::string::npos;
}

std::string StorePath() {
  if (const char* env = std::getenv("QUILLCART_STORE"); env && *env) return env;
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is invalid and ignored, so the store does not
  // move with the working folder.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".config";
  else base = ".";
  return (base / "quillcart" / "store.db").string();
}

long ReadRegistryText(std::uint32_t root, const std::string& key_path, const std::string& name,
                      std::string& text) {
  text.clear();
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  Connection conn;
  if (!conn.ok()) return kStatusBadStore;
  Statement st(conn.db(),
               "SELECT data FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3");
  if (!st.ok()) return conn.Fail(sqlite3_errmsg(conn.db()));
  st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path)).Bind(3, FoldCase(name));
  int rc = st.Step();
  if (rc == SQLITE_DONE) return kStatusNotFound;
  if (rc != SQLITE_ROW) return StatusOf(rc);
  std::string data = st.Column(0);
  text = data.substr(0, data.find('\0'));
  return kStatusOk;
}

long WriteRegistryText(std::uint32_t root, const std::string& key_path, const std::string& name,
                       const std::string& text) {
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  Connection conn;
  if (!conn.ok()) return kStatusBadStore;
  sqlite3* db = conn.db();
  // IMMEDIATE takes the write lock up front, so two writers queue on the
  // busy timeout instead of failing on a lock upgrade.
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return StatusOf(rc);
  root = NormalRoot(root);
  for (const std::string& key : KeyChain(key_path)) {
    Statement st(db, "INSERT OR IGNORE INTO reg_keys(root, path_fold, path) VALUES(?1, ?2, ?3)");
    st.Bind(1, root).Bind(2, FoldCase(key)).Bind(3, key);
    rc = st.Step();
    if (rc != SQLITE_DONE) break;
  }
  if (rc == SQLITE_DONE) {
    // An existing value keeps the spelling of its name, as in the registry.
    Statement st(db,
                 "INSERT INTO reg_values(root, path_fold, name_fold, name, data)"
                 " VALUES(?1, ?2, ?3, ?4, ?5)"
                 " ON CONFLICT(root, path_fold, name_fold) DO UPDATE SET data=excluded.data");
    st.Bind(1, root).Bind(2, FoldCase(key_path)).Bind(3, FoldCase(name)).Bind(4, name).Bind(5, text);
    rc = st.Step();
  }
  if (rc != SQLITE_DONE) {
    long status = StatusOf(rc);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return status;
  }
  rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return StatusOf(rc);
}

std::vector<StoreValue> ReadRegistryKeyValues(std::uint32_t root, const std::string& key_path) {
  std::vector<StoreValue> values;
  if (!IsValidKeyPath(key_path)) return values;
  Connection conn;
  if (!conn.ok()) return values;
  Statement st(conn.db(),
               "SELECT name, data FROM reg_values WHERE root=?1 AND path_fold=?2 ORDER BY name_fold");
  if (!st.ok()) return values;
  st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path));
  while (st.Step() == SQLITE_ROW) {
    std::string data = st.Column(1);
    values.push_back({st.Column(0), data.substr(0, data.find('\0'))});
  }
  return values;
}

bool RegistryKeyExists(std::uint32_t root, const std::string& key_path) {
  if (!IsValidKeyPath(key_path)) return false;
  Connection conn;
  if (!conn.ok()) return false;
  Statement st(conn.db(), "SELECT 1 FROM reg_keys WHERE root=?1 AND path_fold=?2");
  if (!st.ok()) return false;
  st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path));
  return st.Step() == SQLITE_ROW;
}

long DeleteRegistryKey(std::uint32_t root, const std::string& key_path) {
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  if (!RegistryKeyExists(root, key_path)) return kStatusNotFound;
  Connection conn;
  if (!conn.ok()) return kStatusBadStore;
  sqlite3* db = conn.db();
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return StatusOf(rc);
  std::string fold = FoldCase(key_path);
  std::string below = fold + "\\";
  for (const char* sql : {"DELETE FROM reg_values WHERE root=?1 AND (path_fold=?2 OR substr(path_fold, 1, length(?3))=?3)",
                          "DELETE FROM reg_keys WHERE root=?1 AND (path_fold=?2 OR substr(path_fold, 1, length(?3))=?3)"}) {
    Statement st(db, sql);
    st.Bind(1, NormalRoot(root)).Bind(2, fold).Bind(3, below);
    rc = st.Step();
    if (rc != SQLITE_DONE) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return StatusOf(rc);
    }
  }
  return StatusOf(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

long DeleteRegistryValue(std::uint32_t root, const std::string& key_path, const std::string& name) {
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  Connection conn;
  if (!conn.ok()) return kStatusBadStore;
  Statement st(conn.db(), "DELETE FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3");
  if (!st.ok()) return conn.Fail(sqlite3_errmsg(conn.db()));
  st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path)).Bind(3, FoldCase(name));
  int rc = st.Step();
  if (rc != SQLITE_DONE) return StatusOf(rc);
  return sqlite3_changes(conn.db()) > 0 ? kStatusOk : kStatusNotFound;
}

std::string ReadProductValue(const std::string& name) {
  std::string text;
  ReadRegistryText(kMachineRoot, kProductKeyPath, name, text);
  return text;
}

long WriteProductValue(const std::string& name, const std::string& text) {
  return WriteRegistryText(kMachineRoot, kProductKeyPath, name, text);
}

std::string CurrentAccountNumber() { return ReadProductValue("CurrentSerial"); }

std::string CurrentAccountName() {
  if (CurrentAccountNumber().empty()) return {};
  return ReadProductValue("CurrentCompany");
}

std::string AccountKeyPath() { return std::string(kProductKeyPath) + "\\" + CurrentAccountNumber(); }

std::string ReadAccountValue(const std::string& name) {
  std::string text;
  ReadRegistryText(kMachineRoot, AccountKeyPath(), name, text);
  return text;
}

long WriteAccountValue(const std::string& name, const std::string& text) {
  return WriteRegistryText(kMachineRoot, AccountKeyPath(), name, text);
}

long WriteRegistryTexts(std::uint32_t root, const std::string& key_path,
                        const std::vector<StoreValue>& values) {
  for (const StoreValue& value : values) {
    long status = WriteRegistryText(root, key_path, value.name, value.text);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

std::vector<std::string> ReadRegistryTexts(std::uint32_t root, const std::string& key_path,
                                           const std::vector<std::string>& names) {
  std::vector<std::string> texts(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) ReadRegistryText(root, key_path, names[i], texts[i]);
  return texts;
}

long WriteAccountValues(const std::vector<StoreValue>& values) {
  return WriteRegistryTexts(kMachineRoot, AccountKeyPath(), values);
}

std::vector<std::string> ReadAccountValues(const std::vector<std::string>& names) {
  return ReadRegistryTexts(kMachineRoot, AccountKeyPath(), names);
}

}  // namespace quillcart
