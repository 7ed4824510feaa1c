// The sandbox's orders in its database. One order costs about the same with
// a hundred thousand kept as with none (each is on the disk before it is
// acknowledged: a sync per order), and the sandbox starts about as fast with
// them, as it reads no order at start. Counters: the cost with none, with a
// hundred thousand, and x_none, how many times the first the second is.
//
//   build/bin/quillcart_bench --benchmark_filter=Shop

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/shop/shop_db.h"
#include "tests/support/http_connection.h"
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

// One state of each size for the whole run: the one of many orders takes
// seconds to make.
BenchState& StateOf(int orders) {
  static std::map<int, std::unique_ptr<BenchState>> states;
  std::unique_ptr<BenchState>& held = states[orders];
  if (!held) held = std::make_unique<BenchState>(orders);
  return *held;
}

// Orders go in pairs, one into each state, the one that goes first taking
// turns, so that the disk's moods fall on both alike.
void BM_ShopOrder(benchmark::State& state) {
  std::string error;
  std::unique_ptr<sb::ShopDb> none = StateOf(0).ok() ? sb::ShopDb::Open(StateOf(0).path(), error) : nullptr;
  std::unique_ptr<sb::ShopDb> many =
      StateOf(kManyOrders).ok() ? sb::ShopDb::Open(StateOf(kManyOrders).path(), error) : nullptr;
  if (!none || !many) {
    state.SkipWithError(("no state: " + error).c_str());
    return;
  }
  const sb::Order order = SampleOrder(0);
  double none_seconds = 0, many_seconds = 0;
  bool many_first = false;
  for (auto _ : state) {
    sb::ShopDb* const turn[2] = {many_first ? many.get() : none.get(), many_first ? none.get() : many.get()};
    for (sb::ShopDb* shop : turn) {
      const auto start = std::chrono::steady_clock::now();
      if (!shop->AddOrder("1234", order, error)) state.SkipWithError(error.c_str());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (shop == none.get() ? none_seconds : many_seconds) += seconds;
    }
    many_first = !many_first;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["none_us"] = none_seconds / n * 1e6;
  state.counters["many_us"] = many_seconds / n * 1e6;
  state.counters["x_none"] = many_seconds / none_seconds;
}
BENCHMARK(BM_ShopOrder)->Unit(benchmark::kMillisecond)->Iterations(300);

// From the start of the program until it listens (it prints its port then),
// with no orders and with many, in turns.
void BM_ShopSandboxStart(benchmark::State& state) {
  if (!StateOf(0).ok() || !StateOf(kManyOrders).ok()) {
    state.SkipWithError("no state");
    return;
  }
  double seconds[2] = {0, 0};
  for (auto _ : state) {
    for (int which = 0; which < 2; ++which) {
      const std::string& path = StateOf(which ? kManyOrders : 0).path();
      const auto start = std::chrono::steady_clock::now();
      quillcart::testing::SandboxProcess sandbox({"--merchant", "1234", "--password", "pw", "--state", path});
      seconds[which] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (sandbox.port() == 0) {
        state.SkipWithError("the sandbox did not start");
        return;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["none_ms"] = seconds[0] / n * 1e3;
  state.counters["many_ms"] = seconds[1] / n * 1e3;
  state.counters["x_none"] = seconds[1] / seconds[0];
}
BENCHMARK(BM_ShopSandboxStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// Sixteen shoppers submit their orders at the same time, each on its own
// connection: the orders that come together share one sync, so a shopper
// waits about one sync for the answer, not sixteen. The time of each order
// post is taken; the counters give its median and 99th percentile.
void BM_ShopOrdersTogether(benchmark::State& state) {
  constexpr int kShoppers = 16, kOrdersEach = 20;
  quillcart::testing::SandboxProcess sandbox(
      {"--merchant", "1234", "--password", "pw", "--state", StateOf(0).path()});
  if (sandbox.port() == 0) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  quillcart::testing::HttpConnection admin(sandbox.port());
  admin.Send(quillcart::testing::PostRequest(
      "/a/admin.dll", "merchant=1234&password=pw&zovaction=Accept+New+Checkout+HTML&checkouthtml=pay"));
  if (admin.Receive().status != 200) {
    state.SkipWithError("the checkout page was not taken");
    return;
  }
  std::vector<double> seconds;
  std::mutex mutex;
  for (auto _ : state) {
    std::vector<std::thread> shoppers;
    for (int s = 0; s < kShoppers; ++s) {
      shoppers.emplace_back([&] {
        quillcart::testing::HttpConnection connection(sandbox.port());
        std::string cookie;
        for (int i = 0; i < kOrdersEach; ++i) {
          connection.Send(quillcart::testing::PostRequest("/o/order.dll", "merchant=1234&additem=Buy&sku=S&price=%241",
                                                          cookie));
          const quillcart::testing::HttpAnswer cart = connection.Receive();
          const std::string set = cart.Header("Set-Cookie");
          if (!set.empty()) cookie = set.substr(0, set.find(';'));
          const auto start = std::chrono::steady_clock::now();
          connection.Send(
              quillcart::testing::PostRequest("/o/order.dll", "merchant=1234&billname%2a=Ann&checkout=Submit", cookie));
          const int status = connection.Receive().status;
          const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          std::lock_guard<std::mutex> lock(mutex);
          if (status == 200) seconds.push_back(took);
        }
      });
    }
    for (std::thread& shopper : shoppers) shopper.join();
  }
  if (seconds.size() != static_cast<std::size_t>(state.iterations()) * kShoppers * kOrdersEach) {
    state.SkipWithError("an order was refused");
    return;
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["p99_ms"] = seconds[seconds.size() * 99 / 100] * 1e3;
}
BENCHMARK(BM_ShopOrdersTogether)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
