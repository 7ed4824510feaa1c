#pragma once

// What the sandbox keeps between runs: every merchant's uploaded settings and
// every order, in one SQLite database (the file --state names). A write
// returns only once it is on the disk, so an answer built after it never
// acknowledges what a crash or a power cut could take back. Orders are read
// when a page asks for them, never all at start. One process holds a state
// at a time. Thread-safe; orders that come at the same time share one
// transaction and one sync.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillcart::sandbox {

// The file beside a converted text state that keeps the text as it was.
inline constexpr const char* kConvertedSuffix = ".txt-converted";

class ShopDb final : public StateStore {
 public:
  // Opens the state at `path` for this process alone, creating an empty one
  // when the file is missing. A file of the earlier text format is read with
  // ParseState and converted: the text stays beside it as `path` +
  // kConvertedSuffix (or that with ".1", ".2", ... when taken) and `path`
  // becomes the database. Refuses, with `error` naming the reason, a path
  // that is a folder or not a regular file, a folder that cannot be written,
  // a state another process holds, a text that does not parse and a file that
  // is neither. The hold ends with the object (or the process).
  static std::unique_ptr<ShopDb> Open(const std::string& path, std::string& error);
  // A state in memory, gone with the object: for a sandbox given no file.
  static std::unique_ptr<ShopDb> OpenInMemory(std::string& error);

  ~ShopDb() override;
  ShopDb(const ShopDb&) = delete;
  ShopDb& operator=(const ShopDb&) = delete;

  // Where the text state went when this open converted one; empty otherwise.
  const std::string& converted_to() const { return converted_to_; }

  // Every merchant the state knows, with its settings; orders stay in the
  // database (`orders` is left empty). `state` is replaced only on success.
  bool LoadSettings(State& state, std::string& error);
  // Replaces the settings of one merchant (its orders stay). True once they
  // are on the disk; on failure nothing has changed.
  bool SaveSettings(const std::string& merchant, const MerchantState& settings, std::string& error) override;
  // Appends an order after the merchant's others. True once it is on the
  // disk; on failure it is not stored. No order is ever let go. Orders added
  // from other threads meanwhile go into the same transaction: when it
  // fails, none of them is stored and each caller is told.
  bool AddOrder(const std::string& merchant, const Order& order, std::string& error) override;
  bool VisitOrders(const std::string& merchant, std::size_t first, std::size_t limit,
                   const std::function<void(std::size_t, const Order&)>& visit, std::string& error) const override;
  bool CountOrders(const std::string& merchant, std::size_t& count, std::string& error) const override;
  // Settings and every order: the state as the text format holds it.
  bool ReadAll(State& state, std::string& error) const override;

 private:
  struct Waiting;  // an order waiting for the transaction that keeps it

  ShopDb() = default;
  bool Prepare(std::string& error);
  // Keeps the orders of `batch` in one transaction.
  bool CommitOrders(const std::vector<Waiting*>& batch, std::string& error);

  // Guards the connection, its statement and merchants_. A visit of orders
  // runs under it: the visitor must not call the store.
  mutable std::mutex connection_;
  // Guards the orders waiting and whether a transaction of them is under way.
  std::mutex queue_;
  std::condition_variable committed_;
  std::vector<Waiting*> waiting_;
  bool committing_ = false;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* add_order_ = nullptr;
  int hold_fd_ = -1;  // the lock file's descriptor, locked while open
  std::string path_;
  std::string converted_to_;
  std::set<std::string> merchants_;  // with a row already
};

// Reads the state at `path` whole without holding it (a running sandbox may
// hold it): a database, a text state, or nothing (the empty state). For
// tests and tools; the sandbox itself reads through ShopDb.
bool ReadStateFile(const std::string& path, State& state, std::string& error);

}  // namespace quillcart::sandbox
