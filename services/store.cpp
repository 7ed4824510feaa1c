#include "services/store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

constexpr auto kBusyTimeout = std::chrono::milliseconds(10000);

// How long a call waits for another program's lock (see store.h).
std::chrono::milliseconds BusyTimeout() {
  static const std::chrono::milliseconds timeout = [] {
    const char* text = std::getenv("QUILLCART_STORE_WAIT_MS");
    if (!text || !*text) return kBusyTimeout;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > kBusyTimeout.count()) return kBusyTimeout;
    return std::chrono::milliseconds(value);
  }();
  return timeout;
}
// Pages in the write-ahead log after which a write folds it into the file.
constexpr int kLogFramesToFold = 32;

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
    if (now - wait->since >= BusyTimeout()) return 0;
    std::uniform_int_distribution<int> micros(200, 2000);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(wait->random)));
    return 1;
  }
};

// One message per store file and process: a broken file is tried again on
// every call and would otherwise be reported on every read.
void ReportOnce(const std::string& path, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(mutex);
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "quillcart: the configuration store %s cannot be used: %s\n", path.c_str(),
               why.c_str());
}

std::uint32_t NormalRoot(std::uint32_t root) { return root == 0 ? kMachineRoot : root; }

// Store files are named to SQLite as URIs so that a read-only open can ask
// for what it needs; everything but the plain path characters is escaped.
std::string FileUri(const std::string& path, const char* query) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?" + query;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A SQLite result as a store status. An I/O failure is told by the system's
// error behind it, so a full disk (or a file size limit) is not taken for a
// damaged file.
long StatusOf(int rc, sqlite3* db = nullptr) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return kStatusOk;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kStatusAccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kStatusStoreBusy;
    case SQLITE_FULL: return kStatusDiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return kStatusBadStore;
    case SQLITE_CANTOPEN: return kStatusStoreCannotOpen;
    case SQLITE_IOERR: {
      const int error = db ? sqlite3_system_errno(db) : 0;
      if (error == ENOSPC || error == EFBIG || error == EDQUOT) return kStatusDiskFull;
      return kStatusStoreIoFailed;
    }
    default: return kStatusStoreIoFailed;
  }
}

// The statements of the store, prepared once per connection.
enum StatementId {
  kBeginRead,
  kBeginWrite,
  kCommit,
  kRollback,
  kHasSchema,
  kSelectValue,
  kSelectKeyValues,
  kSelectKey,
  kInsertKey,
  kUpsertValue,
  kDeleteValue,
  kDeleteKeyValues,
  kDeleteKeys,
  kStatementCount
};

constexpr const char* kStatementSql[kStatementCount] = {
    "BEGIN",
    // IMMEDIATE takes the write lock up front, so two writers queue on the
    // busy wait instead of failing on a lock upgrade.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT count(*) FROM sqlite_master WHERE name='reg_values'",
    "SELECT data FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3",
    "SELECT name, data FROM reg_values WHERE root=?1 AND path_fold=?2 ORDER BY name_fold",
    "SELECT 1 FROM reg_keys WHERE root=?1 AND path_fold=?2",
    "INSERT OR IGNORE INTO reg_keys(root, path_fold, path) VALUES(?1, ?2, ?3)",
    // An existing value keeps the spelling of its name, as in the registry.
    ("INSERT INTO reg_values(root, path_fold, name_fold, name, data) VALUES(?1, ?2, ?3, ?4, ?5)"
     " ON CONFLICT(root, path_fold, name_fold) DO UPDATE SET data=excluded.data"),
    "DELETE FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3",
    "DELETE FROM reg_values WHERE root=?1 AND (path_fold=?2 OR substr(path_fold, 1, length(?3))=?3)",
    "DELETE FROM reg_keys WHERE root=?1 AND (path_fold=?2 OR substr(path_fold, 1, length(?3))=?3)",
};

// One open SQLite connection to the store file with its statements. The
// connection the process keeps (below) is one; a store this user may only
// read gets a fresh one per call, as such an open cannot follow the
// writers' changes safely for long.
class Connection {
 public:
  explicit Connection(std::string path) : path_(std::move(path)) {}
  ~Connection() {
    for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
    // Neither folds the log in nor removes it: see Open.
    if (db_) sqlite3_close_v2(db_);
    if (watch_ >= 0) close(watch_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& path() const { return path_; }
  sqlite3* db() const { return db_; }
  bool writable() const { return writable_; }

  long Fail(const std::string& why, int rc = SQLITE_CORRUPT) {
    failed_ = StatusOf(rc, db_);
    if (failed_ == kStatusStoreIoFailed) failed_ = kStatusBadStore;
    // A lock held elsewhere or a full disk passes; only a store that
    // cannot be used is reported.
    if (failed_ != kStatusStoreBusy && failed_ != kStatusDiskFull) ReportOnce(path_, why);
    return failed_;
  }
  // Why the connection could not be used, as a status.
  long failed() const { return failed_; }

  bool Open(const std::string& uri, int flags) {
    if (int rc = sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
      Fail(db_ ? sqlite3_errmsg(db_) : "out of memory", db_ ? rc : SQLITE_NOMEM);
      return false;
    }
    sqlite3_busy_handler(db_, &BusyWait::Handler, &busy_);
    writable_ = (flags & SQLITE_OPEN_READWRITE) != 0;
    if (writable_) {
      // Readers too: the last connection to close would otherwise fold the
      // log in and remove it, and the next open would have to build both
      // anew.
      int keep = 1;
      sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      // Like the registry's lazy flush: a commit survives the process at
      // once and reaches the disk at the next checkpoint.
      sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
      // Other programs open the store afresh, and an open rebuilds the
      // log's index from the whole log: a log that is only folded in,
      // never emptied, would grow with every write and be folded in (three
      // syncs) on every later one. So after a few writes it is folded in
      // and emptied.
      sqlite3_wal_hook(db_, &Connection::FoldLog, this);
    }
    return true;
  }

  // Keeps a handle on the file the path names, opened after SQLite's own:
  // while that file has a name, the connection reaches the store in place.
  // False when the path names no file, or not the one SQLite opened.
  bool Watch() {
    watch_ = open(path_.c_str(), O_PATH | O_CLOEXEC);
    return watch_ >= 0 && !HasMoved();
  }

  // The cheap check, before a read: false once the file was deleted or
  // another was put in its place (its last name is gone). A file moved
  // away whole keeps its name elsewhere and is only noticed by HasMoved.
  bool StillNamed() const {
    struct stat info;
    return watch_ >= 0 && fstat(watch_, &info) == 0 && info.st_nlink > 0;
  }

  // The exact check, before a write: whether the path no longer names the
  // file SQLite has open (deleted, moved away or replaced).
  bool HasMoved() {
    int moved = 1;
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
  }

  // The prepared statement, reset and unbound by its user; null when it
  // cannot be prepared.
  sqlite3_stmt* Statement(StatementId id) {
    sqlite3_stmt*& st = statements_[id];
    if (!st) sqlite3_prepare_v3(db_, kStatementSql[id], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    return st;
  }

  // Whether the tables exist: a read of a store that nothing has written
  // yet finds every value missing, a write makes them. `ok` false when the
  // file cannot be used (reported).
  bool HasSchema(bool& ok) {
    ok = true;
    if (has_schema_) return true;
    sqlite3_stmt* st = Statement(kHasSchema);
    int rc = st ? sqlite3_step(st) : sqlite3_errcode(db_);
    if (rc != SQLITE_ROW) {
      if (st) sqlite3_reset(st);
      Fail(sqlite3_errmsg(db_), rc);
      ok = false;
      return false;
    }
    has_schema_ = sqlite3_column_int(st, 0) > 0;
    sqlite3_reset(st);
    return has_schema_;
  }

  // The schema is made once per file, by the first write; WAL lets
  // readers and a writer of other processes work side by side.
  bool MakeSchema() {
    char* err = nullptr;
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (int rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, &err); rc != SQLITE_OK) {
      std::string why = err ? err : "cannot create the tables";
      sqlite3_free(err);
      Fail(why, rc);
      return false;
    }
    has_schema_ = true;
    return true;
  }

 private:
  static int FoldLog(void* self, sqlite3* db, const char* schema, int frames) {
    if (frames < kLogFramesToFold) return SQLITE_OK;
    // Never waits: with a reader of another process on the log, as much as
    // can be is folded in and the log is emptied by a later write.
    sqlite3_busy_handler(db, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_handler(db, &BusyWait::Handler, &static_cast<Connection*>(self)->busy_);
    return SQLITE_OK;
  }

  std::string path_;
  int watch_ = -1;
  sqlite3* db_ = nullptr;
  bool writable_ = false;
  bool has_schema_ = false;
  long failed_ = kStatusBadStore;
  sqlite3_stmt* statements_[kStatementCount] = {};
  BusyWait busy_;
};

// The connection the process keeps, so that a call costs a statement and
// not an open of the file. One thread at a time uses it. A fork closes it
// first: SQLite's locks belong to the process, and a child using (or only
// holding) its parent's connection would share them unknowingly.
struct KeptConnection {
  std::mutex mutex;
  std::unique_ptr<Connection> connection;
};

KeptConnection& Kept() {
  // Destroyed when the library is unloaded (a host may load and unload it)
  // or the process ends, which closes the file; until then every call of the
  // process shares it.
  static KeptConnection kept;
  static const bool forks_close_it = [] {
    pthread_atfork([] {
      Kept().mutex.lock();
      Kept().connection.reset();
    },
                   [] { Kept().mutex.unlock(); }, [] { Kept().mutex.unlock(); });
    return true;
  }();
  (void)forks_close_it;
  return kept;
}

// One call's use of the store: the kept connection, checked against the
// file its path names now, or a fresh one. Holds the kept connection's lock
// while it lives.
class Session {
 public:
  enum class Purpose { kRead, kWrite };

  explicit Session(Purpose purpose) : kept_(Kept()), lock_(kept_.mutex) {
    const std::string path = StorePath();
    ok_ = purpose == Purpose::kRead ? StartReading(path) : StartWriting(path);
  }
  ~Session() {
    if (!connection_) return;
    // Nothing of a failed call stays open on a connection that is kept.
    if (!sqlite3_get_autocommit(connection_->db())) sqlite3_exec(connection_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (broken_ && connection_ == kept_.connection.get()) kept_.connection.reset();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return ok_; }
  // A read of a store that nothing has written yet: every value is missing.
  bool empty() const { return empty_; }
  // Writes refused before the file was touched: the user may not write it.
  long refused() const { return refused_; }
  // Why the store could not be used, when not ok().
  long failed() const { return failed_; }
  sqlite3* db() const { return connection_->db(); }
  sqlite3_stmt* Statement(StatementId id) { return connection_->Statement(id); }

  // Runs a prepared statement that returns no rows; SQLite's code.
  int Run(StatementId id) {
    sqlite3_stmt* st = Statement(id);
    if (!st) return sqlite3_errcode(db());
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
  }

  // The call failed in a way that may lie in the file or the connection:
  // the next call starts from a fresh open.
  void SetBroken() { broken_ = true; }

 private:
  // The kept connection when it still reaches the file `path` names: for a
  // write exactly, for a read as far as a cheap check tells.
  Connection* KeptFor(const std::string& path, bool exactly) {
    Connection* kept = kept_.connection.get();
    if (kept && kept->path() == path && (exactly ? !kept->HasMoved() : kept->StillNamed())) return kept;
    kept_.connection.reset();
    return nullptr;
  }

  // A reader creates nothing. A store the user may not write (a shared
  // one) is opened read-only on the side files its writers keep, or, when
  // there are none, as a file that does not change while it is read: a
  // writer adds to the log first and never touches the file itself then.
  bool StartReading(const std::string& path) {
    if (Connection* kept = KeptFor(path, false)) return Use(kept, false);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT) {
      empty_ = true;
      return false;
    }
    // Opening read-write makes SQLite create the log when it is missing,
    // which needs the folder.
    const bool log_there = Exists(path + "-wal");
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (access(path.c_str(), W_OK) == 0 && (log_there || access(folder.empty() ? "." : folder.c_str(), W_OK) == 0))
      return OpenAndUse(path, FileUri(path, "mode=rw"), SQLITE_OPEN_READWRITE, false);
    if (log_there) return OpenAndUse(path, FileUri(path, "mode=ro&readonly_shm=1"), SQLITE_OPEN_READONLY, false);
    return OpenAndUse(path, FileUri(path, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY, false);
  }

  bool StartWriting(const std::string& path) {
    // A store the user may only read is refused here, before SQLite could
    // leave side files of this user beside it.
    if (access(path.c_str(), W_OK) != 0 && errno == EACCES) {
      refused_ = kStatusAccessDenied;
      return false;
    }
    if (Connection* kept = KeptFor(path, true)) return Use(kept, true);
    std::error_code ec;
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return OpenAndUse(path, FileUri(path, "mode=rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true);
  }

  bool OpenAndUse(const std::string& path, const std::string& uri, int flags, bool writing) {
    auto connection = std::make_unique<Connection>(path);
    if (!connection->Open(uri, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX)) {
      failed_ = connection->failed();
      return false;
    }
    // Only a read-write connection follows the other programs' writes
    // through the log's shared index; it is the one worth keeping.
    if (!(flags & SQLITE_OPEN_READWRITE)) {
      transient_ = std::move(connection);
      return Use(transient_.get(), writing);
    }
    kept_.connection = std::move(connection);
    // A file replaced while it was opened serves this call only.
    if (!kept_.connection->Watch()) SetBroken();
    return Use(kept_.connection.get(), writing);
  }

  bool Use(Connection* connection, bool writing) {
    connection_ = connection;
    bool usable = true;
    if (connection->HasSchema(usable)) return true;
    if (!usable) {
      failed_ = connection->failed();
      SetBroken();
      return false;
    }
    if (!writing) {
      empty_ = true;
      return false;
    }
    if (connection->MakeSchema()) return true;
    failed_ = connection->failed();
    SetBroken();
    return false;
  }

  KeptConnection& kept_;
  std::unique_lock<std::mutex> lock_;
  std::unique_ptr<Connection> transient_;
  Connection* connection_ = nullptr;
  bool ok_ = false;
  bool empty_ = false;
  bool broken_ = false;
  long refused_ = kStatusOk;
  long failed_ = kStatusBadStore;
};

// A prepared statement of a session in use: bound by the caller, reset and
// unbound when done so that no read stays open on a kept connection.
class Statement {
 public:
  Statement(Session& session, StatementId id) : st_(session.Statement(id)) {}
  ~Statement() {
    if (st_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return st_ != nullptr; }
  Statement& Bind(int i, std::uint32_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  sqlite3* db() const { return st_ ? sqlite3_db_handle(st_) : nullptr; }
  void Reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  std::string Column(int i) {
    const void* p = sqlite3_column_blob(st_, i);
    int n = sqlite3_column_bytes(st_, i);
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Every key along the path, from the top: a write creates them all.
std::vector<std::string> KeyChain(const std::string& path) {
  std::vector<std::string> chain;
  for (std::size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1))
    chain.push_back(path.substr(0, pos));
  chain.push_back(path);
  return chain;
}

// Reads values of one key on an open connection, one statement for all.
class ValueReader {
 public:
  ValueReader(Session& session, std::uint32_t root, const std::string& key_path)
      : st_(session, kSelectValue), root_(NormalRoot(root)), path_fold_(FoldCase(key_path)) {}
  bool ok() const { return st_.ok(); }

  long Read(const std::string& name, std::string& text) {
    text.clear();
    st_.Reset();
    st_.Bind(1, root_).Bind(2, path_fold_).Bind(3, FoldCase(name));
    int rc = st_.Step();
    if (rc == SQLITE_DONE) return kStatusNotFound;
    if (rc != SQLITE_ROW) return StatusOf(rc, st_.db());
    std::string data = st_.Column(0);
    text = data.substr(0, data.find('\0'));
    return kStatusOk;
  }

 private:
  Statement st_;
  std::uint32_t root_;
  std::string path_fold_;
};

// Writes values of one key inside the caller's transaction, creating the
// key and every key above it first.
long WriteValues(Session& session, std::uint32_t root, const std::string& key_path,
                 const std::vector<StoreValue>& values) {
  root = NormalRoot(root);
  {
    Statement key(session, kInsertKey);
    if (!key.ok()) return kStatusStoreIoFailed;
    for (const std::string& path : KeyChain(key_path)) {
      key.Reset();
      key.Bind(1, root).Bind(2, FoldCase(path)).Bind(3, path);
      if (int rc = key.Step(); rc != SQLITE_DONE) return StatusOf(rc, key.db());
    }
  }
  Statement value(session, kUpsertValue);
  if (!value.ok()) return kStatusStoreIoFailed;
  const std::string path_fold = FoldCase(key_path);
  for (const StoreValue& v : values) {
    value.Reset();
    value.Bind(1, root).Bind(2, path_fold).Bind(3, FoldCase(v.name)).Bind(4, v.name).Bind(5, v.text);
    if (int rc = value.Step(); rc != SQLITE_DONE) return StatusOf(rc, value.db());
  }
  return kStatusOk;
}

// A failure that may lie in the file or the connection, not in a lock held
// by another program.
bool MayBeBroken(long status) {
  return status == kStatusBadStore || status == kStatusStoreIoFailed || status == kStatusStoreCannotOpen;
}

// Runs `body` (taking the session, returning a status) in one write
// transaction: all of its changes are kept or none.
template <typename Body>
long InWriteTransaction(Body&& body) {
  Session session(Session::Purpose::kWrite);
  if (session.refused() != kStatusOk) return session.refused();
  if (!session.ok()) return session.failed();
  int rc = session.Run(kBeginWrite);
  if (rc != SQLITE_DONE) {
    const long status = StatusOf(rc, session.db());
    if (MayBeBroken(status)) session.SetBroken();
    return status;
  }
  long status = body(session);
  if (status == kStatusOk) status = StatusOf(session.Run(kCommit), session.db());
  if (status != kStatusOk) session.Run(kRollback);
  if (MayBeBroken(status)) session.SetBroken();
  return status;
}

// Runs `body` (taking the session, returning a status) on one read
// connection, in one read transaction so that it sees one state of the
// store. A body of one statement is a transaction by itself (`single`).
template <typename Body>
long InReadTransaction(Body&& body, bool single = false) {
  Session session(Session::Purpose::kRead);
  if (session.empty()) return kStatusNotFound;
  if (!session.ok()) return session.failed();
  if (!single) session.Run(kBeginRead);
  long status = body(session);
  if (!single) session.Run(kCommit);
  if (MayBeBroken(status)) session.SetBroken();
  return status;
}

// Why a key path cannot name a key, or empty; `beyond_limits` tells a path
// refused for its length or depth.
std::string KeyPathProblem(const std::string& path, bool& beyond_limits) {
  beyond_limits = false;
  if (path.empty()) return "the key path is empty";
  if (path.find('\0') != std::string::npos) return "the key path holds a NUL";
  std::size_t depth = 0;
  for (std::size_t start = 0;;) {
    std::size_t end = path.find('\\', start);
    std::size_t length = (end == std::string::npos ? path.size() : end) - start;
    if (length == 0) return "the key path has an empty key name";
    beyond_limits = true;
    if (length > kMaxKeyNameLength)
      return "a key name is longer than " + std::to_string(kMaxKeyNameLength) + " characters";
    if (++depth > kMaxKeyDepth) return "the key path is deeper than " + std::to_string(kMaxKeyDepth) + " keys";
    beyond_limits = false;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

// A key path beyond the limits is also told on standard error: a caller
// that builds such paths has gone wrong, and silence would hide it.
bool CheckKeyPath(const std::string& key_path) {
  bool beyond_limits = false;
  std::string problem = KeyPathProblem(key_path, beyond_limits);
  if (beyond_limits)
    std::fprintf(stderr, "quillcart: a key path of the configuration store is refused: %s\n", problem.c_str());
  return problem.empty();
}

std::string AccountKeyPathFor(const std::string& account) {
  return std::string(kProductKeyPath) + "\\" + account;
}

}  // namespace

std::string KeyPathProblem(const std::string& path) {
  bool beyond_limits = false;
  return KeyPathProblem(path, beyond_limits);
}

bool IsValidKeyPath(const std::string& path) { return KeyPathProblem(path).empty(); }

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
  if (!CheckKeyPath(key_path)) return kStatusInvalidParameter;
  return InReadTransaction(
      [&](Session& session) {
        ValueReader reader(session, root, key_path);
        if (!reader.ok()) return kStatusStoreIoFailed;
        return reader.Read(name, text);
      },
      true);
}

long WriteRegistryText(std::uint32_t root, const std::string& key_path, const std::string& name,
                       const std::string& text) {
  return WriteRegistryTexts(root, key_path, {{name, text}});
}

long WriteRegistryTexts(std::uint32_t root, const std::string& key_path,
                        const std::vector<StoreValue>& values) {
  if (!CheckKeyPath(key_path)) return kStatusInvalidParameter;
  return InWriteTransaction([&](Session& session) { return WriteValues(session, root, key_path, values); });
}

std::vector<std::string> ReadRegistryTexts(std::uint32_t root, const std::string& key_path,
                                           const std::vector<std::string>& names) {
  std::vector<std::string> texts(names.size());
  if (names.empty() || !CheckKeyPath(key_path)) return texts;
  InReadTransaction([&](Session& session) {
    ValueReader reader(session, root, key_path);
    if (!reader.ok()) return kStatusStoreIoFailed;
    for (std::size_t i = 0; i < names.size(); ++i) reader.Read(names[i], texts[i]);
    return kStatusOk;
  });
  return texts;
}

std::vector<StoreValue> ReadRegistryKeyValues(std::uint32_t root, const std::string& key_path) {
  std::vector<StoreValue> values;
  if (!IsValidKeyPath(key_path)) return values;
  InReadTransaction([&](Session& session) {
    Statement st(session, kSelectKeyValues);
    if (!st.ok()) return kStatusStoreIoFailed;
    st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path));
    while (st.Step() == SQLITE_ROW) {
      std::string data = st.Column(1);
      values.push_back({st.Column(0), data.substr(0, data.find('\0'))});
    }
    return kStatusOk;
  });
  return values;
}

bool RegistryKeyExists(std::uint32_t root, const std::string& key_path) {
  if (!IsValidKeyPath(key_path)) return false;
  return InReadTransaction(
             [&](Session& session) {
               Statement st(session, kSelectKey);
               if (!st.ok()) return kStatusStoreIoFailed;
               st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path));
               return st.Step() == SQLITE_ROW ? kStatusOk : kStatusNotFound;
             },
             true) == kStatusOk;
}

long DeleteRegistryKey(std::uint32_t root, const std::string& key_path) {
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  if (!RegistryKeyExists(root, key_path)) return kStatusNotFound;
  std::string fold = FoldCase(key_path);
  std::string below = fold + "\\";
  return InWriteTransaction([&](Session& session) {
    for (StatementId id : {kDeleteKeyValues, kDeleteKeys}) {
      Statement st(session, id);
      if (!st.ok()) return kStatusStoreIoFailed;
      st.Bind(1, NormalRoot(root)).Bind(2, fold).Bind(3, below);
      if (int rc = st.Step(); rc != SQLITE_DONE) return StatusOf(rc, st.db());
    }
    return kStatusOk;
  });
}

long DeleteRegistryValue(std::uint32_t root, const std::string& key_path, const std::string& name) {
  if (!IsValidKeyPath(key_path)) return kStatusInvalidParameter;
  bool deleted = false;
  long status = InWriteTransaction([&](Session& session) {
    Statement st(session, kDeleteValue);
    if (!st.ok()) return kStatusStoreIoFailed;
    st.Bind(1, NormalRoot(root)).Bind(2, FoldCase(key_path)).Bind(3, FoldCase(name));
    if (int rc = st.Step(); rc != SQLITE_DONE) return StatusOf(rc, st.db());
    deleted = sqlite3_changes(session.db()) > 0;
    return kStatusOk;
  });
  if (status != kStatusOk) return status;
  return deleted ? kStatusOk : kStatusNotFound;
}

void CloseStore() {
  KeptConnection& kept = Kept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  kept.connection.reset();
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

MerchantAccount CurrentAccount() {
  std::vector<std::string> stored = ReadRegistryTexts(kMachineRoot, kProductKeyPath, {"CurrentSerial", "CurrentCompany"});
  if (stored[0].empty()) return {};
  return {stored[0], stored[1]};
}

std::string CurrentAccountName() { return CurrentAccount().name; }

std::string AccountKeyPath() { return AccountKeyPathFor(CurrentAccountNumber()); }

std::string ReadAccountValue(const std::string& name) { return ReadAccountValues({name})[0]; }

long WriteAccountValue(const std::string& name, const std::string& text) {
  return WriteAccountValues({{name, text}});
}

namespace {

// The current account's key path read on an open connection: the empty
// text without an account (or with one that cannot name a key).
std::string AccountKeyPathOn(Session& session) {
  std::string account;
  ValueReader product(session, kMachineRoot, kProductKeyPath);
  if (!product.ok() || product.Read("CurrentSerial", account) != kStatusOk || account.empty()) return {};
  std::string key_path = AccountKeyPathFor(account);
  return CheckKeyPath(key_path) ? key_path : std::string();
}

}  // namespace

long WriteAccountValues(const std::vector<StoreValue>& values) {
  // The account number is read in the same transaction, so the values land
  // under the account that is current when they are written.
  return InWriteTransaction([&](Session& session) {
    std::string key_path = AccountKeyPathOn(session);
    if (key_path.empty()) return kStatusInvalidParameter;
    return WriteValues(session, kMachineRoot, key_path, values);
  });
}

std::vector<std::string> ReadAccountValues(const std::vector<std::string>& names) {
  std::vector<std::string> texts(names.size());
  InReadTransaction([&](Session& session) {
    std::string key_path = AccountKeyPathOn(session);
    if (key_path.empty()) return kStatusInvalidParameter;
    ValueReader reader(session, kMachineRoot, key_path);
    if (!reader.ok()) return kStatusStoreIoFailed;
    for (std::size_t i = 0; i < names.size(); ++i) reader.Read(names[i], texts[i]);
    return kStatusOk;
  });
  return texts;
}

std::vector<std::string> ReadProductAndAccountValues(const std::vector<std::string>& product_names,
                                                     const std::vector<std::string>& account_names) {
  std::vector<std::string> texts(product_names.size() + account_names.size());
  InReadTransaction([&](Session& session) {
    {
      ValueReader product(session, kMachineRoot, kProductKeyPath);
      if (!product.ok()) return kStatusStoreIoFailed;
      for (std::size_t i = 0; i < product_names.size(); ++i) product.Read(product_names[i], texts[i]);
    }
    const std::string key_path = AccountKeyPathOn(session);
    if (key_path.empty()) return kStatusInvalidParameter;
    ValueReader reader(session, kMachineRoot, key_path);
    if (!reader.ok()) return kStatusStoreIoFailed;
    for (std::size_t i = 0; i < account_names.size(); ++i)
      reader.Read(account_names[i], texts[product_names.size() + i]);
    return kStatusOk;
  });
  return texts;
}

}  // namespace quillcart
