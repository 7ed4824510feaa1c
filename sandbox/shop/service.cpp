/*
 * Routes each HTTP request to the sandbox under one mutex. Developer endpoints and the front page
 * answer at once, unknown paths get a 404, and the three shop paths first play the fault in force
 * (outside the lock) and then parse their form from the POST body or the query. An administration
 * post is saved by KeepUpload, and the settings are restored from a copy when that answers 500. An
 * answer carrying a new order is stored by KeepOrder with the lock released, and its cart is put
 * back when the store fails. Every POST to a shop path that gets past the fault is logged with its
 * status and fields.
 */
#include "sandbox/shop/service.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "sandbox/shop/developer_endpoints.h"
#include "sandbox/shop/page.h"

namespace quillcart::sandbox {
namespace {

// Moves status, content type and body across; the Set-Cookie header is added only when set, and
// goes before the answer's own headers, which keep their order.
HttpResponse FromAnswer(Answer answer) {
  HttpResponse response;
  response.status = answer.status;
  response.content_type = std::move(answer.content_type);
  response.body = std::move(answer.body);
  if (!answer.set_cookie.empty()) response.headers.emplace_back("Set-Cookie", std::move(answer.set_cookie));
  for (auto& header : answer.headers) response.headers.push_back(std::move(header));
  return response;
}

}  // namespace

Service::Service(Sandbox sandbox, Fault fault, bool allow_faults)
    : sandbox_(std::move(sandbox)),
      fault_(fault),
      allow_faults_(allow_faults),
      pause_([](long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

void Service::SetPause(std::function<void(long)> pause) {
  std::lock_guard<std::mutex> lock(mutex_);
  pause_ = std::move(pause);
}

// The read error is dropped: ReadAll fills `state` only on success, so a failed read gives the
// empty State.
State Service::StateCopy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  State state;
  std::string error;
  sandbox_.store().ReadAll(state, error);
  return state;
}

// The fault and the pause are copied under the lock, so a fault switched or a pause replaced while
// a delay runs does not change this request.
bool Service::PlayFault(const HttpRequest& request, HttpResponse& response) {
  Fault fault;
  std::function<void(long)> pause;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fault = fault_;
    pause = pause_;
  }
  switch (fault.kind) {
    case Fault::Kind::kNone:
      return false;
    case Fault::Kind::kDelay:
      // Outside the lock: other requests go on meanwhile.
      pause(fault.value);
      return false;
    case Fault::Kind::kHang:
      response.disposal = HttpResponse::Disposal::kHang;
      return true;
    case Fault::Kind::kClose:
      response.disposal = HttpResponse::Disposal::kDrop;
      return true;
    case Fault::Kind::kNotFound:
      response = ErrorResponse(404, request.path + " is not here.");
      response.body = Page("Not Found", "<h1>404 Not Found</h1>\n<p>" + HtmlEscape(request.path) + " is not here.</p>");
      return true;
    case Fault::Kind::kLarge: {
      // A body of fault.value bytes with a newline every 64: for 130 bytes, newlines at 0, 64 and
      // 128.
      std::string body(static_cast<std::size_t>(fault.value), 'x');
      for (std::size_t i = 0; i < body.size(); i += 64) body[i] = '\n';
      response = FromAnswer(PlainText(200, std::move(body)));
      return true;
    }
  }
  return false;
}

HttpResponse Service::Handle(const HttpRequest& request) {
  // Checked before the path test and before PlayFault, so no fault in force reaches these
  // endpoints.
  if (DeveloperEndpoints::Serves(request.path)) {
    std::lock_guard<std::mutex> lock(mutex_);
    return FromAnswer(DeveloperEndpoints(sandbox_.store(), posts_, fault_, allow_faults_).Handle(request));
  }
  if (request.path == "/") {
    std::lock_guard<std::mutex> lock(mutex_);
    return FromAnswer(sandbox_.FrontPage());
  }
  const bool admin = request.path == kAdminPath;
  const bool order = request.path == kOrderPath;
  const bool retrieve = request.path == kRetrievePath;
  if (!admin && !order && !retrieve) return ErrorResponse(404, request.path + " is not a path of this service.");

  HttpResponse response;
  // Played before the lock is taken, so a delay holds only this request.
  if (PlayFault(request, response)) return response;
  const bool post = request.method == "POST";
  const Fields fields = ParseForm(post ? request.body : request.query);
  std::unique_lock<std::mutex> lock(mutex_);
  if (admin && post) {
    // An upload that cannot be saved is taken back; uploads are rare, and
    // merchants few.
    State before = sandbox_.state();
    // The copy is taken before Admin changes the settings in memory, so that KeepUpload's 500 (the
    // change could not be saved) can restore them.
    Answer answer = KeepUpload(sandbox_.Admin(fields), sandbox_.state(), sandbox_.store());
    if (answer.status == 500) sandbox_.mutable_state() = std::move(before);
    return FromAnswer(std::move(answer));
  }
  Answer answer;
  if (admin) {
    answer = sandbox_.AdminPage(fields);
  } else if (order) {
    answer = sandbox_.Order(fields, request.Header("Cookie"), request.Header("Referer"));
  } else {
    answer = sandbox_.Retrieve(fields);
  }
  if (answer.new_order) {
    // The order is kept outside the lock, so that the orders of shoppers
    // who submit at the same time share one sync. Its cart is set aside
    // meanwhile (a second submit of it finds it empty) and comes back if
    // the order is not kept: a cart is emptied only once its order is safe.
    const std::string placed_cart = answer.placed_cart;
    // The cart leaves the sandbox before the lock is released, so a second submit of the same cart
    // meanwhile finds it empty.
    Cart cart = sandbox_.TakeCart(placed_cart);
    lock.unlock();
    answer = KeepOrder(std::move(answer), sandbox_.store());
    lock.lock();
    if (answer.status != 200) sandbox_.PutCartBack(placed_cart, std::move(cart));
  }
  // Only POSTs are logged, failed ones included, with the status of the final answer.
  if (post) posts_.Add({request.path, answer.status, fields});
  return FromAnswer(std::move(answer));
}

}  // namespace quillcart::sandbox
