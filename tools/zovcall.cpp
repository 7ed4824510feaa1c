// Calls one export of zovcust by name, as a host program would, and prints
// what it returned. Buffers are the sizes the real callers give. Arguments,
// standard input and output are UTF-8 on the terminal side and Windows-1252
// at the library, as the page editors hand it (--bytes passes them as they
// are).
//
//   zovcall --help
//   zovcall ShowAbout
//   zovcall ShowPurchase [HTML [PAGE]]
//   zovcall ConvertHTML fp < page.html

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/store.h"
#include "services/text_codec.h"
#include "zovcust.h"

namespace {

struct ExportInfo {
  const char* name;
  const char* arguments;
  bool needs_account;  // ends quietly without a merchant account
  bool begins_command;  // runs the command start (and its tutorial offer)
  bool shows_dialog;
  const char* what;
};

constexpr ExportInfo kExports[] = {
    {"ShowAccount", "", true, true, false, "opens the order list page in the browser"},
    {"ShowOrders", "", true, true, false, "prints the address of the order list page"},
    {"ShowAdmin", "", true, true, false, "opens the merchant administration page"},
    {"ShowSupport", "", false, false, false, "opens the support page"},
    {"ShowGuide", "", false, false, false, "opens the guide"},
    {"ShowWeb", "", false, false, false, "opens the home page"},
    {"ShowAbout", "", false, false, true, "the About dialog"},
    {"ShowPurchase", "[HTML [PAGE]]", true, true, true, "the purchase button dialog; prints the new HTML"},
    {"ShowGetOrder", "[HTML [PAGE]]", true, true, true, "the get-orders button dialog"},
    {"ShowViewShop", "[HTML [PAGE]]", true, true, true, "the view-cart button dialog"},
    {"ShowShipping", "", true, true, true, "the shipping settings dialog; prints 1 or 0"},
    {"ShowColors", "", true, true, true, "the shopping cart colours dialog; prints its result"},
    {"ShowSecurity", "", true, true, true, "the security settings; prints its result"},
    {"FindHTMLValue", "HTML NAME", false, false, false, "prints the value of field NAME"},
    {"FindHTMLButton", "HTML", false, false, false, "prints the button's caption or picture"},
    {"GetCheckoutForm", "", true, true, true, "downloads the checkout page and prints it"},
    {"SetCheckoutForm", "< PAGE", true, true, true, "uploads the checkout page read from standard input"},
    {"CreateCheckoutForm", "[fp|dw]", true, true, true, "the checkout page generator; prints the page"},
    {"ConvertHTML", "[fp|dw] < PAGE", true, true, true, "converts the page read from standard input"},
    {"GetDllPath", "", false, false, false, "prints the library's folder"},
};

bool g_bytes = false;  // --bytes: no conversion at the terminal side

std::string In(const std::string& text) { return g_bytes ? text : quillcart::Utf8ToCp1252(text); }
std::string Out(const char* text) { return g_bytes ? text : quillcart::Cp1252ToUtf8(text); }

// A caller's buffer of `size` bytes holding `text`. A text that does not fit
// with its terminator is refused: a host that cut it would hand the library
// a different page than the one given.
std::vector<char> Buffer(std::size_t size, const std::string& text, const char* what = "the argument") {
  if (text.size() >= size) {
    std::fprintf(stderr,
                 "zovcall: %s is %zu bytes long; its buffer holds at most %zu and its end, "
                 "so nothing was called\n",
                 what, text.size(), size - 1);
    std::exit(1);
  }
  std::vector<char> buffer(size, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  return buffer;
}

std::string StandardInput() {
  return In(std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()));
}

void PrintHelp() {
  std::printf(
      "usage: zovcall [--bytes] EXPORT [ARG...]\n"
      "Calls one export of the Quillcart library as a page editor does and prints its result.\n"
      "Texts are UTF-8 here and Windows-1252 at the library; --bytes passes them unchanged.\n\n"
      "exports:\n");
  for (const ExportInfo& e : kExports) {
    std::string call = std::string(e.name) + (*e.arguments ? " " : "") + e.arguments;
    std::printf("  %-34s %s\n", call.c_str(), e.what);
  }
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Why an export returned false, as far as can be told from outside.
std::string WhyFalse(const ExportInfo& e) {
  const bool offer_pending =
      e.begins_command && quillcart::ReadProductValue(quillcart::kTutorialValueName) != "done";
  if ((e.shows_dialog || offer_pending) && !HasDisplay())
    return "there is no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)";
  if (e.needs_account && quillcart::CurrentAccountNumber().empty())
    return "no merchant account is set (quillcart account set NUMBER NAME)";
  if (e.shows_dialog) return "the dialog was cancelled, or it could not be shown (see any message above)";
  return "the command did not run (see any message above)";
}

// Prints the result line and, after a false one, the reason.
int Report(const ExportInfo& e, bool ok, const std::string& rest = "", bool with_rest = false) {
  std::printf("%s\n", ok ? "true" : "false");
  if (with_rest) std::printf("%s\n", rest.c_str());
  if (!ok) std::fprintf(stderr, "zovcall: %s returned false: %s\n", e.name, WhyFalse(e).c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Keep the library linked even when the call below is only looked up: a
  // volatile reference survives the optimiser, so the linker keeps the
  // library as needed.
  void (*volatile anchor)(char*) = &GetDllPath;
  (void)anchor;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--bytes") {
    g_bytes = true;
    args.erase(args.begin());
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintHelp();
    return 0;
  }
  if (args.empty()) {
    std::fprintf(stderr, "usage: zovcall [--bytes] EXPORT [ARG...]   (zovcall --help lists the exports)\n");
    return 2;
  }
  const std::string name = args[0];
  const ExportInfo* info = nullptr;
  for (const ExportInfo& e : kExports) {
    if (name == e.name) info = &e;
  }
  void* symbol = dlsym(RTLD_DEFAULT, name.c_str());
  if (!symbol || !info) {
    std::fprintf(stderr, "zovcall: the library exports no %s (zovcall --help lists the exports)\n", name.c_str());
    return 2;
  }
  auto arg = [&](std::size_t i, const std::string& fallback = "") {
    return i < args.size() ? In(args[i]) : fallback;
  };
  using NoArgBool = bool (*)();
  using NoArgInt = int32_t (*)();
  using OneBufBool = bool (*)(char*);
  using TwoBufBool = bool (*)(char*, char*);

  if (name == "ShowAccount" || name == "ShowAdmin" || name == "ShowSupport" || name == "ShowGuide" ||
      name == "ShowWeb" || name == "ShowAbout") {
    return Report(*info, reinterpret_cast<NoArgBool>(symbol)());
  }
  if (name == "ShowShipping" || name == "ShowColors" || name == "ShowSecurity") {
    int32_t result = reinterpret_cast<NoArgInt>(symbol)();
    std::printf("%d\n", result);
    if (result == 0) std::fprintf(stderr, "zovcall: %s returned 0: %s\n", info->name, WhyFalse(*info).c_str());
    return 0;
  }
  if (name == "ShowOrders" || name == "GetDllPath") {
    auto buffer = Buffer(512, "");
    bool ok = true;
    if (name == "GetDllPath") reinterpret_cast<void (*)(char*)>(symbol)(buffer.data());
    else ok = reinterpret_cast<OneBufBool>(symbol)(buffer.data());
    return Report(*info, ok, Out(buffer.data()), true);
  }
  if (name == "ShowPurchase" || name == "ShowGetOrder" || name == "ShowViewShop") {
    auto html = Buffer(4096, arg(1));
    auto page = Buffer(512, arg(2, "c:\\"));
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), page.data());
    return Report(*info, ok, Out(html.data()), true);
  }
  if (name == "GetCheckoutForm" || name == "SetCheckoutForm") {
    auto html = Buffer(500000, name == "SetCheckoutForm" ? StandardInput() : "", "the page on standard input");
    bool ok = reinterpret_cast<OneBufBool>(symbol)(html.data());
    return Report(*info, ok, Out(html.data()), true);
  }
  if (name == "CreateCheckoutForm") {
    auto html = Buffer(100000, "");
    auto editor = Buffer(16, arg(1, "fp"));
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), editor.data());
    return Report(*info, ok, Out(html.data()), true);
  }
  if (name == "ConvertHTML") {
    auto html = Buffer(500000, StandardInput(), "the page on standard input");
    auto editor = Buffer(16, arg(1, "fp"));
    reinterpret_cast<void (*)(char*, char*)>(symbol)(html.data(), editor.data());
    std::printf("%s", Out(html.data()).c_str());
    return 0;
  }
  if (name == "FindHTMLValue") {
    auto html = Buffer(4096, arg(1));
    auto field = Buffer(256, arg(2));
    auto value = Buffer(4096, "");
    bool ok = reinterpret_cast<bool (*)(char*, char*, char*)>(symbol)(html.data(), field.data(), value.data());
    return Report(*info, ok, Out(value.data()), true);
  }
  if (name == "FindHTMLButton") {
    auto html = Buffer(4096, arg(1));
    auto result = Buffer(4096, "");
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), result.data());
    return Report(*info, ok, Out(result.data()), true);
  }
  std::fprintf(stderr, "zovcall: no calling pattern for %s\n", name.c_str());
  return 2;
}
