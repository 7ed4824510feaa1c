// Calls one export of zovcust by name, as a host program would, and prints
// what it returned. Buffers are the sizes the real callers give.
//
//   zovcall ShowAbout
//   zovcall ShowOrders
//   zovcall ShowPurchase [HTML [PAGE]]
//   zovcall ConvertHTML fp < page.html

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "storefront/zovcust.h"

namespace {


std::vector<char> Buffer(std::size_t size, const std::string& text) {
  std::vector<char> buffer(size, '\0');
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), size - 1));
  return buffer;
}

std::string Arg(int argc, char** argv, int i, const std::string& fallback = "") {
  return i < argc ? argv[i] : fallback;
}

std::string StandardInput() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  // Keep the library linked even when the call below is only looked up: a
  // volatile reference survives the optimiser, so the linker keeps the
  // library as needed.
  void (*volatile anchor)(char*) = &GetDllPath;
  (void)anchor;
  if (argc < 2) {
    std::fprintf(stderr, "usage: zovcall EXPORT [ARG...]\n");
    return 2;
  }
  std::string name = argv[1];
  void* symbol = dlsym(RTLD_DEFAULT, name.c_str());
  if (!symbol) {
    std::fprintf(stderr, "zovcall: the library exports no %s\n", name.c_str());
    return 2;
  }
  using NoArgBool = bool (*)();
  using NoArgInt = int32_t (*)();
  using OneBufBool = bool (*)(char*);
  using TwoBufBool = bool (*)(char*, char*);

  if (name == "ShowAccount" || name == "ShowAdmin" || name == "ShowSupport" || name == "ShowGuide" ||
      name == "ShowWeb" || name == "ShowAbout") {
    bool ok = reinterpret_cast<NoArgBool>(symbol)();
    std::printf("%s\n", ok ? "true" : "false");
    return ok ? 0 : 1;
  }
  if (name == "ShowShipping" || name == "ShowColors" || name == "ShowSecurity") {
    int32_t result = reinterpret_cast<NoArgInt>(symbol)();
    std::printf("%d\n", result);
    return 0;
  }
  if (name == "ShowOrders" || name == "GetDllPath") {
    auto buffer = Buffer(512, "");
    bool ok = true;
    if (name == "GetDllPath") reinterpret_cast<void (*)(char*)>(symbol)(buffer.data());
    else ok = reinterpret_cast<OneBufBool>(symbol)(buffer.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", buffer.data());
    return ok ? 0 : 1;
  }
  if (name == "ShowPurchase" || name == "ShowGetOrder" || name == "ShowViewShop") {
    auto html = Buffer(4096, Arg(argc, argv, 2));
    auto page = Buffer(512, Arg(argc, argv, 3, "c:\\"));
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), page.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", html.data());
    return ok ? 0 : 1;
  }
  if (name == "GetCheckoutForm" || name == "SetCheckoutForm") {
    auto html = Buffer(500000, name == "SetCheckoutForm" ? StandardInput() : "");
    bool ok = reinterpret_cast<OneBufBool>(symbol)(html.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", html.data());
    return ok ? 0 : 1;
  }
  if (name == "CreateCheckoutForm") {
    auto html = Buffer(100000, "");
    auto editor = Buffer(16, Arg(argc, argv, 2, "fp"));
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), editor.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", html.data());
    return ok ? 0 : 1;
  }
  if (name == "ConvertHTML") {
    auto html = Buffer(500000, StandardInput());
    auto editor = Buffer(16, Arg(argc, argv, 2, "fp"));
    reinterpret_cast<void (*)(char*, char*)>(symbol)(html.data(), editor.data());
    std::printf("%s", html.data());
    return 0;
  }
  if (name == "FindHTMLValue") {
    auto html = Buffer(4096, Arg(argc, argv, 2));
    auto field = Buffer(256, Arg(argc, argv, 3));
    auto value = Buffer(4096, "");
    bool ok = reinterpret_cast<bool (*)(char*, char*, char*)>(symbol)(html.data(), field.data(), value.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", value.data());
    return ok ? 0 : 1;
  }
  if (name == "FindHTMLButton") {
    auto html = Buffer(4096, Arg(argc, argv, 2));
    auto result = Buffer(4096, "");
    bool ok = reinterpret_cast<TwoBufBool>(symbol)(html.data(), result.data());
    std::printf("%s\n%s\n", ok ? "true" : "false", result.data());
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "zovcall: no calling pattern for %s\n", name.c_str());
  return 2;
}
