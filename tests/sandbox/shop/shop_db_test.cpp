// The shop's database: what it keeps across opens, the one process that may
// hold it, and the text state it takes over.

#include "sandbox/shop/shop_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace quillcart::sandbox {
namespace {

using ::testing::HasSubstr;

// Settings and orders whose bytes each format could trip on: NUL, the
// separators of the text format, digits and ":" like the packing's own.
State AwkwardState() {
  // One merchant's number holds '/' and '='. Its shipping values hold '~', '=' and CR LF, and a
  // name starts with a digit and ':'. Its key holds a NUL (kept by the length-4 constructor) and
  // its checkout page a non-ASCII byte. Its orders repeat a field name, have no fields, or have an
  // empty name and a value with a NUL. The second merchant has settings present but empty; the
  // third has none.
  State state;
  MerchantState& merchant = state.merchants["12/34=5"];
  merchant.shipping = {{"discount", ""}, {"shipping", "~type=0~chart=A\r\nB\r\n"}, {"3:x", "4:"}};
  merchant.colors = "-1,255";
  merchant.has_colors = true;
  merchant.has_security = true;
  merchant.level = "encrypt";
  merchant.key = std::string("k\0y%", 4);
  merchant.has_checkout = true;
  merchant.checkout_html = "<html>\n a=b&c </html>\xE9";
  merchant.orders.push_back({"purchase", "match", {{"sku", "B1"}, {"price", "$12.5"}, {"sku", "again"}}});
  merchant.orders.push_back({"checkout", "absent", {}});
  merchant.orders.push_back({"checkout", "", {{"", ""}, {"10:", std::string("\0\n&=", 4)}}});
  // Present but empty is not absent.
  MerchantState& bare = state.merchants["5678"];
  bare.has_checkout = true;
  bare.has_security = true;
  bare.level = "default";
  // operator[] adds a merchant with every default value.
  state.merchants["9"];
  return state;
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShopDbTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so runs at the same time and separate
  // tests never share a file. It is emptied before the test and removed after.
  ShopDbTest() : folder_(std::filesystem::temp_directory_path() /
                         ("quillcart-shop-db-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ShopDbTest() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name = "state.db") const { return (folder_ / name).string(); }

  // EXPECT rather than ASSERT, so a failure is recorded and null is returned; callers then ASSERT
  // on the result.
  std::unique_ptr<ShopDb> OpenOk(const std::string& path) {
    std::string error;
    std::unique_ptr<ShopDb> shop = ShopDb::Open(path, error);
    EXPECT_TRUE(shop) << error;
    return shop;
  }

  // Puts every setting and order of `state` in through the shop's writes.
  static void Fill(ShopDb& shop, const State& state) {
    std::string error;
    for (const auto& [number, merchant] : state.merchants) {
      ASSERT_TRUE(shop.SaveSettings(number, merchant, error)) << error;
      for (const Order& order : merchant.orders) ASSERT_TRUE(shop.AddOrder(number, order, error)) << error;
    }
  }

  // Compares states through their serialized text, so one EXPECT_EQ covers every field and the
  // order of orders.
  static std::string Everything(ShopDb& shop) {
    State state;
    std::string error;
    EXPECT_TRUE(shop.ReadAll(state, error)) << error;
    return SerializeState(state);
  }

  std::filesystem::path folder_;
};

TEST_F(ShopDbTest, KeepsSettingsAndOrdersAcrossOpens) {
  const State state = AwkwardState();
  {
    auto shop = OpenOk(Path());
    ASSERT_TRUE(shop);
    Fill(*shop, state);
  }
  auto shop = OpenOk(Path());
  ASSERT_TRUE(shop);
  EXPECT_EQ(Everything(*shop), SerializeState(state));

  // Settings come without their orders; the orders are read when asked.
  State settings;
  std::string error;
  ASSERT_TRUE(shop->LoadSettings(settings, error)) << error;
  ASSERT_EQ(settings.merchants.size(), 3u);
  EXPECT_TRUE(settings.merchants.at("12/34=5").orders.empty());
  EXPECT_EQ(settings.merchants.at("12/34=5").key, std::string("k\0y%", 4));
  EXPECT_TRUE(settings.merchants.at("5678").has_checkout);
  EXPECT_FALSE(settings.merchants.at("9").has_checkout);
  std::vector<std::pair<std::size_t, Fields>> seen;
  const auto see = [&](std::size_t number, const Order& order) { seen.emplace_back(number, order.fields); };
  // Orders are numbered from 1. kAllOrders as the limit visits all three.
  ASSERT_TRUE(shop->VisitOrders("12/34=5", 1, kAllOrders, see, error)) << error;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 1u);
  EXPECT_EQ(seen[2].second, state.merchants.at("12/34=5").orders[2].fields);
  // A window of them, numbered as in the whole.
  seen.clear();
  // A window starting at 2 with a limit of 1 gives the second order (index 1), numbered 2.
  ASSERT_TRUE(shop->VisitOrders("12/34=5", 2, 1, see, error)) << error;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 2u);
  EXPECT_EQ(seen[0].second, state.merchants.at("12/34=5").orders[1].fields);
  // Starts at 99, so a result of 0 proves the count was written.
  std::size_t count = 99;
  ASSERT_TRUE(shop->CountOrders("5678", count, error)) << error;
  EXPECT_EQ(count, 0u);

  struct stat info {};
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "orders hold shoppers' addresses";
}

TEST_F(ShopDbTest, SavedSettingsReplaceTheEarlierOnesAndKeepTheOrders) {
  auto shop = OpenOk(Path());
  ASSERT_TRUE(shop);
  std::string error;
  MerchantState merchant;
  merchant.has_colors = true;
  merchant.colors = "1";
  // A second save of the same merchant replaces all of its settings: with has_colors cleared, the
  // colors are gone, while the order added in between stays.
  ASSERT_TRUE(shop->SaveSettings("1", merchant, error));
  ASSERT_TRUE(shop->AddOrder("1", {"checkout", "absent", {{"n", "1"}}}, error));
  merchant.has_colors = false;
  merchant.has_checkout = true;
  ASSERT_TRUE(shop->SaveSettings("1", merchant, error));
  // The text numbers orders from 0, while VisitOrders numbers them from 1.
  EXPECT_EQ(Everything(*shop), "# quillcart-sandbox state\nm/1/checkouthtml=\nm/1/order/0/kind=checkout\n"
                               "m/1/order/0/zovkey=absent\nm/1/order/0/field/n=1\n");
}

TEST_F(ShopDbTest, NoOrderIsLetGo) {
  // Beyond the thousand orders and sixteen megabytes an earlier bound kept:
  // most come in through a text state (one transaction), the last ones one
  // by one.
  constexpr std::size_t kOrders = 1500, kConverted = 1490;
  // 1490 orders of 12 KiB each come to about 18.3 MB (1490 × 12288 = 18,309,120 bytes), over
  // sixteen megabytes.
  const std::string pad(12 * 1024, 'x');
  State text;
  for (std::size_t i = 0; i < kConverted; ++i) {
    text.merchants["1"].orders.push_back({"checkout", "absent", {{"n", std::to_string(i)}, {"pad", pad}}});
  }
  // Text state is written at the .db path, and the first Open converts it. The temporary stream is
  // flushed and closed at the end of this statement.
  std::ofstream(Path(), std::ios::binary) << SerializeState(text);
  {
    auto shop = OpenOk(Path());
    ASSERT_TRUE(shop);
    std::string error;
    for (std::size_t i = kConverted; i < kOrders; ++i) {
      ASSERT_TRUE(shop->AddOrder("1", {"checkout", "absent", {{"n", std::to_string(i)}, {"pad", pad}}}, error));
    }
  }
  auto shop = OpenOk(Path());
  ASSERT_TRUE(shop);
  std::string error;
  std::size_t count = 0, next = 0;
  ASSERT_TRUE(shop->CountOrders("1", count, error)) << error;
  EXPECT_EQ(count, kOrders);
  ASSERT_TRUE(shop->VisitOrders(
      "1", 1, kAllOrders,
      [&](std::size_t number, const Order& order) {
        // Orders must come back numbered 1 to 1500 in a row, each with its own n, so none was lost
        // or reordered.
        EXPECT_EQ(number, next + 1);
        EXPECT_EQ(FieldValue(order.fields, "n"), std::to_string(next++));
      },
      error));
  EXPECT_EQ(next, kOrders);
}

TEST_F(ShopDbTest, OrdersFromManyThreadsAreEachKeptOnceInTheirOrder) {
  constexpr int kThreads = 8, kEach = 25;
  {
    auto shop = OpenOk(Path());
    ASSERT_TRUE(shop);
    std::vector<std::thread> shoppers;
    std::atomic<int> refused{0};
    for (int t = 0; t < kThreads; ++t) {
      shoppers.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          std::string error;
          // Two merchants, one of them new to the state, in the same transactions.
          const std::string merchant = t % 2 ? "1" : "2";
          if (!shop->AddOrder(merchant, {"checkout", "absent", {{"t", std::to_string(t)}, {"i", std::to_string(i)}}},
                              error)) {
            ++refused;
          }
        }
      });
    }
    for (std::thread& shopper : shoppers) shopper.join();
    EXPECT_EQ(refused, 0);
  }
  auto shop = OpenOk(Path());
  ASSERT_TRUE(shop);
  State held;
  std::string error;
  ASSERT_TRUE(shop->ReadAll(held, error)) << error;
  // Per thread, the i expected next. Any order lost, repeated or moved breaks the run 0, 1, ...,
  // 24.
  std::map<std::string, int> next;  // by thread, the number of the order it should come with next
  std::size_t total = 0;
  for (const auto& [number, merchant] : held.merchants) {
    for (const Order& order : merchant.orders) {
      const std::string t = FieldValue(order.fields, "t");
      EXPECT_EQ(FieldValue(order.fields, "i"), std::to_string(next[t]++)) << "thread " << t;
      ++total;
    }
  }
  // 8 threads × 25 orders = 200 kept in all.
  EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kEach));
}

TEST_F(ShopDbTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto first = OpenOk(Path());
  ASSERT_TRUE(first);
  std::string error;
  // Even the same process is refused a second hold, and the message names the holder's process id.
  EXPECT_FALSE(ShopDb::Open(Path(), error));
  EXPECT_THAT(error, HasSubstr(Path() + " is in use by another sandbox (process " + std::to_string(::getpid()) + ")"));

  // Readers need no hold, and see what the holder has written.
  ASSERT_TRUE(first->AddOrder("1", {"checkout", "absent", {{"n", "1"}}}, error));
  State seen;
  // ReadStateFile needs no hold, and it already sees the order just written.
  ASSERT_TRUE(ReadStateFile(Path(), seen, error)) << error;
  EXPECT_EQ(seen.merchants.at("1").orders.size(), 1u);

  // Letting go of the first holder frees the file for the next Open.
  first.reset();
  EXPECT_TRUE(OpenOk(Path()));
}

TEST_F(ShopDbTest, TextStateIsConvertedOnceAndKept) {
  const State state = AwkwardState();
  const std::string text = SerializeState(state);
  std::ofstream(Path("state.txt"), std::ios::binary) << text;
  // An earlier conversion's text is not overwritten.
  std::ofstream(Path("state.txt") + kConvertedSuffix) << "earlier";
  {
    auto shop = OpenOk(Path("state.txt"));
    ASSERT_TRUE(shop);
    // Since the converted name is already taken, the text is kept under that name with ".1" added.
    EXPECT_EQ(shop->converted_to(), Path("state.txt") + kConvertedSuffix + ".1");
    EXPECT_EQ(Everything(*shop), text);
    std::string error;
    ASSERT_TRUE(shop->AddOrder("9", {"checkout", "absent", {}}, error)) << error;
  }
  EXPECT_EQ(ReadText(Path("state.txt") + kConvertedSuffix + ".1"), text);
  EXPECT_EQ(ReadText(Path("state.txt") + kConvertedSuffix), "earlier");
  // No ".converting" file is left behind after a conversion.
  EXPECT_FALSE(std::filesystem::exists(Path("state.txt.converting")));

  auto shop = OpenOk(Path("state.txt"));
  ASSERT_TRUE(shop);
  // The file at this path is now a database, so reopening converts nothing, and the order added
  // before keeps its place.
  EXPECT_EQ(shop->converted_to(), "") << "a database is not converted again";
  State now;
  std::string error;
  ASSERT_TRUE(shop->ReadAll(now, error)) << error;
  EXPECT_EQ(now.merchants.at("9").orders.size(), 1u);
}

TEST_F(ShopDbTest, RefusesWhatItCannotUse) {
  std::filesystem::create_directories(folder_ / "folder");
  // An order index of -1 makes this text state unreadable at its first line.
  std::ofstream(Path("bad.txt")) << "m/1234/order/-1/kind=purchase\n";
  // The 16-byte SQLite header followed by junk.
  std::ofstream(Path("damaged.db"), std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(100, 'z');
  {
    // A database, but not one of ours.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path("other.db").c_str(), &other), SQLITE_OK);
    sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  } cases[] = {
      {"Folder", Path("folder"), "is a folder, not a state file"},
      {"Device", "/dev/null", "is not a regular file"},
      {"MissingFolder", Path("missing/state.db"), "cannot write in the folder of"},
      {"BadText", Path("bad.txt"), "state line 1 is not understood"},
      {"Damaged", Path("damaged.db"), "damaged or not a sandbox state"},
      {"SomethingElse", Path("other.db"), "a database of something else"},
  };
  // Each path is refused, and the error must contain that case's wording.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ShopDb::Open(c.path, error)) << c.name;
    EXPECT_THAT(error, HasSubstr(c.says)) << c.name;
  }
  // A failed conversion leaves the text untouched and makes no converted copy.
  EXPECT_EQ(ReadText(Path("bad.txt")), "m/1234/order/-1/kind=purchase\n") << "a text that fails stays as it is";
  EXPECT_FALSE(std::filesystem::exists(Path("bad.txt") + kConvertedSuffix));
}

TEST_F(ShopDbTest, ReadsEveryKindOfStateWithoutHoldingIt) {
  std::string error;
  State state;
  // A missing file reads as an empty state, and the read does not create it.
  ASSERT_TRUE(ReadStateFile(Path("missing.db"), state, error)) << error;
  EXPECT_TRUE(state.merchants.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("missing.db"))) << "a reader makes nothing";

  std::ofstream(Path("state.txt"), std::ios::binary) << SerializeState(AwkwardState());
  ASSERT_TRUE(ReadStateFile(Path("state.txt"), state, error)) << error;
  EXPECT_EQ(SerializeState(state), SerializeState(AwkwardState()));
  // Reading a text state converts nothing and leaves no copy.
  EXPECT_FALSE(std::filesystem::exists(Path("state.txt") + kConvertedSuffix)) << "a reader converts nothing";
}

TEST(ShopDbInMemoryTest, HoldsWhatIsWrittenWhileItLives) {
  std::string error;
  auto shop = ShopDb::OpenInMemory(error);
  ASSERT_TRUE(shop) << error;
  // An order written with no settings saved before it still makes its merchant known to
  // LoadSettings.
  ASSERT_TRUE(shop->AddOrder("1", {"checkout", "absent", {{"a", "b"}}}, error)) << error;
  std::size_t count = 0;
  ASSERT_TRUE(shop->CountOrders("1", count, error)) << error;
  EXPECT_EQ(count, 1u);
  State settings;
  ASSERT_TRUE(shop->LoadSettings(settings, error)) << error;
  EXPECT_EQ(settings.merchants.count("1"), 1u) << "a merchant with orders is known";
}

}  // namespace
}  // namespace quillcart::sandbox
