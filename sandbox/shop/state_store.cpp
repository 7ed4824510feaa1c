/*
 * Turns an answer into a 500 error page when the store fails to keep what it changed: KeepUpload
 * saves the changed merchant's settings taken from `state`, and KeepOrder adds the answer's order.
 * An answer that changed nothing, or took no order, is passed back untouched.
 */
#include "sandbox/shop/state_store.h"

#include <utility>

#include "sandbox/shop/page.h"

namespace quillcart::sandbox {

Answer KeepUpload(Answer answer, const State& state, StateStore& store) {
  std::string error;
  if (answer.state_changed) {
    auto it = state.merchants.find(answer.merchant);
    // A merchant absent from `state` also fails, with `error` still empty, so the page then gives
    // no reason after the colon.
    if (it == state.merchants.end() || !store.SaveSettings(answer.merchant, it->second, error)) {
      Answer failed;
      failed.status = 500;
      failed.body = Page("Not saved", "<h1>Not saved</h1>\n<p>The sandbox could not save the change: " +
                                          HtmlEscape(error) + "</p>\n<p>" + kNotChangedMarker + "</p>");
      return failed;
    }
  }
  return answer;
}

Answer KeepOrder(Answer answer, StateStore& store) {
  std::string error;
  if (answer.new_order && !store.AddOrder(answer.merchant, answer.order, error)) {
    Answer failed;
    failed.status = 500;
    failed.body = Page("Order not received", "<h1>Order not received</h1>\n<p>The sandbox could not store the order: " +
                                                 HtmlEscape(error) + "</p>\n<p>Nothing has been ordered.</p>");
    return failed;
  }
  return answer;
}

}  // namespace quillcart::sandbox
