#include "sandbox/shop/state_store.h"

#include <utility>

#include "sandbox/shop/page.h"

namespace quillcart::sandbox {

Answer Persist(Answer answer, State& state, StateStore* store) {
  if (!store) return answer;
  std::string error;
  if (answer.state_changed && !store->Rewrite(state, error)) {
    Answer failed;
    failed.status = 500;
    failed.body = Page("Not saved", "<h1>Not saved</h1>\n<p>The sandbox could not save the change: " +
                                        HtmlEscape(error) + "</p>\n<p>" + kNotChangedMarker + "</p>");
    return failed;
  }
  if (!answer.new_order.empty() && !store->AppendOrder(state, answer.new_order, error)) {
    // Not kept, so not received: the order leaves the state too.
    auto it = state.merchants.find(answer.new_order);
    if (it != state.merchants.end() && !it->second.orders.empty()) {
      it->second.order_bytes -= OrderBytes(it->second.orders.back());
      it->second.orders.pop_back();
    }
    Answer failed;
    failed.status = 500;
    failed.body = Page("Order not received", "<h1>Order not received</h1>\n<p>The sandbox could not store the order: " +
                                                 HtmlEscape(error) + "</p>\n<p>Nothing has been ordered.</p>");
    return failed;
  }
  return answer;
}

}  // namespace quillcart::sandbox
