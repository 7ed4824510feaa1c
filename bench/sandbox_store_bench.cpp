// The sandbox's orders in its database. One order costs about the same with
// a hundred thousand kept as with none (each is on the disk before it is
// acknowledged: a sync per order), and the sandbox starts as fast with them,
// as it reads no order at start. The ratios are counters of the second case
// of each pair (x_none: how many times the cost with none).
//
//   build/bin/quillcart_bench --benchmark_filter=Shop

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "sandbox/shop/shop_db.h"
#include "tests/support/sandbox_process.h"

namespace {

namespace sb = quillcart::sandbox;

constexpr int kManyOrders = 100000;

// A checkout order as the shop stores one: the form's fields, its items and
// totals.
sb::Order SampleOrder(int n) {
  sb::Order order{"checkout", "absent", {}};
  for (const char* name : {"billname*", "billadd1*", "billcity*", "billstate*", "billzip*", "billphone1*",
                           "billemail*", "shipname*", "shipadd1*", "shipcity*", "cardtype*", "cardnumber*"}) {
    order.fields.emplace_back(name, std::string(name) + " of shopper " + std::to_string(n));
  }
  order.fields.emplace_back("item1", "2 x B1 Blue mug @ $12.50 = $25.00");
  order.fields.emplace_back("item2", "1 x T2 Tea @ $3.00 = $3.00");
  order.fields.emplace_back("subtotal", "$28.00");
  order.fields.emplace_back("shipping", "$7.50");
  order.fields.emplace_back("total", "$35.50");
  return order;
}

// A folder of its own with a state of `orders` orders (made through the text
// conversion: one transaction, where one order at a time would sync each).
class BenchState {
 public:
  explicit BenchState(int orders) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillcart-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
    path_ = folder_ + "/state.txt";
    sb::State state;
    sb::MerchantState& merchant = state.merchants["1234"];
    merchant.has_checkout = true;
    merchant.checkout_html = "<html>checkout</html>";
    for (int i = 0; i < orders; ++i) merchant.orders.push_back(SampleOrder(i));
    std::ofstream(path_, std::ios::binary) << sb::SerializeState(state);
    std::string error;
    ok_ = sb::ShopDb::Open(path_, error) != nullptr;
  }
  ~BenchState() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  bool ok_ = false;
};

std::map<int, double>& Seconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void Ratio(benchmark::State& state, double seconds) {
  const int kept = static_cast<int>(state.range(0));
  Seconds()[kept] = seconds;
  if (kept != 0 && Seconds().count(0)) state.counters["x_none"] = seconds / Seconds()[0];
}

void BM_ShopOrder(benchmark::State& state) {
  BenchState held(static_cast<int>(state.range(0)));
  std::string error;
  std::unique_ptr<sb::ShopDb> shop = held.ok() ? sb::ShopDb::Open(held.path(), error) : nullptr;
  if (!shop) {
    state.SkipWithError(("no state: " + error).c_str());
    return;
  }
  const sb::Order order = SampleOrder(0);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!shop->AddOrder("1234", order, error)) state.SkipWithError(error.c_str());
  }
  Ratio(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ShopOrder)->Arg(0)->Arg(kManyOrders)->Unit(benchmark::kMicrosecond);

// From the start of the program until it listens (it prints its port then).
void BM_ShopSandboxStart(benchmark::State& state) {
  BenchState held(static_cast<int>(state.range(0)));
  if (!held.ok()) {
    state.SkipWithError("no state");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    quillcart::testing::SandboxProcess sandbox({"--merchant", "1234", "--password", "pw", "--state", held.path()});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sandbox.port() == 0) {
      state.SkipWithError("the sandbox did not start");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Ratio(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ShopSandboxStart)->Arg(0)->Arg(kManyOrders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
