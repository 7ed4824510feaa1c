/*
 * Tests the frame's exports in the test process (the order-list address, pages opened in a
 * browser, the About dialog) and then the built library and the zovcall tool run as a child
 * process. In-process tests use the StoreTest store with the tutorial marked done and a
 * ScriptedPrompter that records each browser launch and message. The child-process tests spawn
 * zovcall with the display variables removed, send its output and errors to files in the store
 * folder, and compare them and its exit status. Some copy the library into another folder and put
 * it first on LD_LIBRARY_PATH so GetDllPath reports that folder.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "quillcart_test_paths.h"
#include "quillcart_version.h"
#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/library_state.h"
#include "services/store.h"
#include "services/version_info.h"
#include "zovcust.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

// The child's environment is built from this process's own.
extern char** environ;

namespace quillcart {
namespace {

using testing::Click;
using testing::ModalDriver;

// Ends in "/", as GetDllPath's result does.
const std::string kLibraryFolder = std::string(QUILLCART_BINARY_DIR) + "/bin/";
const std::string kLibraryPath = kLibraryFolder + "libzovcust.so";

class FrameExportsTest : public testing::StoreTest {
 protected:
  void SetUp() override { MarkTutorialDone(); }

  testing::ScriptedPrompter prompts_;
};

// A caller's 512-byte buffer holding a text the export must not touch when
// it fails.
std::vector<char> FilledBuffer(const char* text) {
  std::vector<char> buffer(512, 'x');
  // The text and its NUL overwrite the start; every byte after them stays 'x'.
  std::strcpy(buffer.data(), text);
  return buffer;
}

TEST_F(FrameExportsTest, ShowOrdersWritesTheOrderListAddress) {
  UseAccount("1234");
  auto url = FilledBuffer("untouched");
  ASSERT_TRUE(ShowOrders(url.data()));
  EXPECT_STREQ(url.data(), (DefaultRetrieveEndpoint() + "?m=MTIzNA--&p=&f=getorders&").c_str());
}

TEST_F(FrameExportsTest, ShowOrdersFollowsTheStoredEndpoint) {
  UseAccount("1234");
  WriteProductValue("nCGIRetrieve", "http://127.0.0.1:8080/g/getorders.dll");
  auto url = FilledBuffer("");
  ASSERT_TRUE(ShowOrders(url.data()));
  // The stored endpoint replaces the default, and the same query is appended to it.
  EXPECT_STREQ(url.data(), "http://127.0.0.1:8080/g/getorders.dll?m=MTIzNA--&p=&f=getorders&");
}

TEST_F(FrameExportsTest, ShowOrdersWithoutAccountLeavesTheBuffer) {
  auto url = FilledBuffer("untouched");
  EXPECT_FALSE(ShowOrders(url.data()));
  EXPECT_STREQ(url.data(), "untouched");
}

TEST_F(FrameExportsTest, ShowOrdersRefusesAnAddressLongerThanTheBuffer) {
  UseAccount("1234");
  // The address is over 520 characters, longer than the 512-byte buffer.
  WriteProductValue("nCGIRetrieve", "https://" + std::string(520, 'h') + "/g/getorders.dll");
  auto url = FilledBuffer("untouched");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ShowOrders(url.data()));
  ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(url.data(), "untouched");
  // The buffer's last byte still holds its 'x'.
  EXPECT_EQ(url[511], 'x');
}

TEST_F(FrameExportsTest, ShowOrdersDroppedWhenTheTutorialIsChosen) {
  UseAccount("1234");
  // An empty tutorial value makes the offer pending again after SetUp marked it done.
  WriteProductValue(kTutorialValueName, "");
  prompts_.ExpectBrowser("/pages/tutorial.html");
  auto url = FilledBuffer("untouched");
  // Button1 takes the tutorial: its page opens and the orders address is not written.
  ModalDriver answer([](QWidget* dialog) { Click(dialog, "Button1"); });
  EXPECT_FALSE(ShowOrders(url.data()));
  EXPECT_TRUE(answer.ran());
  EXPECT_STREQ(url.data(), "untouched");
}

// Exports that only open a page: what each opens, and whether it needs the
// merchant account.
struct BrowserCase {
  const char* name;
  bool (*run)();
  bool needs_account;
  std::string url;
};

class BrowserExportTest : public FrameExportsTest, public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(BrowserExportTest, OpensItsPageThroughThePromptLayer) {
  const BrowserCase& c = GetParam();
  UseAccount("1234");
  // Each export is expected to open exactly one page.
  prompts_.ExpectBrowser(c.url);
  EXPECT_TRUE(c.run());
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text, c.url);
  // The maker's pages ship beside the library: the address leads to a page.
  if (c.url.rfind("file://", 0) == 0) {
    std::ifstream page(c.url.substr(7));
    std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<title>Quillcart"), std::string::npos) << c.url;
  }
}

TEST_P(BrowserExportTest, WithoutAccount) {
  const BrowserCase& c = GetParam();
  if (c.needs_account) {
    // Without an account these return false before any prompt.
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(prompts_.shown().empty());
  } else {
    // No account and the offer still pending: these run without either.
    WriteProductValue(kTutorialValueName, "");
    prompts_.ExpectBrowser(c.url);
    EXPECT_TRUE(c.run());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserExportTest,
    ::testing::Values(
        BrowserCase{"ShowAccount", &ShowAccount, true, DefaultRetrieveEndpoint() + "?m=MTIzNA--&p=&f=getorders&"},
        BrowserCase{"ShowAdmin", &ShowAdmin, true, DefaultAdminEndpoint() + "?m=MTIzNA--&p=&f=&"},
        BrowserCase{"ShowSupport", &ShowSupport, false, MakerPage("/web/support")},
        BrowserCase{"ShowGuide", &ShowGuide, false, MakerPage("/web/tour")},
        BrowserCase{"ShowWeb", &ShowWeb, false, MakerPage("/")}),
    [](const ::testing::TestParamInfo<BrowserCase>& info) { return std::string(info.param.name); });

TEST_F(FrameExportsTest, AboutDialogShowsTheVersionRecord) {
  WriteProductValue(kTutorialValueName, "");  // the About dialog makes no offer
  // Read inside the dialog's modal loop, where the message owner must be the dialog itself.
  WindowHandle owner_while_open = nullptr;
  QString memo_text;
  ModalDriver read_and_close([&](QWidget* dialog) {
    owner_while_open = MessageOwnerWindow();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("AboutForm"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Quillcart"));
    EXPECT_EQ(dialog->size(), QSize(299, 158));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* title = testing::Child<QLabel>(dialog, "Label1");
    auto* memo = testing::Child<QPlainTextEdit>(dialog, "Memo1");
    auto* ok = testing::Child<QPushButton>(dialog, "Button1");
    ASSERT_TRUE(title && memo && ok);
    EXPECT_EQ(title->text(), QStringLiteral("Quillcart V 5.0"));
    EXPECT_EQ(title->font().pixelSize(), 19);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->geometry(), QRect(16, 46, 273, 57));
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    memo_text = memo->toPlainText();
    EXPECT_EQ(owner_while_open, static_cast<WindowHandle>(dialog));
    ok->click();
  });
  EXPECT_TRUE(ShowAbout());
  EXPECT_TRUE(read_and_close.ran());
  // The memo is three lines from the build's macros, with two spaces after "Release Date:".
  EXPECT_EQ(memo_text.toStdString(), "Version: " QUILLCART_FILE_VERSION "\nRelease Date:  " QUILLCART_RELEASE_DATE
                                     "\nCopyright: " QUILLCART_COPYRIGHT "\n");
  EXPECT_NE(owner_while_open, nullptr);
  // After the dialog closes the message owner is cleared again.
  EXPECT_EQ(MessageOwnerWindow(), nullptr);
  EXPECT_TRUE(prompts_.shown().empty());
}

// The built library, as its hosts load it.

TEST(LibraryFile, CarriesTheVersionRecord) {
  // Reads the version record from the built library file itself.
  VersionInfo info = ReadVersionInfo(kLibraryPath);
  EXPECT_EQ(info.file_version, QUILLCART_FILE_VERSION);
  EXPECT_EQ(info.comments, QUILLCART_RELEASE_DATE);
  EXPECT_EQ(info.legal_copyright, QUILLCART_COPYRIGHT);
}

// Runs build/bin/zovcall with `args`, the test's store, and no display.
struct CallResult {
  bool exited = false;
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes exactly as written, for exact comparison.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `display`, when not null, becomes DISPLAY; `extra_env` entries are added.
// `input`, when given, is the file read as standard input.
CallResult CallWithoutDisplay(const std::string& folder, const std::vector<std::string>& args,
                              const char* display = nullptr, const std::vector<std::string>& extra_env = {},
                              const std::string& input = "/dev/null") {
  std::vector<std::string> env_texts;
  // Display variables are dropped, so the child has a display only when `display` is given.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    env_texts.push_back(entry);
  }
  if (display) env_texts.push_back(std::string("DISPLAY=") + display);
  env_texts.insert(env_texts.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  // The pointers refer into env_texts, which outlives the spawn below.
  for (std::string& entry : env_texts) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program = std::string(QUILLCART_BINARY_DIR) + "/bin/zovcall";
  std::vector<std::string> arg_texts = {program};
  arg_texts.insert(arg_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_texts) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string out_path = folder + "/out.txt";
  std::string err_path = folder + "/err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  // Output files are truncated on each call, so one call's output never carries into the next.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CallResult result;
  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // If the spawn fails the default result is returned, with exited still false.
  if (spawned != 0) return result;
  int status = 0;
  waitpid(child, &status, 0);
  result.exited = WIFEXITED(status);
  // The exit status is read only when the child exited normally.
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.out = ReadAll(out_path);
  result.err = ReadAll(err_path);
  return result;
}

struct NoDisplayCase {
  const char* name;
  const char* export_name;
  bool tutorial_done;
  bool expected_ok;
  std::string expected_out;
  std::string error_line;  // empty: nothing on standard error
  // Null leaves the child without DISPLAY.
  const char* display = nullptr;
};

// The line the library prints when an export needs a display it does not have.
std::string NoDisplayLine(const char* export_name) {
  return std::string("zovcust: ") + export_name +
         " needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen)\n";
}

// The line zovcall adds; exports that return a number pass "0" as the result.
std::string NoDisplayWhy(const char* export_name, const char* result = "false") {
  return std::string("zovcall: ") + export_name + " returned " + result +
         ": there is no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)\n";
}

// A copy of the library in `folder`, which zovcall then loads in place of
// the built one (its search path comes before the built-in one).
std::string LibraryCopyIn(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kLibraryPath, folder + "/libzovcust.so");
  // The returned entry is added to the child's environment by the caller.
  return "LD_LIBRARY_PATH=" + folder;
}

TEST(LibraryFile, GetDllPathNamesTheFolderTheLibraryWasLoadedFrom) {
  testing::TempStore store;
  std::string folder = store.folder() + "/Quillcart Files";
  CallResult call = CallWithoutDisplay(store.folder(), {"GetDllPath"}, nullptr, {LibraryCopyIn(folder)});
  ASSERT_TRUE(call.exited);
  // The result line, then the copy's folder with its trailing slash.
  EXPECT_EQ(call.out, "true\n" + folder + "/\n");
}

TEST(LibraryFile, GetDllPathGivesEmptyTextForAFolderLongerThanTheBuffer) {
  testing::TempStore store;
  std::string folder = store.folder();
  while (folder.size() < 600) folder += "/" + std::string(100, 'd');
  CallResult call = CallWithoutDisplay(store.folder(), {"GetDllPath"}, nullptr, {LibraryCopyIn(folder)});
  ASSERT_TRUE(call.exited);
  EXPECT_EQ(call.out, "true\n\n");
}

using ZovcallTest = testing::StoreTest;

class NoDisplayTest : public testing::StoreTest, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplayTest, ExportEndsNormally) {
  const NoDisplayCase& c = GetParam();
  UseAccount("1234");
  // Without this the tutorial offer is still pending, and asking it needs a dialog.
  if (c.tutorial_done) MarkTutorialDone();
  CallResult call = CallWithoutDisplay(store_.folder(), {c.export_name}, c.display);
  ASSERT_TRUE(call.exited) << "zovcall did not exit normally; stderr: " << call.err;
  // zovcall exits with 0 when the export succeeds and 1 when it does not.
  EXPECT_EQ(call.status, c.expected_ok ? 0 : 1);
  EXPECT_EQ(call.out, c.expected_out);
  EXPECT_EQ(call.err, c.error_line);
}

// Exports that need a dialog fail with both lines on standard error; ShowOrders with the tutorial
// done and GetDllPath need none and succeed. The colour and security exports print "0" and still
// exit with 0. The last case sets a DISPLAY that cannot be reached, which gives a different
// library message and zovcall's general reason.
INSTANTIATE_TEST_SUITE_P(
    Exports, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"AboutDialog", "ShowAbout", true, false, "false\n", NoDisplayLine("ShowAbout") + NoDisplayWhy("ShowAbout")},
        NoDisplayCase{"TutorialOfferPending", "ShowOrders", false, false, "false\n\n",
                      NoDisplayLine("ShowOrders") + NoDisplayWhy("ShowOrders")},
        NoDisplayCase{"NoDialogNeeded", "ShowOrders", true, true,
                      "true\n" + DefaultRetrieveEndpoint() + "?m=MTIzNA--&p=&f=getorders&\n", ""},
        NoDisplayCase{"PurchaseButton", "ShowPurchase", true, false, "false\n\n",
                      NoDisplayLine("ShowPurchase") + NoDisplayWhy("ShowPurchase")},
        NoDisplayCase{"GetOrdersButton", "ShowGetOrder", true, false, "false\n\n",
                      NoDisplayLine("ShowGetOrder") + NoDisplayWhy("ShowGetOrder")},
        NoDisplayCase{"ViewCartButton", "ShowViewShop", true, false, "false\n\n",
                      NoDisplayLine("ShowViewShop") + NoDisplayWhy("ShowViewShop")},
        NoDisplayCase{"ColoursDialog", "ShowColors", true, true, "0\n",
                      NoDisplayLine("ShowColors") + NoDisplayWhy("ShowColors", "0")},
        NoDisplayCase{"SecurityDialog", "ShowSecurity", true, true, "0\n",
                      NoDisplayLine("ShowSecurity") + NoDisplayWhy("ShowSecurity", "0")},
        NoDisplayCase{"FolderOfTheLibrary", "GetDllPath", false, true, "true\n" + kLibraryFolder + "\n", ""},
        NoDisplayCase{"LocalDisplayGone", "ShowAbout", true, false, "false\n",
                      "zovcust: ShowAbout needs a display: the display :987 cannot be reached or refuses the connection\n"
                      "zovcall: ShowAbout returned false: the dialog was cancelled, or it could not be shown "
                      "(see any message above)\n",
                      ":987"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

TEST_F(ZovcallTest, WithoutAnAccountSaysSo) {
  MarkTutorialDone();
  // No account is set in this test's store.
  CallResult call = CallWithoutDisplay(store_.folder(), {"ShowOrders"});
  ASSERT_TRUE(call.exited);
  EXPECT_EQ(call.status, 1);
  EXPECT_EQ(call.out, "false\n\n");
  // The message names the command that sets an account.
  EXPECT_EQ(call.err, "zovcall: ShowOrders returned false: no merchant account is set "
                      "(quillcart account set NUMBER NAME)\n");
}

TEST_F(ZovcallTest, HelpListsEveryExport) {
  CallResult call = CallWithoutDisplay(store_.folder(), {"--help"});
  ASSERT_TRUE(call.exited);
  EXPECT_EQ(call.status, 0);
  for (const char* name : {"ShowAccount", "ShowOrders", "ShowAdmin", "ShowSupport", "ShowGuide", "ShowWeb",
                           "ShowAbout", "ShowPurchase", "ShowGetOrder", "ShowViewShop", "ShowShipping",
                           "ShowColors", "ShowSecurity", "FindHTMLValue", "FindHTMLButton", "GetCheckoutForm",
                           "SetCheckoutForm", "CreateCheckoutForm", "ConvertHTML", "GetDllPath"}) {
    // Each export is listed on its own line, indented by two spaces.
    EXPECT_NE(call.out.find(std::string("\n  ") + name), std::string::npos) << name;
  }
}

// A page or button longer than the buffer a host gives is refused whole
// rather than cut to fit and handed on.
TEST_F(ZovcallTest, InputLongerThanItsBufferIsRefusedNotCut) {
  const std::string page_file = store_.folder() + "/long.html";
  {
    std::ofstream page(page_file, std::ios::binary);
    // 6 + 500000 + 7 = 500013 bytes, over the page buffer's limit.
    page << "<html>" << std::string(500000, 'p') << "</html>";
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* error;
  };
  // The page buffer holds 499999 bytes plus the NUL and the button buffer 4095 plus the NUL, so a
  // 4096-byte argument is one byte over.
  const Case cases[] = {
      {"PageOnStandardInput", {"ConvertHTML", "fp"}, page_file,
       "zovcall: the page on standard input is 500013 bytes long; its buffer holds at most 499999 and its end, "
       "so nothing was called\n"},
      {"ButtonArgument", {"FindHTMLButton", std::string(4096, 'b')}, "/dev/null",
       "zovcall: the argument is 4096 bytes long; its buffer holds at most 4095 and its end, "
       "so nothing was called\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallResult call = CallWithoutDisplay(store_.folder(), c.args, nullptr, {}, c.input);
    ASSERT_TRUE(call.exited);
    EXPECT_EQ(call.status, 1);
    // Nothing reaches standard output because the export is never called.
    EXPECT_EQ(call.out, "");
    EXPECT_EQ(call.err, c.error);
  }
}

// Arguments come from a UTF-8 terminal and reach the library as
// Windows-1252; what it hands back goes out as UTF-8 again.
TEST_F(ZovcallTest, ConvertsBetweenTheTerminalAndTheLibrary) {
  const std::string html = "<form><input type=\"hidden\" name=\"description\" value=\"Caf\xC3\xA9 \xE2\x82\xAC" "5 \xC5\x91\"></form>";
  CallResult call = CallWithoutDisplay(store_.folder(), {"FindHTMLValue", html, "description"});
  ASSERT_TRUE(call.exited);
  // The last character has no Windows-1252 form and comes back as '?', while the others survive
  // the round trip.
  EXPECT_EQ(call.out, "true\nCaf\xC3\xA9 \xE2\x82\xAC" "5 ?\n");
  // With --bytes the value comes back in its original bytes, last character included.
  call = CallWithoutDisplay(store_.folder(), {"--bytes", "FindHTMLValue", html, "description"});
  EXPECT_EQ(call.out, "true\nCaf\xC3\xA9 \xE2\x82\xAC" "5 \xC5\x91\n");
}

}  // namespace
}  // namespace quillcart
