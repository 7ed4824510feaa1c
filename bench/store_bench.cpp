// The configuration store opens its file on every call (nothing is cached),
// so each read and write pays for an open, a schema check and a close. These
// measure that cost against the bare statement on a connection kept open.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "services/store.h"

namespace {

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
    for (int i = 0; i < 60; ++i)
      quillcart::WriteAccountValue("Value" + std::to_string(i), "text of value " + std::to_string(i));
  }
  ~BenchStore() {
    unsetenv("QUILLCART_STORE");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

void BM_ReadProductValue(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize(quillcart::ReadProductValue("CurrentSerial"));
}
BENCHMARK(BM_ReadProductValue);

void BM_ReadAccountValue(benchmark::State& state) {
  // Two opens: the account number, then the value under its key.
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize(quillcart::ReadAccountValue("Value30"));
}
BENCHMARK(BM_ReadAccountValue);

void BM_ReadMissingValue(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize(quillcart::ReadProductValue("NeverWritten"));
}
BENCHMARK(BM_ReadMissingValue);

void BM_WriteProductValue(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(quillcart::WriteProductValue("CurrentVersion", "5.0.1." + std::to_string(n++ % 10)));
}
BENCHMARK(BM_WriteProductValue);

void BM_WriteAccountValue(benchmark::State& state) {
  BenchStore store;
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(quillcart::WriteAccountValue("OSta", std::to_string(n++ % 3)));
}
BENCHMARK(BM_WriteAccountValue);

// The same lookup on a connection that stays open: the part of a read that
// is not the per-call open.
void BM_ReadOnOpenConnection(benchmark::State& state) {
  BenchStore store;
  sqlite3* db = nullptr;
  sqlite3_open(store.path().c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT data FROM reg_values WHERE root=?1 AND path_fold=?2 AND name_fold=?3", -1, &st,
                     nullptr);
  const std::string path = "software\\oxmoor, inc.\\quillcart", name = "currentserial";
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, quillcart::kMachineRoot);
    sqlite3_bind_blob(st, 2, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    sqlite3_bind_blob(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(st));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_ReadOnOpenConnection);

}  // namespace
