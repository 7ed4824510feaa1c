#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "quillcart_test_paths.h"
#include "tests/support/fake_component_host.h"

namespace quillcart {
namespace {

using ExpandCallback = int32_t (*)(void*, void*, void*, void*, void* const*);
using EditCallback = int32_t (*)(void*, void* const*);

class ZovfpExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display: a message must not wait for a click.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    // Kept loaded: unloading takes Qt's dependencies along, and libgomp's
    // start-up allocation then shows as a leak of a module gone.
    library_ = dlopen((std::string(QUILLCART_BINARY_DIR) + "/bin/libzovfp.so").c_str(),
                      RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (library_) dlclose(library_);
  }

  void* library_ = nullptr;
};

TEST_F(ZovfpExportsTest, EveryCallbackIsExportedUnderBothNames) {
  for (const char* prefix : {"zovpur", "zovgetorder", "zovshop", "zovshiptext", "zovshipdata"}) {
    for (const char* kind : {"_Expand", "_Edit"}) {
      std::string name = std::string(prefix) + kind;
      void* plain = dlsym(library_, name.c_str());
      EXPECT_NE(plain, nullptr) << name;
      EXPECT_EQ(dlsym(library_, ("_" + name).c_str()), plain) << name;
    }
  }
}

TEST_F(ZovfpExportsTest, PlaceholdersWorkThroughTheExportsWithoutADisplay) {
  testing::FakeComponentHost host;
  host.attributes = {{"S-HTML", "<b>ship</b>"}};
  auto expand = reinterpret_cast<ExpandCallback>(dlsym(library_, "_zovshipdata_Expand"));
  ASSERT_NE(expand, nullptr);
  EXPECT_EQ(expand(host.handle(), host.handle(), nullptr, nullptr, host.table()), host.write_result);
  EXPECT_EQ(host.output, "<b>ship</b>");
  // With no display the warning goes to standard error; the edit still counts.
  auto edit = reinterpret_cast<EditCallback>(dlsym(library_, "zovshiptext_Edit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit(host.handle(), host.table()), 1);
  EXPECT_EQ(host.attributes["ClientSide"], "");
  // The library lies beside libzovcust.so, whose folder gives the picture.
  EXPECT_EQ(host.attributes["PREVIEW"],
            "<img border=0 src=\"" + std::string(QUILLCART_BINARY_DIR) + "/bin/zovshiptext.gif\">");
}

}  // namespace
}  // namespace quillcart
