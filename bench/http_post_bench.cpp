// HttpPost against bare libcurl: the same form body posted to the same
// loopback sandbox, one new connection per post either way (as the client
// opens one per attempt). What HttpPost adds (its wait loop, the header
// watch, the NUL handling of the answer, the route) should cost little next
// to the round trip; a ratio far above 1 means the client waits for nothing.
//
//   build/bin/quillcart_bench --benchmark_filter=Post_

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "services/http_client.h"
#include "tests/support/sandbox_process.h"

namespace {

using quillcart::testing::SandboxProcess;

const std::string kBody = "merchant=1234&additem=Add+to+Cart&sku=MUG-BLUE-12&description=Blue+mug&price=12.50&qty=1";

SandboxProcess& Sandbox() {
  static SandboxProcess sandbox({"--merchant", "1234", "--password", "pw"});
  return sandbox;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_Post_BareCurl(benchmark::State& state) {
  if (Sandbox().port() == 0) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string url = "http://127.0.0.1:" + std::to_string(Sandbox().port()) + "/o/order.dll";
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kBody.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (curl_easy_perform(curl) != CURLE_OK || answer.empty()) state.SkipWithError("the post failed");
    curl_easy_cleanup(curl);
    benchmark::DoNotOptimize(answer.size());
  }
}
BENCHMARK(BM_Post_BareCurl)->Unit(benchmark::kMicrosecond);

void BM_Post_HttpPost(benchmark::State& state) {
  if (Sandbox().port() == 0 || !quillcart::SetConnectRoute(Sandbox().Route())) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  for (auto _ : state) {
    std::string answer;
    if (!quillcart::HttpPost("http://cart.quillcart.example/o/order.dll", kBody, answer, 5, 1) || answer.empty())
      state.SkipWithError("the post failed");
    benchmark::DoNotOptimize(answer.size());
  }
  quillcart::SetConnectRoute("");
}
BENCHMARK(BM_Post_HttpPost)->Unit(benchmark::kMicrosecond);

}  // namespace
