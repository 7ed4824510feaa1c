// The sandbox over loopback: requests on one kept-alive connection against a
// new connection per request. Kept alive should be the faster; a delayed
// acknowledgement (Nagle's algorithm on the server's writes) would make it
// some 40 ms a request and the ratio far below 1.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tests/support/http_connection.h"
#include "tests/support/sandbox_process.h"

namespace {

using quillcart::testing::HttpConnection;

const std::string kRequest = "POST /o/order.dll HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: 31\r\n\r\n"
                             "merchant=1234&openshopcart=View";

void BM_SandboxKeepAliveRatio(benchmark::State& state) {
  quillcart::testing::SandboxProcess sandbox({"--merchant", "1234", "--password", "pw"});
  if (sandbox.port() == 0) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  constexpr int kRequests = 200;
  double kept_seconds = 0, fresh_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    HttpConnection kept(sandbox.port());
    for (int i = 0; i < kRequests; ++i) {
      kept.Send(kRequest);
      benchmark::DoNotOptimize(kept.Receive().status);
    }
    kept_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
      HttpConnection fresh(sandbox.port());
      fresh.Send(kRequest);
      benchmark::DoNotOptimize(fresh.Receive().status);
    }
    fresh_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations()) * kRequests;
  state.counters["kept_alive_per_s"] = runs / kept_seconds;
  state.counters["per_connection_per_s"] = runs / fresh_seconds;
  state.counters["ratio"] = fresh_seconds / kept_seconds;
}
BENCHMARK(BM_SandboxKeepAliveRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
