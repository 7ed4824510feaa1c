// The quillcart tool run as a process, with its own store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "services/store.h"
#include "tests/cli/cli_fixture.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;
using testing::kRefused;
using testing::kStoreFailed;

// Setting an account stores the name in Windows-1252. "account show" prints number and name,
// tab-separated, in UTF-8. The cases include an empty name and a name starting with a dash, which
// must be taken as NAME rather than as a flag.
TEST_F(CliTest, AccountSetAndShowRoundTrip) {
  struct Case {
    const char* what;
    std::string number;
    std::string name_utf8;
    std::string name_stored;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", "1234", "Acme Widgets", "Acme Widgets"},
           {"accents and the euro", "5678", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC", "Caf\xE9 M\xFCller \x80"},
           {"empty name", "9012", "", ""},
           {"name like an option", "3456", "-5 Shop", "-5 Shop"},
       }) {
    SCOPED_TRACE(c.what);
    CliRun set = Quillcart({"account", "set", c.number, c.name_utf8});
    EXPECT_EQ(set.code, 0) << set.err;
    // A successful set writes nothing to standard error.
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(CurrentAccountNumber(), c.number);
    EXPECT_EQ(CurrentAccountName(), c.name_stored) << "Windows-1252 in the store";

    CliRun show = Quillcart({"account", "show"});
    EXPECT_EQ(show.code, 0) << show.err;
    EXPECT_EQ(show.out, c.number + "\t" + c.name_utf8 + "\n") << "UTF-8 on the terminal";
  }
}

TEST_F(CliTest, AccountShowWithoutAnAccountFails) {
  CliRun show = Quillcart({"account", "show"});
  // With no account, the store is at fault rather than the command line: the run gives
  // kStoreFailed and prints no output.
  EXPECT_EQ(show.code, kStoreFailed);
  EXPECT_EQ(show.out, "");
  EXPECT_NE(show.err.find("no merchant account is set"), std::string::npos) << show.err;
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int code;  // 0: any non-zero code
  const char* message;
};

// Lets gtest show a case by its name rather than its raw bytes in failure messages.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class CliRefusalTest : public CliTest, public ::testing::WithParamInterface<RefusedCase> {};

// Tools\Kept in the machine root is written before the run, outside the account. After every
// refusal, both it and the account must be unchanged, so a refused command writes nothing at all.
TEST_P(CliRefusalTest, RefusesWithAMessageAndChangesNothing) {
  UseAccount("1234", "Acme");
  ASSERT_EQ(WriteRegistryText(kMachineRoot, "Tools", "Kept", "old"), kStatusOk);
  const RefusedCase& c = GetParam();
  CliRun run = Quillcart(c.args);
  if (c.code == 0) {
    EXPECT_NE(run.code, 0);
  } else {
    EXPECT_EQ(run.code, c.code);
  }
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(CurrentAccountNumber(), "1234");
  EXPECT_EQ(CurrentAccountName(), "Acme");
  std::string kept;
  EXPECT_EQ(ReadRegistryText(kMachineRoot, "Tools", "Kept", kept), kStatusOk);
  EXPECT_EQ(kept, "old");
}

// Cases with code 0 are parsing errors whose exact exit code is not pinned. The last argument
// names each instance after its case, so case names use only letters and digits, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliRefusalTest,
    ::testing::Values(
        RefusedCase{"EmptyNumber", {"account", "set", "", "Acme"}, kRefused, "number is empty"},
        RefusedCase{"BackslashInNumber", {"account", "set", "12\\34", "Other"}, kRefused, "backslash"},
        RefusedCase{"TabInNumber", {"account", "set", "12\t34", "Other"}, kRefused, "control character"},
        RefusedCase{"NewlineInNumber", {"account", "set", "12\n", "Other"}, kRefused, "control character"},
        RefusedCase{"QuoteInNumber", {"account", "set", "12\"34", "Other"}, kRefused, "double quote"},
        RefusedCase{"LongNumber", {"account", "set", std::string(256, '7'), "Other"}, kRefused, "255"},
        RefusedCase{"QuoteInName", {"account", "set", "5678", "The \"Best\""}, kRefused, "double quote"},
        RefusedCase{"NameOutsideTheCodePage", {"account", "set", "5678", "\xE6\x97\xA5\xE6\x9C\xAC"}, kRefused,
                    "Windows-1252"},
        RefusedCase{"NumberNotUtf8", {"account", "set", "56\xFF", "Other"}, kRefused, "Windows-1252"},
        RefusedCase{"NameMissing", {"account", "set", "5678"}, 0, "NAME"},
        RefusedCase{"NoCommand", {}, 0, "subcommand"},
        RefusedCase{"EmptyKeyPathGet", {"store", "get", "", "Kept"}, kRefused, "key path is not valid"},
        RefusedCase{"LeadingBackslashGet", {"store", "get", "\\Tools", "Kept"}, kRefused, "key path is not valid"},
        RefusedCase{"DoubleBackslashSet", {"store", "set", "Tools\\\\Sub", "Kept", "new"}, kRefused,
                    "key path is not valid"},
        RefusedCase{"TrailingBackslashSet", {"store", "set", "Tools\\", "Kept", "new"}, kRefused,
                    "key path is not valid"},
        RefusedCase{"ValueOutsideTheCodePage", {"store", "set", "Tools", "Kept", "\xF0\x9F\x98\x80"}, kRefused,
                    "Windows-1252"},
        RefusedCase{"SetWithoutValue", {"store", "set", "Tools", "Kept"}, 0, "VALUE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, StoreGetAndSetKeepTheRootsApart) {
  // The key path is matched without regard to case, and --user picks the user root. The same path
  // and name under the two roots keep separate values, 120 and 7.
  EXPECT_EQ(Quillcart({"store", "set", "--user", "SOFTWARE\\Oxmoor, Inc.\\Quillcart", "posX", "120"}).code, 0);
  EXPECT_EQ(Quillcart({"store", "set", "Software\\Oxmoor, Inc.\\Quillcart", "posX", "7"}).code, 0);
  // The value is written as nCGIPATH and read below as nCGIPath, so value names also match without
  // regard to case.
  EXPECT_EQ(Quillcart({"store", "set", "Software\\Oxmoor, Inc.\\Quillcart", "nCGIPATH", "Z\xC3\xBCrich -1"}).code, 0);

  std::string text;
  ASSERT_EQ(ReadRegistryText(kUserRoot, kToolbarKeyPath, "posX", text), kStatusOk);
  EXPECT_EQ(text, "120");
  EXPECT_EQ(ReadProductValue("posX"), "7");
  EXPECT_EQ(ReadProductValue("nCGIPath"), "Z\xFCrich -1");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  // A missing value and a missing key both print an empty line with exit 0, not an error.
  for (const Case& c : std::vector<Case>{
           {"user root", {"store", "get", "--user", "software\\oxmoor, inc.\\quillcart", "POSX"}, "120\n"},
           {"machine root", {"store", "get", "SOFTWARE\\Oxmoor, Inc.\\Quillcart", "posx"}, "7\n"},
           {"other spelling of the name", {"store", "get", kProductKeyPath, "nCGIPath"}, "Z\xC3\xBCrich -1\n"},
           {"missing value", {"store", "get", kProductKeyPath, "Nothing"}, "\n"},
           {"missing key", {"store", "get", "--user", kProductKeyPath, "nCGIPath"}, "\n"},
       }) {
    SCOPED_TRACE(c.what);
    CliRun get = Quillcart(c.args);
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, c.out);
    EXPECT_EQ(get.err, "");
  }
}

TEST_F(CliTest, BrokenStoreFailsWithOneLine) {
  // The store path runs through a regular file, so it can never be opened. Every command touching
  // the store must then fail with kStoreFailed.
  std::string plain = store_.folder() + "/plain";
  std::ofstream(plain) << "x";
  std::string broken = plain + "/store.db";
  setenv("QUILLCART_STORE", broken.c_str(), 1);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"store", "get", kProductKeyPath, "CurrentSerial"},
        std::vector<std::string>{"store", "set", kProductKeyPath, "CurrentSerial", "1"},
        std::vector<std::string>{"account", "set", "1234", "Acme"},
        std::vector<std::string>{"account", "show"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    CliRun run = Quillcart(args);
    EXPECT_EQ(run.code, kStoreFailed);
    EXPECT_EQ(run.out, "");
    // The error text holds exactly two newlines and names the broken path.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find(broken), std::string::npos) << run.err;
    // A broken store must not be reported as a missing account.
    EXPECT_EQ(run.err.find("no merchant account"), std::string::npos) << "the store's fault, not the merchant's";
  }
}

}  // namespace
}  // namespace quillcart
