// The configuration store keeps one connection per process (values are not
// cached: every call asks the file). These measure what a call costs now
// against the way the store worked before (an open per call, every open
// checkpointed and removed its log on close, every commit synced, and many
// values meant one open each) and against the bare statement on a
// connection kept open: a read now adds the check that the file is still in
// place, a write the check that the path still names it and, now and then,
// folding the log into the file. The "before" and "kept open" cases
// run first; each "now" case reports its gain over them as counters
// (x_before, x_kept_open: how many times faster, or slower when below 1).
//
//   build/bin/quillcart_bench --benchmark_filter=Store

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "services/store.h"
#include "services/text_ops.h"

namespace {

using quillcart::StoreValue;

// A store file of its own in a temporary folder for one benchmark.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillcart-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
    path_ = folder_ + "/store.db";
    setenv("QUILLCART_STORE", path_.c_str(), 1);
    // A store with the values a merchant typically has.
    quillcart::WriteProductValue("CurrentSerial", "1234");
    quillcart::WriteProductValue("CurrentCompany", "Acme Widgets");
    quillcart::WriteAccountValues(Values("text of value "));
  }
  ~BenchStore() {
    unsetenv("QUILLCART_STORE");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& path() const { return path_; }

  // The shipping dialog saves about fifty values at once.
  static std::vector<StoreValue> Values(const std::string& prefix) {
    std::vector<StoreValue> values;
    for (int i = 0; i < 50; ++i) values.push_back({"Value" + std::to_string(i), prefix + std::to_string(i)});
    return values;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) names.push_back("Value" + std::to_string(i));
    return names;
  }

 private:
  std::string folder_;
  std::string path_;
};

// Every key along `key`, from the top, as a write creates them.
std::vector<std::string> KeyChain(const std::string& key) {
  std::vector<std::string> chain;
  for (std::size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
    chain.push_back(key.substr(0, pos));
  chain.push_back(key);
  return chain;
}

// The store as it was: a fresh connection per value with SQLite's defaults,
// so each close checkpoints and removes the log, and each commit syncs.
class BeforeStore {
 public:
  explicit BeforeStore(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE name='reg_values'", -1, &st, nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  ~BeforeStore() { sqlite3_close_v2(db_); }

  static std::string Read(const std::string& path, const std::string& key, const std::string& name) {
    BeforeStore store(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(store.db_, "SELECT data FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3", -1,
                       &st, nullptr);
    std::string k = quillcart::FoldCase(key), n = quillcart::FoldCase(name);
    sqlite3_bind_int64(st, 1, quillcart::kMachineRoot);
    sqlite3_bind_blob(st, 2, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    std::string text;
    if (sqlite3_step(st) == SQLITE_ROW)
      text.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    return text;
  }

  static void Write(const std::string& path, const std::string& key, const std::string& name,
                    const std::string& text) {
    BeforeStore store(path);
    sqlite3* db = store.db_;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& k : KeyChain(key)) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO reg_keys(root, path_fold, path) VALUES(?1, ?2, ?3)", -1, &st,
                         nullptr);
      std::string fold = quillcart::FoldCase(k);
      sqlite3_bind_int64(st, 1, quillcart::kMachineRoot);
      sqlite3_bind_blob(st, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(st, 3, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_finalize(st);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO reg_values(root, path_fold, name_fold, name, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(root, path_fold, name_fold) DO UPDATE SET data=excluded.data",
                       -1, &st, nullptr);
    std::string k = quillcart::FoldCase(key), n = quillcart::FoldCase(name);
    sqlite3_bind_int64(st, 1, quillcart::kMachineRoot);
    sqlite3_bind_blob(st, 2, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 5, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }

  static std::string AccountKey(const std::string& path) {
    return std::string(quillcart::kProductKeyPath) + "\\" + Read(path, quillcart::kProductKeyPath, "CurrentSerial");
  }

 private:
  sqlite3* db_ = nullptr;
};

// Nanoseconds per iteration of the finished benchmarks, by name.
std::map<std::string, double>& Measured() {
  static std::map<std::string, double> measured;
  return measured;
}

// Times the loop of `state` running `body`, keeps the time under `name`
// and reports the gain over the earlier cases named in `baselines`.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name,
             const std::vector<std::pair<std::string, std::string>>& baselines, Body body) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
              static_cast<double>(state.iterations());
  Measured()[name] = ns;
  for (const auto& [counter, baseline] : baselines)
    if (auto it = Measured().find(baseline); it != Measured().end()) state.counters[counter] = it->second / ns;
}

// One value read on a connection that stays open: the floor of a read.
void BM_StoreReadOne_KeptOpen(benchmark::State& state) {
  BenchStore store;
  sqlite3* db = nullptr;
  sqlite3_open(store.path().c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT data FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3", -1, &st,
                     nullptr);
  const std::string path = "software\\oxmoor, inc.\\quillcart", name = "currentserial";
  Measure(state, "read_kept_open", {}, [&] {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, quillcart::kMachineRoot);
    sqlite3_bind_blob(st, 2, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    sqlite3_bind_blob(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(st));
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_StoreReadOne_KeptOpen);

void BM_StoreReadOne_Before(benchmark::State& state) {
  BenchStore store;
  Measure(state, "read_before", {}, [&] {
    benchmark::DoNotOptimize(BeforeStore::Read(store.path(), quillcart::kProductKeyPath, "CurrentSerial"));
  });
}
BENCHMARK(BM_StoreReadOne_Before);

void BM_StoreReadOne_Now(benchmark::State& state) {
  BenchStore store;
  Measure(state, "read_now", {{"x_before", "read_before"}, {"x_kept_open", "read_kept_open"}},
          [&] { benchmark::DoNotOptimize(quillcart::ReadProductValue("CurrentSerial")); });
}
BENCHMARK(BM_StoreReadOne_Now);

void BM_StoreWriteOne_Before(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  Measure(state, "write_before", {}, [&] {
    BeforeStore::Write(store.path(), quillcart::kProductKeyPath, "CurrentVersion", "5.0.1." + std::to_string(n++ % 10));
  });
}
BENCHMARK(BM_StoreWriteOne_Before);

// One value written on a connection that stays open, with the store's
// settings (WAL, synchronous=NORMAL) and its statements prepared once: the
// floor of a write, every key along the path and the value in one commit.
void BM_StoreWriteOne_KeptOpen(benchmark::State& state) {
  BenchStore store;
  sqlite3* db = nullptr;
  sqlite3_open(store.path().c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* value = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO reg_keys(root, path_fold, path) VALUES(?1, ?2, ?3)", -1, &key,
                     nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO reg_values(root, path_fold, name_fold, name, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT(root, path_fold, name_fold) DO UPDATE SET data=excluded.data",
                     -1, &value, nullptr);
  const std::string path = quillcart::kProductKeyPath, fold = quillcart::FoldCase(path);
  const std::string name = "CurrentVersion", name_fold = quillcart::FoldCase(name);
  std::vector<std::pair<std::string, std::string>> chain;  // (fold, spelling) of every key down to the product's
  for (const std::string& k : KeyChain(path)) chain.emplace_back(quillcart::FoldCase(k), k);
  int n = 0;
  Measure(state, "write_kept_open", {}, [&] {
    const std::string text = "5.0.1." + std::to_string(n++ % 10);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& [k_fold, k] : chain) {
      sqlite3_reset(key);
      sqlite3_bind_int64(key, 1, quillcart::kMachineRoot);
      sqlite3_bind_blob(key, 2, k_fold.data(), static_cast<int>(k_fold.size()), SQLITE_STATIC);
      sqlite3_bind_blob(key, 3, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      sqlite3_step(key);
    }
    sqlite3_reset(value);
    sqlite3_bind_int64(value, 1, quillcart::kMachineRoot);
    sqlite3_bind_blob(value, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_STATIC);
    sqlite3_bind_blob(value, 3, name_fold.data(), static_cast<int>(name_fold.size()), SQLITE_STATIC);
    sqlite3_bind_blob(value, 4, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(value, 5, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(value));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  sqlite3_finalize(key);
  sqlite3_finalize(value);
  sqlite3_close(db);
}
BENCHMARK(BM_StoreWriteOne_KeptOpen);

void BM_StoreWriteOne_Now(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  Measure(state, "write_now", {{"x_before", "write_before"}, {"x_kept_open", "write_kept_open"}}, [&] {
    benchmark::DoNotOptimize(quillcart::WriteProductValue("CurrentVersion", "5.0.1." + std::to_string(n++ % 10)));
  });
}
BENCHMARK(BM_StoreWriteOne_Now);

// A dialog's save of fifty values under the merchant account.
void BM_StoreSaveFifty_Before(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  Measure(state, "save_before", {}, [&] {
    std::string key = BeforeStore::AccountKey(store.path());
    for (const StoreValue& v : BenchStore::Values(std::to_string(n++ % 10)))
      BeforeStore::Write(store.path(), key, v.name, v.text);
  });
}
BENCHMARK(BM_StoreSaveFifty_Before)->Unit(benchmark::kMillisecond);

void BM_StoreSaveFifty_Now(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  Measure(state, "save_now", {{"x_before", "save_before"}},
          [&] { benchmark::DoNotOptimize(quillcart::WriteAccountValues(BenchStore::Values(std::to_string(n++ % 10)))); });
}
BENCHMARK(BM_StoreSaveFifty_Now)->Unit(benchmark::kMillisecond);

// A dialog's load of the same fifty values.
void BM_StoreLoadFifty_Before(benchmark::State& state) {
  BenchStore store;
  Measure(state, "load_before", {}, [&] {
    std::string key = BeforeStore::AccountKey(store.path());
    for (const std::string& name : BenchStore::Names())
      benchmark::DoNotOptimize(BeforeStore::Read(store.path(), key, name));
  });
}
BENCHMARK(BM_StoreLoadFifty_Before);

void BM_StoreLoadFifty_Now(benchmark::State& state) {
  BenchStore store;
  const std::vector<std::string> names = BenchStore::Names();
  Measure(state, "load_now", {{"x_before", "load_before"}},
          [&] { benchmark::DoNotOptimize(quillcart::ReadAccountValues(names)); });
}
BENCHMARK(BM_StoreLoadFifty_Now);

}  // namespace
