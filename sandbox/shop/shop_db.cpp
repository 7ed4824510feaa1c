/*
 * Keeps the sandbox's merchant settings and orders in an SQLite database. Open rejects anything
 * but a regular file, takes an exclusive lock on a ".lock" file beside the state, turns a text
 * state into a database, and opens it in WAL mode with full sync and a checked schema. Settings
 * are written one merchant row at a time; AddOrder queues each caller's order under `queue_`, and
 * one caller commits every queued order in one transaction while the rest wait on `committed_`.
 * Each use of the handle holds `connection_`, and `merchants_` records the numbers that have a
 * row, so an order for a new merchant adds an empty row first. ReadStateFile reads a state, text
 * or database, without taking the lock.
 */
#include "sandbox/shop/shop_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillcart::sandbox {
namespace {

// Version 1: merchants (settings by account number) and orders (in the order
// received, by merchant).
constexpr int kSchemaVersion = 1;
// Columns are blobs so bytes go in unchanged; NULL means a setting never uploaded, unlike an empty
// upload. The ids give the order of arrival, which the index keeps per merchant.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS merchants("
    " number BLOB PRIMARY KEY,"
    " shipping BLOB,"                    // the uploaded fields; NULL: none
    " colors BLOB,"                      // NULL: none
    " level BLOB, key BLOB, urlpath BLOB,"  // level NULL: no security upload
    " checkout_html BLOB"                // NULL: none
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS orders("
    " id INTEGER PRIMARY KEY,"
    " merchant BLOB NOT NULL, kind BLOB NOT NULL, zovkey BLOB NOT NULL, fields BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS orders_by_merchant ON orders(merchant, id);";

// sizeof counts the terminating NUL, so the 16 bytes compared are the whole header text of an
// SQLite file.
constexpr char kSqliteMagic[] = "SQLite format 3";  // and its NUL: 16 bytes
// Readers of a held state (tests, tools) and the writer meet only for a
// moment, while the log's index is set up or folded in.
constexpr int kBusyMs = 5000;

// "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What a file at `path` holds, by its first bytes.
enum class Content { kMissing, kEmpty, kDatabase, kText, kUnreadable };

// Only a file whose first 16 bytes match the header is a database; any other nonempty file, a
// shorter one included, counts as text.
Content ContentOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Content::kMissing : Content::kUnreadable;
  char head[sizeof kSqliteMagic] = {};
  ssize_t n = 0;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n < 0) return Content::kUnreadable;
  if (n == 0) return Content::kEmpty;
  return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSqliteMagic, sizeof head) == 0
             ? Content::kDatabase
             : Content::kText;
}

// Fields as one value: each name and value as its length, ":" and its bytes.
std::string PackFields(const Fields& fields) {
  // Lengths keep ":" and digits inside names and values readable: {"a","xy"} packs as "1:a2:xy".
  std::string packed;
  for (const auto& [name, value] : fields) {
    for (const std::string* part : {&name, &value}) {
      packed += std::to_string(part->size());
      packed += ':';
      packed += *part;
    }
  }
  return packed;
}

// Undoes PackFields, alternating name and value: "1:a2:xy" gives ("a","xy"); the empty text gives
// no fields and true.
bool UnpackFields(std::string_view packed, Fields& fields) {
  fields.clear();
  std::string parts[2];
  int which = 0;
  std::size_t at = 0;
  while (at < packed.size()) {
    std::size_t length = 0, digits = 0;
    while (at < packed.size() && packed[at] >= '0' && packed[at] <= '9' && digits < 10) {
      length = length * 10 + static_cast<std::size_t>(packed[at++] - '0');
      ++digits;
    }
    // Fails on a missing length (at most ten digits are read), a missing ":", or a length longer
    // than the bytes left.
    if (digits == 0 || at >= packed.size() || packed[at] != ':' || packed.size() - at - 1 < length) return false;
    parts[which] = std::string(packed.substr(at + 1, length));
    at += 1 + length;
    if (which == 1) fields.emplace_back(std::move(parts[0]), std::move(parts[1]));
    which ^= 1;
  }
  // An odd number of parts, a name left without its value, is refused.
  return which == 0;
}

// A prepared statement for one use; blobs are bound as bytes, absent values
// as NULL.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as PackFields' result may be
// passed.
void BindBytes(sqlite3_stmt* st, int index, const std::string& bytes) {
  // A non-null pointer keeps an empty value a value, not NULL.
  sqlite3_bind_blob(st, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void BindOptional(sqlite3_stmt* st, int index, bool present, const std::string& bytes) {
  if (present) {
    BindBytes(st, index, bytes);
  } else {
    sqlite3_bind_null(st, index);
  }
}

// A NULL column and an empty blob both give the empty text; ColumnPresent tells them apart.
std::string ColumnBytes(sqlite3_stmt* st, int column) {
  const void* data = sqlite3_column_blob(st, column);
  const int size = sqlite3_column_bytes(st, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

bool ColumnPresent(sqlite3_stmt* st, int column) { return sqlite3_column_type(st, column) != SQLITE_NULL; }

// Disk-full and damaged files get plain words; otherwise the handle's last message, or the code's
// generic text when there is no handle.
std::string Why(sqlite3* db, int rc) {
  if (rc == SQLITE_FULL) return "the disk is full";
  if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) return "the file is damaged or not a sandbox state";
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool Exec(sqlite3* db, const char* sql, const std::string& what, std::string& error) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  error = what + ": " + Why(db, rc);
  return false;
}

// The statements below each run inside a transaction their caller holds,
// or alone (one transaction each).
int WriteMerchant(sqlite3* db, const std::string& number, const MerchantState& m) {
  Statement st(db,
               "INSERT OR REPLACE INTO merchants(number, shipping, colors, level, key, urlpath, checkout_html)"
               " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!st.ok()) return sqlite3_errcode(db);
  BindBytes(st.get(), 1, number);
  BindOptional(st.get(), 2, !m.shipping.empty(), PackFields(m.shipping));
  BindOptional(st.get(), 3, m.has_colors, m.colors);
  BindOptional(st.get(), 4, m.has_security, m.level);
  BindOptional(st.get(), 5, m.has_security, m.key);
  BindOptional(st.get(), 6, m.has_security, m.urlpath);
  BindOptional(st.get(), 7, m.has_checkout, m.checkout_html);
  const int rc = sqlite3_step(st.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Resets before binding so a statement stepped before can be used again, and after stepping so it
// is ready for the next order; all four values are bound each time.
int BindOrder(sqlite3_stmt* st, const std::string& merchant, const Order& order) {
  sqlite3_reset(st);
  BindBytes(st, 1, merchant);
  BindBytes(st, 2, order.kind);
  BindBytes(st, 3, order.zovkey);
  BindBytes(st, 4, PackFields(order.fields));
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

constexpr const char* kInsertOrder = "INSERT INTO orders(merchant, kind, zovkey, fields) VALUES(?1, ?2, ?3, ?4)";

// Each row fills the entry of its number; without a security upload the entry keeps its defaults
// (level "default"). Stops at the first damaged shipping value.
bool ReadMerchants(sqlite3* db, State& state, std::string& error) {
  Statement st(db, "SELECT number, shipping, colors, level, key, urlpath, checkout_html FROM merchants");
  // rc starts at SQLITE_ROW so the loop runs; when preparing failed it holds the error reported
  // below. An empty table gives DONE and true.
  int rc = st.ok() ? SQLITE_ROW : sqlite3_errcode(db);
  while (st.ok() && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    MerchantState& m = state.merchants[ColumnBytes(st.get(), 0)];
    if (ColumnPresent(st.get(), 1) && !UnpackFields(ColumnBytes(st.get(), 1), m.shipping)) {
      error = "the shipping settings of a merchant are damaged";
      return false;
    }
    m.has_colors = ColumnPresent(st.get(), 2);
    m.colors = ColumnBytes(st.get(), 2);
    m.has_security = ColumnPresent(st.get(), 3);
    if (m.has_security) {
      m.level = ColumnBytes(st.get(), 3);
      m.key = ColumnBytes(st.get(), 4);
      m.urlpath = ColumnBytes(st.get(), 5);
    }
    m.has_checkout = ColumnPresent(st.get(), 6);
    m.checkout_html = ColumnBytes(st.get(), 6);
  }
  if (rc != SQLITE_DONE) {
    error = "cannot read the settings: " + Why(db, rc);
    return false;
  }
  return true;
}

// Orders of one merchant (`skip` of them first left out, at most `limit`),
// or of all when `merchant` is null, in the order they came.
bool ReadOrders(sqlite3* db, const std::string* merchant, std::size_t skip, std::size_t limit,
                const std::function<void(const std::string&, const Order&)>& visit, std::string& error) {
  Statement st(db, merchant ? "SELECT merchant, kind, zovkey, fields FROM orders WHERE merchant=?1 ORDER BY id"
                              " LIMIT ?2 OFFSET ?3"
                            : "SELECT merchant, kind, zovkey, fields FROM orders ORDER BY id");
  if (st.ok() && merchant) {
    BindBytes(st.get(), 1, *merchant);
    constexpr std::size_t kMost = static_cast<std::size_t>(INT64_MAX);
    sqlite3_bind_int64(st.get(), 2, static_cast<sqlite3_int64>(std::min(limit, kMost)));
    sqlite3_bind_int64(st.get(), 3, static_cast<sqlite3_int64>(std::min(skip, kMost)));
  }
  int rc = st.ok() ? SQLITE_ROW : sqlite3_errcode(db);
  // One Order is reused for each row (UnpackFields clears its fields), so `visit` sees it only
  // during its call and must copy what it keeps.
  Order order;
  while (st.ok() && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    order.kind = ColumnBytes(st.get(), 1);
    order.zovkey = ColumnBytes(st.get(), 2);
    if (!UnpackFields(ColumnBytes(st.get(), 3), order.fields)) {
      error = "an order's fields are damaged";
      return false;
    }
    visit(ColumnBytes(st.get(), 0), order);
  }
  if (rc != SQLITE_DONE) {
    error = "cannot read the orders: " + Why(db, rc);
    return false;
  }
  return true;
}

// Reads into a local State and assigns it only on success, so `state` is unchanged after a
// failure. An order whose merchant has no row still makes an entry.
bool ReadEverything(sqlite3* db, State& state, std::string& error) {
  State read;
  if (!ReadMerchants(db, read, error)) return false;
  const bool ok = ReadOrders(
      db, nullptr, 0, 0,
      [&read](const std::string& merchant, const Order& order) { read.merchants[merchant].orders.push_back(order); },
      error);
  if (!ok) return false;
  // next_order_index becomes the count read: three orders give 3.
  for (auto& [number, merchant] : read.merchants) merchant.next_order_index = merchant.orders.size();
  state = std::move(read);
  return true;
}

// Sets the schema up in a new database, or checks an existing one is ours.
bool PrepareSchema(sqlite3* db, std::string& error) {
  // Each count is read and its statement ended before the schema is made.
  auto count = [db](const char* sql, int& value) {
    Statement st(db, sql);
    if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) return false;
    value = sqlite3_column_int(st.get(), 0);
    return true;
  };
  int found = 0, tables = 0;
  if (!count("PRAGMA user_version", found) || !count("SELECT count(*) FROM sqlite_master", tables)) {
    error = Why(db, sqlite3_errcode(db));
    return false;
  }
  if (found > kSchemaVersion) {
    error = "it was written by a newer sandbox";
    return false;
  }
  if (found == kSchemaVersion) return true;
  if (tables > 0) {
    error = "it is a database of something else";
    return false;
  }
  const std::string create = std::string("BEGIN;") + kSchema + "PRAGMA user_version=" +
                             std::to_string(kSchemaVersion) + ";COMMIT;";
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = Why(db, sqlite3_errcode(db));
    // Ends a transaction left open when a step after BEGIN failed.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// Syncing the folder puts a rename in it on the disk; the result is not checked by its caller.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Writes `state` into a new database beside `path`, keeps the text under a
// name of its own, and puts the database in its place. A crash at any step
// leaves either the text at `path` (converted again next time) or the whole
// database.
bool ConvertText(const std::string& path, const State& state, std::string& converted_to, std::string& error) {
  // A database half built by an earlier run, and its journal, are removed first.
  const std::string building = path + ".converting";
  ::unlink(building.c_str());
  ::unlink((building + "-journal").c_str());
  // Created here with mode 0600 and O_EXCL, so the database SQLite then opens is private to its
  // owner.
  const int created = ::open(building.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (created < 0) {
    error = "cannot write " + building + ": " + std::strerror(errno);
    return false;
  }
  ::close(created);
  sqlite3* db = nullptr;
  std::string why;
  int rc = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !PrepareSchema(db, why)) rc = SQLITE_ERROR;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Statement insert(db, kInsertOrder);
    rc = insert.ok() ? SQLITE_OK : sqlite3_errcode(db);
    for (auto it = state.merchants.begin(); rc == SQLITE_OK && it != state.merchants.end(); ++it) {
      rc = WriteMerchant(db, it->first, it->second);
      for (std::size_t i = 0; rc == SQLITE_OK && i < it->second.orders.size(); ++i) {
        rc = BindOrder(insert.get(), it->first, it->second.orders[i]);
      }
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const bool ok = rc == SQLITE_OK;
  if (!ok) error = "cannot convert " + path + ": " + (why.empty() ? Why(db, rc) : why);
  sqlite3_close_v2(db);
  if (!ok) {
    ::unlink(building.c_str());
    return false;
  }
  // A hard link keeps the text under its new name before the database takes
  // the old one, so that no moment is without either.
  std::string keep = path + kConvertedSuffix;
  // Tries the suffix name, then ".1", ".2" and so on up to 1000 when a name is taken; any other
  // error stops, removing the database being built.
  for (int n = 1; ::link(path.c_str(), keep.c_str()) != 0; ++n) {
    if (errno != EEXIST || n > 1000) {
      error = "cannot keep the text state as " + keep + ": " + std::strerror(errno);
      ::unlink(building.c_str());
      return false;
    }
    keep = path + kConvertedSuffix + "." + std::to_string(n);
  }
  // The rename puts the database over the text in one step; on failure the kept link is removed
  // and the text stays at `path`.
  if (::rename(building.c_str(), path.c_str()) != 0) {
    error = "cannot put the converted state in place of " + path + ": " + std::strerror(errno);
    ::unlink(keep.c_str());
    ::unlink(building.c_str());
    return false;
  }
  SyncFolder(FolderOf(path));
  converted_to = keep;
  return true;
}

// Takes the hold of the state: a lock on a file beside it, which the
// kernel lets go when the process ends however it ends. The holder writes
// its process id there for the message of the next one.
int TakeHold(const std::string& path, std::string& error) {
  const std::string lock_path = path + ".lock";
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + lock_path + ": " + std::strerror(errno);
    return -1;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      char holder[32] = {};
      const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
      std::string who = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : std::string();
      while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
      error = path + " is in use by another sandbox" + (who.empty() ? "" : " (process " + who + ")") +
              "; a state serves one sandbox at a time";
    } else {
      error = "cannot lock " + lock_path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return -1;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Writing the id can fail without harm: it serves only the next holder's message.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return fd;
}

}  // namespace

// The lock is taken before the content is looked at, so two sandboxes cannot convert the same text
// at once. A writable folder is required before anything else. On any failure the returned null
// drops `shop`, whose destructor closes the handle and the lock.
std::unique_ptr<ShopDb> ShopDb::Open(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not a state file" : " is not a regular file");
    return nullptr;
  }
  if (::access(FolderOf(path).c_str(), W_OK) != 0) {
    error = "cannot write in the folder of " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<ShopDb> shop(new ShopDb());
  shop->path_ = path;
  shop->hold_fd_ = TakeHold(path, error);
  if (shop->hold_fd_ < 0) return nullptr;

  switch (ContentOf(path)) {
    case Content::kUnreadable:
      // Uses the errno ContentOf left after its failed open or read.
      error = "cannot read " + path + ": " + std::strerror(errno);
      return nullptr;
    case Content::kText: {
      State text;
      if (!LoadStateFile(path, text, error) || !ConvertText(path, text, shop->converted_to_, error)) return nullptr;
      break;
    }
    case Content::kMissing: {
      // Made here rather than by SQLite, to be private like the text was.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
      }
      ::close(fd);
      break;
    }
    case Content::kEmpty:
    case Content::kDatabase:
      break;
  }
  const int rc =
      sqlite3_open_v2(path.c_str(), &shop->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + path + ": " + Why(shop->db_, rc);
    return nullptr;
  }
  sqlite3_busy_timeout(shop->db_, kBusyMs);
  // The log lets readers of other processes look while the sandbox writes;
  // a full sync puts every commit on the disk before it returns.
  {
    Statement journal(shop->db_, "PRAGMA journal_mode=WAL");
    const int step = journal.ok() ? sqlite3_step(journal.get()) : sqlite3_errcode(shop->db_);
    if (step != SQLITE_ROW || ColumnBytes(journal.get(), 0) != "wal") {
      error = "cannot use " + path + ": " + Why(shop->db_, step == SQLITE_ROW ? SQLITE_ERROR : step);
      return nullptr;
    }
  }
  if (!Exec(shop->db_, "PRAGMA synchronous=FULL", "cannot use " + path, error)) return nullptr;
  if (!shop->Prepare(error)) {
    error = "cannot use " + path + ": " + error;
    return nullptr;
  }
  return shop;
}

// Takes no lock and sets no journal mode; on failure an error Prepare set is kept, otherwise the
// open error is given.
std::unique_ptr<ShopDb> ShopDb::OpenInMemory(std::string& error) {
  std::unique_ptr<ShopDb> shop(new ShopDb());
  shop->path_ = ":memory:";
  const int rc = sqlite3_open_v2(":memory:", &shop->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK || !shop->Prepare(error)) {
    if (error.empty()) error = "cannot make a state in memory: " + Why(shop->db_, rc);
    return nullptr;
  }
  return shop;
}

// The order insert is prepared once here and reused by every CommitOrders.
bool ShopDb::Prepare(std::string& error) {
  if (!PrepareSchema(db_, error)) return false;
  if (sqlite3_prepare_v2(db_, kInsertOrder, -1, &add_order_, nullptr) != SQLITE_OK) {
    error = Why(db_, sqlite3_errcode(db_));
    return false;
  }
  return true;
}

// The statement is finalized before the connection is closed; closing `hold_fd_` lets the lock go.
ShopDb::~ShopDb() {
  sqlite3_finalize(add_order_);
  if (db_) sqlite3_close_v2(db_);
  if (hold_fd_ >= 0) ::close(hold_fd_);
}

// Settings read from rows, plus an entry with default settings for each number already in
// merchants_; then every number read joins merchants_.
bool ShopDb::LoadSettings(State& state, std::string& error) {
  std::lock_guard<std::mutex> lock(connection_);
  State read;
  if (!ReadMerchants(db_, read, error)) return false;
  for (const std::string& number : merchants_) read.merchants[number];
  for (const auto& [number, merchant] : read.merchants) merchants_.insert(number);
  state = std::move(read);
  return true;
}

// A single statement outside a transaction, committed on its own; only on success is the number
// recorded as having a row.
bool ShopDb::SaveSettings(const std::string& merchant, const MerchantState& settings, std::string& error) {
  std::lock_guard<std::mutex> lock(connection_);
  const int rc = WriteMerchant(db_, merchant, settings);
  if (rc != SQLITE_OK) {
    error = "cannot write " + path_ + ": " + Why(db_, rc);
    return false;
  }
  merchants_.insert(merchant);
  return true;
}

// Lives on its AddOrder caller's stack and refers to that caller's merchant and order, which stay
// valid because the caller returns only once `done` is set.
struct ShopDb::Waiting {
  const std::string& merchant;
  const Order& order;
  bool done = false;
  bool kept = false;
  std::string error;
};

// Trace: A finds no commit running and commits [A]; B and C arrive meanwhile and wait. When A's
// commit ends, B wakes, takes [B, C] and commits them in one transaction; C wakes to find itself
// done. Every order in a batch shares its outcome and error text.
bool ShopDb::AddOrder(const std::string& merchant, const Order& order, std::string& error) {
  Waiting mine{merchant, order, false, false, {}};
  std::unique_lock<std::mutex> lock(queue_);
  waiting_.push_back(&mine);
  while (!mine.done) {
    if (committing_) {
      committed_.wait(lock);
      continue;
    }
    // This caller keeps every order waiting, its own among them; those that
    // come meanwhile wait for the next transaction. One sync for them all.
    committing_ = true;
    std::vector<Waiting*> batch;
    batch.swap(waiting_);
    // queue_ is released during the commit so that new orders can queue for the next batch.
    lock.unlock();
    std::string why;
    const bool kept = CommitOrders(batch, why);
    lock.lock();
    for (Waiting* waiting : batch) {
      waiting->kept = kept;
      waiting->error = why;
      waiting->done = true;
    }
    committing_ = false;
    // Wakes every waiter: those done return, and the first one not done becomes the next
    // committer.
    committed_.notify_all();
  }
  if (!mine.kept) error = mine.error;
  return mine.kept;
}

// BEGIN IMMEDIATE takes the write lock at the start. A merchant without a row gets an empty one
// first, once per batch; INSERT OR IGNORE leaves an existing row alone.
bool ShopDb::CommitOrders(const std::vector<Waiting*>& batch, std::string& error) {
  std::lock_guard<std::mutex> lock(connection_);
  std::set<std::string> new_merchants;
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = batch.begin(); rc == SQLITE_OK && it != batch.end(); ++it) {
    const std::string& merchant = (*it)->merchant;
    if (!merchants_.count(merchant) && new_merchants.insert(merchant).second) {
      Statement st(db_, "INSERT OR IGNORE INTO merchants(number) VALUES(?1)");
      rc = st.ok() ? SQLITE_OK : sqlite3_errcode(db_);
      if (rc == SQLITE_OK) {
        BindBytes(st.get(), 1, merchant);
        rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      }
    }
    if (rc == SQLITE_OK) rc = BindOrder(add_order_, merchant, (*it)->order);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  // Any failure rolls the whole batch back, so no order of it is kept.
  if (rc != SQLITE_OK) {
    error = "cannot write " + path_ + ": " + Why(db_, rc);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  // New numbers join merchants_ only after the commit, so a rolled-back batch records none.
  merchants_.insert(new_merchants.begin(), new_merchants.end());
  return true;
}

// `first` counts from 1 (0 is taken as 1): first 3, limit 2 reads with OFFSET 2 LIMIT 2 and visits
// the orders numbered 3 and 4.
bool ShopDb::VisitOrders(const std::string& merchant, std::size_t first, std::size_t limit,
                         const std::function<void(std::size_t, const Order&)>& visit, std::string& error) const {
  std::lock_guard<std::mutex> lock(connection_);
  if (first == 0) first = 1;
  std::size_t number = first - 1;
  return ReadOrders(
      db_, &merchant, first - 1, limit, [&](const std::string&, const Order& order) { visit(++number, order); },
      error);
}

bool ShopDb::CountOrders(const std::string& merchant, std::size_t& count, std::string& error) const {
  std::lock_guard<std::mutex> lock(connection_);
  Statement st(db_, "SELECT count(*) FROM orders WHERE merchant=?1");
  int rc = st.ok() ? SQLITE_OK : sqlite3_errcode(db_);
  if (rc == SQLITE_OK) {
    BindBytes(st.get(), 1, merchant);
    rc = sqlite3_step(st.get());
  }
  if (rc != SQLITE_ROW) {
    error = "cannot read the orders: " + Why(db_, rc);
    return false;
  }
  count = static_cast<std::size_t>(sqlite3_column_int64(st.get(), 0));
  return true;
}

// Every number in merchants_ appears in the result, with default settings when nothing was read
// for it.
bool ShopDb::ReadAll(State& state, std::string& error) const {
  std::lock_guard<std::mutex> lock(connection_);
  if (!ReadEverything(db_, state, error)) return false;
  for (const std::string& number : merchants_) state.merchants[number];
  return true;
}

// Reads without taking the lock: a missing or empty file gives the empty state, text goes to
// LoadStateFile, and a database is opened read-only.
bool ReadStateFile(const std::string& path, State& state, std::string& error) {
  switch (ContentOf(path)) {
    case Content::kMissing:
    case Content::kEmpty:
      state = State();
      return true;
    case Content::kText:
      return LoadStateFile(path, state, error);
    case Content::kUnreadable:
      error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    case Content::kDatabase:
      break;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, kBusyMs);
    // One read transaction: the settings and the orders of one moment.
    ok = Exec(db, "BEGIN", "cannot read " + path, error) && ReadEverything(db, state, error);
    // Ends the read transaction whether or not reading succeeded.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  } else {
    error = "cannot read " + path + ": " + Why(db, rc);
  }
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace quillcart::sandbox
