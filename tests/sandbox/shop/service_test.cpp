// The service in process: requests routed to their endpoints, the faults it
// plays, and what it answers when its store cannot keep a change.

#include "sandbox/shop/service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/logins.h"
#include "sandbox/shop/shop_db.h"
#include "services/http_client.h"

namespace quillcart::sandbox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Merchant number and password of the one account every fixture sets up; the request bodies below
// spell out "merchant=1234" and "password=pw" by hand, so changing these constants alone would no
// longer match them.
constexpr const char* kMerchant = "1234";
constexpr const char* kPassword = "pw";

// A store in memory that hands every call on; the fakes below change one.
class InMemoryStore : public StateStore {
 public:
  // Each store opens its own database in memory, so every fixture starts with no merchants and no
  // orders, and nothing carries over between tests.
  InMemoryStore() {
    std::string error;
    kept_ = ShopDb::OpenInMemory(error);
  }
  // Every override hands its arguments to the database unchanged and returns its result, so any
  // error text comes from the database itself.
  bool SaveSettings(const std::string& merchant, const MerchantState& settings, std::string& error) override {
    return kept_->SaveSettings(merchant, settings, error);
  }
  bool AddOrder(const std::string& merchant, const Order& order, std::string& error) override {
    return kept_->AddOrder(merchant, order, error);
  }
  // The window is passed through as given; the visitor receives each order's number as counted in
  // the whole list, not within the window.
  bool VisitOrders(const std::string& merchant, std::size_t first, std::size_t limit,
                   const std::function<void(std::size_t, const Order&)>& visit, std::string& error) const override {
    return kept_->VisitOrders(merchant, first, limit, visit, error);
  }
  bool CountOrders(const std::string& merchant, std::size_t& count, std::string& error) const override {
    return kept_->CountOrders(merchant, count, error);
  }
  bool ReadAll(State& state, std::string& error) const override { return kept_->ReadAll(state, error); }

 protected:
  // The database every forwarding method uses; the subclasses reach it only by calling these base
  // methods.
  std::unique_ptr<ShopDb> kept_;
};

// A store in memory that keeps everything, or nothing once told to fail.
class SwitchableStore final : public InMemoryStore {
 public:
  // Points at a flag owned elsewhere and read at each write, so a test can switch failure on and
  // off between requests; the flag must outlive the store.
  explicit SwitchableStore(bool* failing) : failing_(failing) {}
  bool SaveSettings(const std::string& merchant, const MerchantState& settings, std::string& error) override {
    // The && stops at a refusal, so nothing reaches the database while failing. Reads are
    // inherited and keep working.
    return Keep(error) && InMemoryStore::SaveSettings(merchant, settings, error);
  }
  bool AddOrder(const std::string& merchant, const Order& order, std::string& error) override {
    return Keep(error) && InMemoryStore::AddOrder(merchant, order, error);
  }

 private:
  // While the flag is set, fills the error with the text the service is expected to pass on to the
  // merchant and refuses; otherwise the error is left as it was.
  bool Keep(std::string& error) {
    if (*failing_) error = "No space left on device";
    return !*failing_;
  }
  bool* failing_;
};

// Builds a request the way the parser would: path is the target up to the first '?', query is the
// rest, or empty with no '?'. For example, "/sandbox/fault?mode=bogus" gives path "/sandbox/fault"
// and query "mode=bogus". A Cookie header is added only when a cookie is given.
HttpRequest Request(const std::string& method, const std::string& target, const std::string& body = {},
                    const std::string& cookie = {}) {
  HttpRequest request;
  request.method = method;
  request.target = target;
  const std::size_t mark = target.find('?');
  request.path = target.substr(0, mark);
  request.query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
  request.version = "HTTP/1.1";
  request.headers = {{"Host", "127.0.0.1"}};
  if (!cookie.empty()) request.headers.emplace_back("Cookie", cookie);
  request.body = body;
  return request;
}

// Returns the value of the first header whose name matches exactly (case counts), or an empty
// string when there is none; callers treat empty as absent.
std::string Header(const HttpResponse& response, const std::string& name) {
  for (const auto& [field, value] : response.headers) {
    if (field == name) return value;
  }
  return {};
}

// A service started with faults allowed, as the tests of the client start it.
class ServiceTest : public ::testing::Test {
 protected:
  // The service owns a Sandbox holding the one account, a store watching failing_, and an empty
  // State. FaultsNotAllowedTest passes false to start it without the fault switch.
  explicit ServiceTest(bool allow_faults = true) {
    Accounts accounts;
    accounts.Add(kMerchant, {kPassword, ""});
    service_ = std::make_unique<Service>(
        Sandbox(std::move(accounts), std::make_unique<SwitchableStore>(&failing_), State()), Fault(), allow_faults);
  }

  // Puts the account's credentials ahead of the given fields, so each call is an administration
  // post that is logged in.
  HttpResponse Admin(const std::string& fields) {
    return service_->Handle(Request("POST", kAdminPath, "merchant=1234&password=pw&" + fields));
  }

  // Posts to the shop as one shopper, keeping the cart cookie.
  HttpResponse Shop(const std::string& fields) {
    // Sends the cart cookie kept from earlier answers, so a series of calls acts as one shopper.
    HttpResponse response = service_->Handle(Request("POST", kOrderPath, "merchant=1234&" + fields, cookie_));
    const std::string set = Header(response, "Set-Cookie");
    // Keeps only the name=value part before the first ';'. For example, "x=1; Path=/" becomes
    // "x=1". An answer without Set-Cookie leaves the earlier cookie in place.
    if (!set.empty()) cookie_ = set.substr(0, set.find(';'));
    return response;
  }

  HttpResponse Get(const std::string& target) { return service_->Handle(Request("GET", target)); }
  // Puts the mode in the body of a POST to the fault switch; an accepted mode answers 200.
  HttpResponse SetFault(const std::string& mode) {
    return service_->Handle(Request("POST", "/sandbox/fault", "mode=" + mode));
  }

  // Declared before service_, so it is destroyed after the service whose store holds a pointer to
  // it.
  bool failing_ = false;
  std::unique_ptr<Service> service_;
  std::string cookie_;
};

// An empty `says` matches any body, because every string contains the empty one. The Posts case
// uses this to check only the status and content type.
struct RouteCase {
  const char* name;
  const char* method;
  const char* target;
  int status;
  const char* content_type;
  const char* says;
};

class ServiceRouteTest : public ServiceTest, public ::testing::WithParamInterface<RouteCase> {};

// Each route is sent one request with no body and no cookie. Every case, the 404, 400 and 405
// answers among them, must still be sent normally rather than dropped or held.
TEST_P(ServiceRouteTest, ReachesItsEndpoint) {
  const RouteCase& c = GetParam();
  const HttpResponse response = service_->Handle(Request(c.method, c.target));
  EXPECT_EQ(response.status, c.status);
  EXPECT_THAT(response.content_type, HasSubstr(c.content_type));
  EXPECT_THAT(response.body, HasSubstr(c.says));
  EXPECT_EQ(response.disposal, HttpResponse::Disposal::kSend);
}

// Test names come from each case's name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Paths, ServiceRouteTest,
    ::testing::Values(
        RouteCase{"FrontPage", "GET", "/", 200, "text/html", "Merchant 1234"},
        RouteCase{"Unknown", "GET", "/nowhere", 404, "text/html", "/nowhere is not a path of this service."},
        RouteCase{"AdminPageWithoutPassword", "GET", "/a/admin.dll?m=MTIzNA%3D%3D&p=&f=&", 200, "text/html",
                  kSerialPromptMarker},
        RouteCase{"Orders", "GET", "/g/getorders.dll?m=MTIzNA%3D%3D&p=pw&f=getorders&", 200, "text/html", "No orders."},
        RouteCase{"Cart", "GET", "/o/order.dll?merchant=1234&zovaction=viewshopcart", 200, "text/html",
                  "Your cart is empty."},
        RouteCase{"State", "GET", "/sandbox/state", 200, "text/plain", "# quillcart-sandbox state"},
        RouteCase{"Posts", "GET", "/sandbox/posts", 200, "text/plain", ""},
        RouteCase{"UnknownFault", "POST", "/sandbox/fault?mode=bogus", 400, "text/plain", "unknown fault mode: bogus"},
        RouteCase{"FaultByGet", "GET", "/sandbox/fault?mode=hang", 405, "text/plain", "POST only"}),
    [](const auto& info) { return std::string(info.param.name); });

// The status is checked only for modes that send an answer, and the body size only when it is not
// zero.
struct FaultCase {
  const char* mode;
  HttpResponse::Disposal disposal;
  int status;
  std::size_t body_size;  // 0: not checked
};

class ServiceFaultTest : public ServiceTest, public ::testing::WithParamInterface<FaultCase> {};

// For each mode, the order, retrieve and admin endpoints all play the fault, while the front page
// and the switch itself keep answering.
TEST_P(ServiceFaultTest, PlaysOnTheServiceEndpointsOnly) {
  const FaultCase& c = GetParam();
  // ASSERT, so that no request is sent when the mode was not taken.
  ASSERT_EQ(SetFault(c.mode).status, 200);
  for (const char* path : {kOrderPath, kRetrievePath, kAdminPath}) {
    // The same logged-in body goes to all three paths; what matters is that each path plays the
    // fault, not what the body asks for.
    const HttpResponse response = service_->Handle(Request("POST", path, "merchant=1234&password=pw"));
    EXPECT_EQ(response.disposal, c.disposal) << path;
    if (c.disposal == HttpResponse::Disposal::kSend) {
      EXPECT_EQ(response.status, c.status) << path;
    }
    if (c.body_size) {
      EXPECT_EQ(response.body.size(), c.body_size) << path;
    }
  }
  // The developer endpoints and the front page stay reachable, so that a
  // test can take the fault back.
  EXPECT_EQ(Get("/").status, 200);
  // "none" takes the fault back, and retrieve then answers 200 again.
  EXPECT_EQ(SetFault("none").status, 200);
  EXPECT_EQ(service_->Handle(Request("POST", kRetrievePath, "merchant=1234&password=pw")).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Modes, ServiceFaultTest,
                         ::testing::Values(FaultCase{"close", HttpResponse::Disposal::kDrop, 0, 0},
                                           FaultCase{"hang", HttpResponse::Disposal::kHang, 0, 0},
                                           FaultCase{"404", HttpResponse::Disposal::kSend, 404, 0},
                                           FaultCase{"large:1000", HttpResponse::Disposal::kSend, 200, 1000}),
                         [](const auto& info) {
                           // Cuts the name at ':', so "large:1000" becomes "large", since ':' may
                           // not appear in a test name.
                           std::string name = info.param.mode;
                           return name.substr(0, name.find(':'));
                         });

TEST_F(ServiceTest, DelayFaultWaitsThroughThePause) {
  long paused = 0;
  // Replaces the real wait with a sum of the milliseconds asked for, so the test never sleeps. The
  // check below proves that the pauses add up to exactly the delay that was set.
  service_->SetPause([&](long ms) { paused += ms; });
  ASSERT_EQ(SetFault("delay:250").status, 200);
  EXPECT_EQ(service_->Handle(Request("POST", kRetrievePath, "merchant=1234&password=pw")).status, 200);
  EXPECT_EQ(paused, 250);
}

// `kept` is matched as it appears in the state text, where the escapes are lowercase (for example
// "%7e"), while the posted fields use uppercase.
struct UploadCase {
  const char* name;
  std::string fields;
  const char* kept;  // what the state text holds once it is saved
};

class UnsavedUploadTest : public ServiceTest, public ::testing::WithParamInterface<UploadCase> {};

// A snapshot of the state is taken first. The upload is then sent once with the store failing and
// once with it working.
TEST_P(UnsavedUploadTest, IsTakenBackAndNeverAcknowledged) {
  const UploadCase& c = GetParam();
  const std::string before = Get("/sandbox/state").body;
  failing_ = true;
  // With the store refusing, the answer must be a 500 naming the store's error and carrying the
  // not-changed marker, never the changed one, so a client cannot take it as success.
  const HttpResponse refused = Admin(c.fields);
  EXPECT_EQ(refused.status, 500);
  EXPECT_THAT(refused.body, HasSubstr(kNotChangedMarker));
  EXPECT_THAT(refused.body, Not(HasSubstr(kChangedMarker)));
  EXPECT_THAT(refused.body, HasSubstr("No space left on device"));
  // The state page must match the snapshot, so a refused upload leaves no trace in the service's
  // memory either.
  EXPECT_EQ(Get("/sandbox/state").body, before) << "the upload stays in memory though not saved";

  failing_ = false;
  // The same fields are sent once the store keeps again; the upload must then succeed and appear
  // in the state text.
  const HttpResponse accepted = Admin(c.fields);
  EXPECT_EQ(accepted.status, 200);
  EXPECT_THAT(accepted.body, HasSubstr(kChangedMarker));
  EXPECT_THAT(Get("/sandbox/state").body, HasSubstr(c.kept));
}

// Four kinds of upload. The colors case posts 28 values.
INSTANTIATE_TEST_SUITE_P(
    Uploads, UnsavedUploadTest,
    ::testing::Values(
        UploadCase{"Shipping",
                   "zovaction=uploadshipping&discount=&handling=&insurance=&minimum=&shipping=%7Etype%3D0",
                   "m/1234/shipping/shipping=%7etype%3d0"},
        UploadCase{"Colors",
                   "zovaction=uploadcolors&colors=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
                   "25,26,27,28",
                   "m/1234/colors="},
        UploadCase{"Security", "zovaction=uploadsecurity&security=encrypt&encryptkey=K9&urlpath=",
                   "m/1234/security/level=encrypt"},
        UploadCase{"CheckoutPage", "zovaction=Accept+New+Checkout+HTML&checkouthtml=%3Cp%3Epay%3C%2Fp%3E",
                   "m/1234/checkouthtml="}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --allow-faults no request can make the shop fail, not even one a
// page opened in the merchant's browser sends.
class FaultsNotAllowedTest : public ServiceTest {
 protected:
  // Starts the same service without the fault switch.
  FaultsNotAllowedTest() : ServiceTest(false) {}
};

TEST_F(FaultsNotAllowedTest, TheFaultSwitchIsOff) {
  // The mode in the body, the mode in the query, and a GET are each refused with 403 and a hint
  // naming the flag. The GET, which with faults allowed gets 405, is refused here before its
  // method is looked at.
  for (const HttpRequest& request : {Request("POST", "/sandbox/fault", "mode=hang"),
                                     Request("POST", "/sandbox/fault?mode=hang"),
                                     Request("GET", "/sandbox/fault?mode=hang")}) {
    const HttpResponse refused = service_->Handle(request);
    EXPECT_EQ(refused.status, 403) << request.method << " " << request.target;
    EXPECT_THAT(refused.body, HasSubstr("--allow-faults"));
  }
  // The shop still answers normally afterwards, so none of the refused requests set a fault.
  const HttpResponse shop = Shop("openshopcart=View");
  EXPECT_EQ(shop.disposal, HttpResponse::Disposal::kSend);
  EXPECT_EQ(shop.status, 200);
}

TEST_F(ServiceTest, TheFaultSwitchIgnoresBrowsers) {
  // Even with faults allowed, a fault request carrying an Origin header (a foreign one or "null")
  // or a Sec-Fetch-Site header is refused, whatever the header's value.
  for (const auto& [header, value] : {std::pair<const char*, const char*>{"Origin", "http://evil.example"},
                                      {"Origin", "null"}, {"Sec-Fetch-Site", "same-origin"}}) {
    HttpRequest request = Request("POST", "/sandbox/fault", "mode=hang");
    request.headers.emplace_back(header, value);
    EXPECT_EQ(service_->Handle(request).status, 403) << header << ": " << value;
  }
  // The shop then still answers normally, so no fault was set.
  EXPECT_EQ(Shop("openshopcart=View").disposal, HttpResponse::Disposal::kSend);
}

TEST_F(ServiceTest, DeveloperPagesKeepSecretsAndShoppersDetailsBack) {
  // Sets an encryption key and a checkout page, puts one item in the cart, and checks out with the
  // shopper's details. Each step must succeed before the pages are examined.
  ASSERT_EQ(Admin("zovaction=uploadsecurity&security=encrypt&encryptkey=PrivKey9&urlpath=").status, 200);
  ASSERT_EQ(Admin("zovaction=Accept+New+Checkout+HTML&checkouthtml=pay").status, 200);
  ASSERT_EQ(Shop("additem=Buy&sku=MF-100&price=%248.50").status, 200);
  ASSERT_EQ(Shop("billname%2a=Ann+Lee&address=12+Elm+Street&phone=555-0100&cardnumber%2a=4111111111111111"
                 "&bankaccount=12345678&checkout=Submit")
                .status,
            200);
  const std::string text = Get("/sandbox/state").body;
  // None of these fragments of the key or of the shopper's details may appear anywhere on the
  // state page.
  for (const char* secret : {"PrivKey9", "Ann", "Elm", "555", "1111", "5678"}) {
    EXPECT_THAT(text, Not(HasSubstr(secret))) << secret;
  }
  State shown;
  std::string error;
  // The state page must still parse as a state, so that its masked values can be checked one by
  // one.
  ASSERT_TRUE(ParseState(text, shown, error)) << error;
  const MerchantState& merchant = shown.merchants.at(kMerchant);
  // The key shows as asterisks and the security level in full.
  EXPECT_EQ(merchant.key, "********");
  EXPECT_EQ(merchant.level, "encrypt");
  const Fields& order = merchant.orders.at(0).fields;
  struct Shown {
    const char* name;
    const char* value;
  } rows[] = {{"billname*", "(7 characters)"}, {"address", "(13 characters)"}, {"phone", "(8 characters)"},
              {"cardnumber*", "(16 characters)"}, {"item1", "1 x MF-100  @ $8.50 = $8.50"}, {"total", "$8.50"}};
  for (const Shown& row : rows) EXPECT_EQ(FieldValue(order, row.name), row.value) << row.name;

  // The post log: the button's product as it came, what the shopper typed
  // as the state page shows it.
  const std::string posted = Get("/sandbox/posts").body;
  for (const char* secret : {"Ann", "Elm", "555", "1111", "5678"}) {
    EXPECT_THAT(posted, Not(HasSubstr(secret))) << secret;
  }
  // Two shopper posts are logged, the added item and the checkout. Administration posts are not
  // logged (see the test at the end of the file).
  const auto posts = ParsePostLog(posted);
  ASSERT_EQ(posts.size(), 2u) << posted;
  // Fields of the product come as posted; fields the shopper typed are masked exactly as on the
  // state page. The bank account, which is not among the order rows checked above, is masked too.
  EXPECT_EQ(FieldValue(posts[0].fields, "sku"), "MF-100");
  EXPECT_EQ(FieldValue(posts[0].fields, "price"), "$8.50");
  for (const char* name : {"billname*", "address", "phone", "cardnumber*"}) {
    EXPECT_EQ(FieldValue(posts[1].fields, name), FieldValue(order, name)) << name;
  }
  EXPECT_EQ(FieldValue(posts[1].fields, "bankaccount"), "(8 characters)");

  // The merchant reads them whole behind the password.
  const HttpResponse orders = service_->Handle(Request("POST", kRetrievePath, "merchant=1234&password=pw"));
  // Behind the password, the retrieve page shows the shopper's details unmasked.
  EXPECT_THAT(orders.body, HasSubstr("12 Elm Street"));
}

TEST_F(ServiceTest, WrongPasswordsArePausedWithRetryAfter) {
  const std::string wrong = "merchant=1234&password=guess&zovaction=getsecurity";
  // Each of the first kMaxWrongLogins wrong passwords answers 200 with the incorrect-login marker,
  // not with an HTTP error.
  for (std::size_t i = 0; i < kMaxWrongLogins; ++i) {
    const HttpResponse refused = service_->Handle(Request("POST", kAdminPath, wrong));
    ASSERT_EQ(refused.status, 200) << i;
    ASSERT_THAT(refused.body, HasSubstr(kIncorrectLoginMarker)) << i;
  }
  // Every door to the account waits, the right password too.
  for (const HttpRequest& request :
       {Request("POST", kAdminPath, "merchant=1234&password=pw&zovaction=getsecurity"),
        Request("POST", kRetrievePath, "merchant=1234&password=pw"),
        Request("GET", "/a/admin.dll?m=MTIzNA%3D%3D&p=pw&f=&"),
        Request("GET", "/g/getorders.dll?m=MTIzNA%3D%3D&p=pw&f=getorders&")}) {
    // After those, all four ways into the account (admin and retrieve posts, and both GET forms)
    // answer 429, even with the right password.
    const HttpResponse paused = service_->Handle(request);
    EXPECT_EQ(paused.status, 429) << request.target;
    const std::string retry_after = Header(paused, "Retry-After");
    ASSERT_FALSE(retry_after.empty()) << request.target;
    EXPECT_GT(std::stol(retry_after), 0);
    // Retry-After must be a positive number no larger than kLoginPause, in that constant's units.
    EXPECT_LE(std::stol(retry_after), kLoginPause.count());
    // The not-changed marker lets a client that was uploading read the pause as a refusal. The
    // absence of "registered" shows the page gives nothing away about the account.
    EXPECT_THAT(paused.body, HasSubstr(kNotChangedMarker)) << "an upload is seen as refused";
    EXPECT_THAT(paused.body, Not(HasSubstr("registered")));
  }
}

TEST_F(ServiceTest, CartIsEmptiedOnlyOnceItsOrderIsSaved) {
  ASSERT_EQ(Admin("zovaction=Accept+New+Checkout+HTML&checkouthtml=pay").status, 200);
  ASSERT_EQ(Shop("additem=Buy&sku=MF-100&price=%248.50").status, 200);

  // With the store refusing, checkout answers 500, the item stays in the cart, and the service's
  // state holds no order.
  failing_ = true;
  const HttpResponse refused = Shop("billname%2a=Ann&checkout=Submit");
  EXPECT_EQ(refused.status, 500);
  EXPECT_THAT(refused.body, HasSubstr("Order not received"));
  EXPECT_THAT(Shop("openshopcart=View").body, HasSubstr("MF-100")) << "the cart stays for another try";
  EXPECT_TRUE(service_->StateCopy().merchants.at(kMerchant).orders.empty()) << "an unsaved order is no order";

  failing_ = false;
  // Once the store keeps again, the same checkout is placed, the cart is emptied, and exactly one
  // order exists.
  const HttpResponse placed = Shop("billname%2a=Ann&checkout=Submit");
  EXPECT_EQ(placed.status, 200);
  EXPECT_THAT(placed.body, HasSubstr("Order received"));
  EXPECT_THAT(Shop("openshopcart=View").body, HasSubstr("Your cart is empty."));
  EXPECT_EQ(service_->StateCopy().merchants.at(kMerchant).orders.size(), 1u);
}

TEST_F(ServiceTest, NoOrderIsLetGoPastAThousand) {
  ASSERT_EQ(Admin("zovaction=Accept+New+Checkout+HTML&checkouthtml=pay").status, 200);
  constexpr int kOrders = 1002;
  for (int i = 0; i < kOrders; ++i) {
    // Each order is its own cart: one item added (its answer is not checked), then a checkout.
    Shop("additem=Buy&sku=S&price=%241");
    ASSERT_EQ(Shop("billname%2a=N" + std::to_string(i) + "&checkout=Submit").status, 200) << i;
  }
  const State state = service_->StateCopy();
  const auto& orders = state.merchants.at(kMerchant).orders;
  // All 1002 are kept, and the first is still N0, so none was dropped from the front.
  ASSERT_EQ(orders.size(), static_cast<std::size_t>(kOrders));
  EXPECT_EQ(FieldValue(orders.front().fields, "billname*"), "N0");
  EXPECT_THAT(Admin("zovaction=login").body, HasSubstr("Orders: 1002"));

  // A page lists a thousand: the latest first, the earlier ones a button away.
  struct PageCase {
    const char* name;
    std::string request;
    std::vector<std::string> shows;
    std::vector<std::string> hides;
  } cases[] = {
      {"Latest",
       "m=MTIzNA%3D%3D&p=pw&f=getorders&",
       {"Orders 3 to 1002 of 1002.", "<h2>Order 3 (checkout)</h2>", "<h2>Order 1002 (checkout)</h2>",
        "value=\"Earlier orders\"", "name=\"from\" value=\"1\""},
       {"<h2>Order 2 (", "Later orders"}},
      {"First",
       "merchant=1234&password=pw&from=1",
       {"Orders 1 to 1000 of 1002.", "<h2>Order 1 (checkout)</h2>", "<h2>Order 1000 (checkout)</h2>",
        "value=\"Later orders\"", "name=\"from\" value=\"1001\""},
       {"<h2>Order 1001 (", "Earlier orders"}},
      {"BeyondTheLast", "merchant=1234&password=pw&from=5000", {"Orders 1002 to 1002 of 1002."}, {"<h2>Order 1001 ("}},
  };
  std::string token;
  for (const PageCase& c : cases) {
    const HttpResponse page = service_->Handle(Request("POST", kRetrievePath, c.request));
    EXPECT_EQ(page.status, 200) << c.name;
    for (const std::string& text : c.shows) EXPECT_THAT(page.body, HasSubstr(text)) << c.name;
    for (const std::string& text : c.hides) EXPECT_THAT(page.body, Not(HasSubstr(text))) << c.name;
    // The buttons carry a token in place of the password.
    EXPECT_THAT(page.body, Not(HasSubstr("name=\"password\""))) << c.name;
    // The token is read as the 32 characters after the hidden field's opening quote. Each page
    // that carries one overwrites the token taken from the page before.
    const std::string mark = "name=\"ordertoken\" value=\"";
    const std::size_t at = page.body.find(mark);
    if (at != std::string::npos) token = page.body.substr(at + mark.size(), 32);
  }
  ASSERT_EQ(token.size(), 32u);
  // The token stands in for the password: used with from=1001, it opens the remaining two orders.
  const HttpResponse later = service_->Handle(Request("POST", kRetrievePath, "merchant=1234&ordertoken=" + token + "&from=1001"));
  EXPECT_THAT(later.body, HasSubstr("Orders 1001 to 1002 of 1002."));
  // Three requests: a made-up token of zeros, a real token used with another merchant, and an
  // empty token. Each must get the serial prompt and no orders.
  for (const std::string& forged : {"merchant=1234&ordertoken=" + std::string(32, '0') + "&from=1",
                                    "merchant=9999&ordertoken=" + token + "&from=1", std::string("merchant=1234&ordertoken=&from=1")}) {
    const HttpResponse refused = service_->Handle(Request("POST", kRetrievePath, forged));
    EXPECT_THAT(refused.body, HasSubstr(kSerialPromptMarker)) << forged;
    EXPECT_THAT(refused.body, Not(HasSubstr("<h2>Order"))) << forged;
  }
}

// A store in memory whose first order waits at a gate until it opens.
class GatedStore final : public InMemoryStore {
 public:
  // Sets open_ under the lock and wakes every waiter, so an order held at the gate goes on.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until an order has come to the gate.
  void AwaitOrder() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if an order already arrived, because arrived_ is never reset.
    changed_.wait(lock, [this] { return arrived_; });
  }
  bool AddOrder(const std::string& merchant, const Order& order, std::string& error) override {
    {
      // Only the first order stops here; it marks its arrival, wakes AwaitOrder, and waits for
      // Open. The wait releases the mutex, so Open can take it.
      std::unique_lock<std::mutex> lock(mutex_);
      if (!arrived_) {
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
      }
    }
    // The lock has been released before the write, so the database is never written while holding
    // the gate's mutex.
    return InMemoryStore::AddOrder(merchant, order, error);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

// While an order is being kept the service goes on serving, and a second
// submit of the same cart finds it empty instead of placing it twice.
TEST(ServiceOrderTest, ASecondSubmitWhileTheFirstIsKeptPlacesNothing) {
  Accounts accounts;
  accounts.Add(kMerchant, {kPassword, ""});
  auto gated = std::make_unique<GatedStore>();
  // A reference is kept before the store moves into the service; it stays valid while the service
  // that owns the store lives.
  GatedStore& gate = *gated;
  Service service(Sandbox(std::move(accounts), std::move(gated), State()));
  ASSERT_EQ(service.Handle(Request("POST", kAdminPath, "merchant=1234&password=pw&zovaction=Accept+New+Checkout+HTML"
                                                       "&checkouthtml=pay"))
                .status,
            200);
  const HttpResponse added = service.Handle(Request("POST", kOrderPath, "merchant=1234&additem=Buy&sku=S&price=%241"));
  const std::string set = Header(added, "Set-Cookie");
  const std::string cookie = set.substr(0, set.find(';'));
  const std::string submit = "merchant=1234&billname%2a=Ann&checkout=Submit";

  int first_status = 0;
  // The first submit runs on its own thread and stops inside the store.
  std::thread first([&] { first_status = service.Handle(Request("POST", kOrderPath, submit, cookie)).status; });
  // Waits until the first submit is inside the store, so the second is certainly sent while the
  // first is still being kept.
  gate.AwaitOrder();
  const HttpResponse second = service.Handle(Request("POST", kOrderPath, submit, cookie));
  // The second submit of the same cart finds it empty and is answered 409.
  EXPECT_EQ(second.status, 409);
  EXPECT_THAT(second.body, HasSubstr("Your cart is empty"));
  // The front page answers while the first submit is held, so Handle is not blocked behind that
  // write.
  EXPECT_EQ(service.Handle(Request("GET", "/")).status, 200) << "the service is not held up by the order";
  // The gate must open before join, or join would wait forever on the held thread.
  gate.Open();
  first.join();
  EXPECT_EQ(first_status, 200);
  EXPECT_EQ(service.StateCopy().merchants.at(kMerchant).orders.size(), 1u);
}

TEST_F(ServiceTest, ShopperPostsAreLoggedWithTheirAnswer) {
  Shop("additem=Buy&sku=S1&price=%241");
  // A wrong password at retrieve is still a shopper post: it is logged with its status, 200, but
  // with the password masked.
  service_->Handle(Request("POST", kRetrievePath, "merchant=1234&password=wrong"));
  // This administration post must not appear in the post log.
  Admin("zovaction=getsecurity");
  const std::string text = Get("/sandbox/posts").body;
  const auto posts = ParsePostLog(text);
  ASSERT_EQ(posts.size(), 2u) << "administration posts are not shopper posts: " << text;
  EXPECT_EQ(posts[0].path, kOrderPath);
  EXPECT_EQ(FieldValue(posts[0].fields, "sku"), "S1");
  EXPECT_EQ(posts[1].path, kRetrievePath);
  EXPECT_EQ(posts[1].status, 200);
  EXPECT_THAT(text, Not(HasSubstr("wrong"))) << "passwords are masked";
}

}  // namespace
}  // namespace quillcart::sandbox
