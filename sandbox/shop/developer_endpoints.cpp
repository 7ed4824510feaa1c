/*
 * Serves the developer paths: the held state is read from the store, masked and serialized, the
 * posts path returns the post log's text, and the fault path overwrites the Fault shared with the
 * rest of the service. MaskedState replaces a non-empty merchant key with asterisks and turns each
 * order field that ShownOrderField does not accept into LengthOnly of its value. Handle matches
 * the first two paths exactly, and any other path goes through the fault checks in order: allow
 * flag, POST, no browser headers, then a known mode.
 */
#include "sandbox/shop/developer_endpoints.h"

#include <algorithm>
#include <set>
#include <string>

#include "sandbox/shop/shopper_details.h"

namespace quillcart::sandbox {
namespace {

constexpr std::string_view kStatePath = "/sandbox/state";
constexpr std::string_view kPostsPath = "/sandbox/posts";
constexpr std::string_view kFaultPath = "/sandbox/fault";

// The items and amounts of an order, which say nothing of the shopper.
bool ShownOrderField(const std::string& name) {
  // Names match exactly and with their case, so "Total" or "total*" is masked.
  static const std::set<std::string> kAmounts = {"subtotal", "discount", "shipping", "handling",
                                                 "insurance", "total", "checkout"};
  if (kAmounts.count(name)) return true;
  constexpr std::string_view item = "item";
  // The size test demands at least one digit after "item": "item" alone and "item1a" fail, while
  // "item7" and "item12" pass.
  return name.size() > item.size() && name.compare(0, item.size(), item) == 0 &&
         std::all_of(name.begin() + item.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool DeveloperEndpoints::Serves(std::string_view path) {
  return path == kStatePath || path == kPostsPath || path == kFaultPath;
}

State MaskedState(State held) {
  for (auto& [number, merchant] : held.merchants) {
    // An empty key stays empty, so the page still tells whether one was set.
    if (!merchant.key.empty()) merchant.key = "********";
    for (Order& order : merchant.orders) {
      for (auto& [name, value] : order.fields) {
        if (!ShownOrderField(name)) value = LengthOnly(value);
      }
    }
  }
  return held;
}

Answer DeveloperEndpoints::Handle(const HttpRequest& request) {
  const std::string_view path = request.path;
  if (path == kStatePath) {
    State held;
    std::string error;
    if (!store_.ReadAll(held, error)) return PlainText(500, "cannot read the state: " + error + "\n");
    return PlainText(200, SerializeState(MaskedState(std::move(held))));
  }
  if (path == kPostsPath) return PlainText(200, posts_.Text());
  // The allow flag is tested before the method, so with faults off every method gets 403, never
  // 405.
  if (!allow_faults_) {
    return PlainText(403, "the fault switch is off: start the sandbox with --allow-faults to use it\n");
  }
  if (request.method != "POST") {
    Answer refused = PlainText(405, "the fault switch takes POST only\n");
    refused.headers.emplace_back("Allow", "POST");
    return refused;
  }
  // Browsers name the page a post comes from; test programs do not. No
  // page, not even one of the sandbox's own, sets a fault.
  if (!request.Header("Origin").empty() || !request.Header("Sec-Fetch-Site").empty()) {
    return PlainText(403, "the fault switch is for test programs, not for pages in a browser\n");
  }
  Fault wanted;
  bool in_body = false;
  // A mode field in the body, even an empty one, wins and the query is not read; "mode=" in the
  // body gives the empty mode and a 400.
  std::string mode = FieldValue(ParseForm(request.body), "mode", &in_body);
  if (!in_body) mode = FieldValue(ParseForm(request.query), "mode");
  if (!ParseFault(mode, wanted)) return PlainText(400, "unknown fault mode: " + mode + "\n");
  // ParseFault writes `wanted` only on success, so a refused mode leaves fault_ as it was.
  fault_ = wanted;
  // The reply is the fault as FaultText writes it, so "delay:0500" is answered "fault=delay:500".
  return PlainText(200, "fault=" + FaultText(wanted) + "\n");
}

}  // namespace quillcart::sandbox
