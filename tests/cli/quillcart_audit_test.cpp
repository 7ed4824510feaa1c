// What `audit` finds beside a button, and the tamper self-test of
// `audit --attack` against a service that takes everything and against the
// real sandbox.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "services/endpoints.h"
#include "services/store.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/raw_http_server.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;

constexpr int kFailed = 1;

class CliAuditTest : public CliTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
  }
  std::string Path(const std::string& name) const { return store_.folder() + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // A purchase button written by the tool with the store as it stands.
  std::string Button(const std::vector<std::string>& flags) {
    std::vector<std::string> args = {"button", "purchase"};
    args.insert(args.end(), flags.begin(), flags.end());
    CliRun run = Quillcart(args);
    EXPECT_EQ(run.code, 0) << run.err;
    return run.out;
  }
  // The mode, with the private key stored the first time.
  void UseSecurityMode(const std::string& mode) {
    const bool first = ReadAccountValue(kEncryptionKeyValueName).empty();
    std::vector<std::string> args = {"security", "set", "--mode", mode};
    if (first) args.push_back("--new-key");
    CliRun run = Quillcart(args, first ? "Pa55word\nPa55word\n" : "");
    ASSERT_EQ(run.code, 0) << run.err;
  }
  // The shop page: each button after the text the shopper reads.
  void WriteShop(const std::string& name) {
    Write(name, "<html><body>\r\n<p>Morning Fog, a tin for $8.50</p>\r\n" +
                    Button({"--sku", "MF-100", "--description", "Morning Fog", "--price", "8.75"}) +
                    "<p>Earl Grey, $9.75 a tin, sold by two</p>\r\n" +
                    Button({"--sku", "EG-200", "--description", "Earl Grey", "--price", "9.75", "--quantity-lock", "2",
                            "--option", "Size:Small", "--option", "Size:Large:2"}) +
                    "</body></html>\r\n");
  }
};

TEST_F(CliAuditTest, AuditNamesAPriceThePageTextContradictsAndUnprotectedButtons) {
  WriteShop("plain.html");
  CliRun plain = Quillcart({"audit", Path("plain.html")});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_NE(plain.out.find("MF-100 (Morning Fog)\tplain\tthe page says $8.50 beside it, but it charges $8.75"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("EG-200 (Earl Grey)\tplain\tok"), std::string::npos) << "a lock of 2 at $9.75";
  EXPECT_NE(plain.out.find("1 pages, 2 store buttons, 1 with findings"), std::string::npos) << plain.out;

  // Once the store protects new buttons, the plain ones are named; newly
  // written ones are protected and pass.
  UseSecurityMode("encryption");
  WriteShop("protected.html");
  CliRun both = Quillcart({"audit", Path("plain.html"), Path("protected.html")});
  ASSERT_EQ(both.code, 0) << both.err;
  EXPECT_NE(both.out.find("plain.html:3\tpurchase\tMF-100 (Morning Fog)\tplain\tunprotected, while the store's "
                          "security mode protects new buttons; the page says $8.50"),
            std::string::npos)
      << both.out;
  EXPECT_NE(both.out.find("protected.html:3\tpurchase\tMF-100 (Morning Fog)\tmatch\tthe page says $8.50"),
            std::string::npos)
      << both.out;
  EXPECT_NE(both.out.find("2 pages, 4 store buttons, 3 with findings"), std::string::npos) << both.out;

  CliRun json = Quillcart({"audit", Path("protected.html"), "--json"});
  EXPECT_NE(json.out.find("\"findings\":[\"the page says $8.50 beside it, but it charges $8.75\"]"), std::string::npos)
      << json.out;
  CliRun missing = Quillcart({"audit", Path("nowhere.html")});
  EXPECT_EQ(missing.code, kFailed);
  EXPECT_NE(missing.err.find("neither a page nor a folder"), std::string::npos) << missing.err;
}

// Every move the self-test makes reaches the service: one that takes
// everything at a cent is caught on each of them.
TEST_F(CliAuditTest, AttackReportsEveryMoveAServiceTakesAtAWrongAmount) {
  WriteShop("shop.html");
  testing::RawHttpServer takes_all(
      testing::RawHttpServer::Response("200 OK", "<table><tr><td><b>Sub Total:</b></td><td><b>$0.01</b></td></tr>"));
  CliRun run = Quillcart({"audit", "--attack", Path("shop.html"), "--sandbox-port", std::to_string(takes_all.port())});
  EXPECT_EQ(run.code, kFailed) << run.err;
  const char* const moves[] = {"plain price", "plain option with a negative adjustment", "dropped field",
                               "duplicated protected field", "swapped enciphered fields", "huge quantity"};
  for (const char* sku : {"MF-100 (Morning Fog)", "EG-200 (Earl Grey)"}) {
    for (const char* move : moves) {
      const std::string line = std::string(sku) + "\t" + move + "\taccepted at $0.01, not $";
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
  }
  EXPECT_NE(run.out.find("EG-200 (Earl Grey)\tquantity below the lock\taccepted at $0.01, not $19.50: WRONG AMOUNT"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("MF-100 (Morning Fog)\tquantity below the lock\tnot tried"), std::string::npos);
  EXPECT_NE(run.out.find("2 purchase buttons, 13 moves, 13 accepted at a wrong amount"), std::string::npos) << run.out;
  // Each post was a purchase post of the page's own button.
  std::size_t purchases = 0;
  for (const std::string& request : takes_all.requests())
    purchases += request.find("additem=") != std::string::npos ? 1 : 0;
  EXPECT_EQ(purchases, 15u) << "two buttons as written and their thirteen moves";
}

// The sandbox started by the self-test, with the store's key and mode,
// refuses every move against protected buttons.
TEST_F(CliAuditTest, TheSandboxRefusesEveryMoveAgainstProtectedButtons) {
  for (const char* mode : {"encryption", "forced-encryption"}) {
    SCOPED_TRACE(mode);
    UseSecurityMode(mode);
    WriteShop("shop.html");
    CliRun run = Quillcart({"audit", "--attack", Path("shop.html")});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("WRONG AMOUNT"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MF-100 (Morning Fog)\tas written\taccepted at $8.75"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("EG-200 (Earl Grey)\tas written\taccepted at $19.50"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 purchase buttons, 13 moves, 0 accepted at a wrong amount"), std::string::npos)
        << run.out;
  }
}

}  // namespace
}  // namespace quillcart
