/*
 * Tests the parsing of component description files and the scan of a folder for them, then
 * ComponentHost, which loads a component's shared library and calls its callbacks to edit one
 * webbot span. The fixture opens the same fake library with dlopen, which within one process gives
 * the copy the host uses, so the call log the fake keeps can be reset before each test and read
 * afterwards. Each host edit starts from a span found by FindComponents and ends in a
 * ComponentEdit that carries an outcome, markup and an error text.
 */
#include "editor/component_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_session.h"
#include "quillcart_test_paths.h"
#include "tests/support/temp_store.h"

namespace quillcart::editor {
namespace {

// Two line forms appear under [Components]: "name = prefix, caption" with the spaces trimmed, and
// "name=value", where the single value becomes the prefix and the name the caption; an empty value
// falls back to the name as prefix. Comment lines and other sections are skipped, section and key
// names match in any case, and a relative library file is joined onto the folder, which ends in a
// slash.
TEST(ComponentDescriptionTest, ReadsTheLibraryAndEachComponent) {
  const std::string text =
      "; Quillcart components\r\n"
      "[Components]\r\n"
      "zovpur = zovpur, Purchase Button\r\n"
      "zovshipcontrol=zovshipdata\r\n"
      "zovbare=\r\n"
      "[library]\r\n"
      "file=libzovfp.so\r\n"
      "[Other]\r\n"
      "ignored=yes\r\n";
  std::vector<ComponentType> types = ReadComponentDescription(text, "/opt/c/zovfp/");
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].name, "zovpur");
  EXPECT_EQ(types[0].prefix, "zovpur");
  EXPECT_EQ(types[0].caption, "Purchase Button");
  EXPECT_EQ(types[0].library, "/opt/c/zovfp/libzovfp.so");
  EXPECT_EQ(types[1].prefix, "zovshipdata");
  EXPECT_EQ(types[1].caption, "zovshipcontrol");
  EXPECT_EQ(types[2].prefix, "zovbare");
  // Listing components is not enough: without a library entry no type is returned, while an
  // absolute library path is kept as it stands.
  EXPECT_TRUE(ReadComponentDescription("[Components]\nzovpur=zovpur\n", "/x/").empty())
      << "no library, no components";
  EXPECT_EQ(ReadComponentDescription("[Library]\nFile=/abs/lib.so\n[Components]\na=b\n", "/x/")[0].library,
            "/abs/lib.so");
}

// In this form [info] names the library and every further section is one component, with title as
// its caption and callbacks as its prefix; a section with no keys still counts.
TEST(ComponentDescriptionTest, ReadsTheSectionPerComponentForm) {
  const std::string text =
      "; The store components\r\n"
      "[info]\r\n"
      "name=Quillcart store components\r\n"
      "library=libzovfp.so\r\n"
      "\r\n"
      "[zovpur]\r\n"
      "title=Purchase Button\r\n"
      "callbacks=zovpur\r\n"
      "[zovshipcontrol]\r\n"
      "title=Shipping Control\r\n"
      "callbacks=zovshipdata\r\n"
      "[zovplain]\r\n";
  std::vector<ComponentType> types = ReadComponentDescription(text, "/b/");
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].name, "zovpur");
  EXPECT_EQ(types[0].caption, "Purchase Button");
  EXPECT_EQ(types[0].library, "/b/libzovfp.so");
  EXPECT_EQ(types[1].name, "zovshipcontrol");
  EXPECT_EQ(types[1].prefix, "zovshipdata");
  EXPECT_EQ(types[2].prefix, "zovplain") << "without a callbacks line, the section's name";
}

// Only .inf files, matched in any case, in the folder itself and in its direct subfolders are
// read: the one two levels down and the .txt file are skipped. Each library resolves against the
// folder holding its description, and a missing folder gives an empty list rather than an error.
TEST(ComponentDescriptionTest, TheFolderIsScannedOneLevelDeep) {
  testing::TempStore folder;
  namespace fs = std::filesystem;
  fs::create_directories(folder.folder() + "/pack/deeper");
  ASSERT_TRUE(WriteFileBytes(folder.folder() + "/pack/pack.INF", "[Library]\nFile=p.so\n[Components]\np=p\n").ok);
  ASSERT_TRUE(WriteFileBytes(folder.folder() + "/top.inf", "[Library]\nFile=t.so\n[Components]\nt=t\n").ok);
  ASSERT_TRUE(WriteFileBytes(folder.folder() + "/pack/deeper/d.inf", "[Library]\nFile=d.so\n[Components]\nd=d\n").ok);
  ASSERT_TRUE(WriteFileBytes(folder.folder() + "/pack/notes.txt", "[Library]\nFile=n.so\n[Components]\nn=n\n").ok);
  std::vector<ComponentType> types = ScanComponentFolder(folder.folder());
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].library, folder.folder() + "/pack/p.so");
  EXPECT_EQ(types[1].library, folder.folder() + "/t.so");
  EXPECT_TRUE(ScanComponentFolder(folder.folder() + "/missing").empty());
}

// A host with the test component library, and its call log.
class ComponentHostTest : public ::testing::Test {
 protected:
  // Two types the fake library can serve, one whose library path does not exist, and one whose
  // prefix names callbacks the fake library does not provide.
  ComponentHostTest()
      : host_({{"fake", "fake", "Fake", QUILLCART_FAKE_COMPONENT},
               {"fakeshipcontrol", "fakeship", "Ship", QUILLCART_FAKE_COMPONENT},
               {"nolib", "nolib", "No Library", "/nonexistent/libnone.so"},
               {"nocallback", "missing", "No Callback", QUILLCART_FAKE_COMPONENT}}) {
    library_ = dlopen(QUILLCART_FAKE_COMPONENT, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library_, nullptr) << dlerror();
    // Clears the log kept inside the fake library, so each test sees only the calls its own edit
    // made.
    if (library_) reinterpret_cast<void (*)()>(dlsym(library_, "fake_ResetLog"))();
  }
  ~ComponentHostTest() override {
    if (library_) dlclose(library_);
  }

  // Looks up the fake's log function on each call and copies the C string it returns.
  std::string Log() const { return reinterpret_cast<const char* (*)()>(dlsym(library_, "fake_Log"))(); }

  // Expects exactly one component on the page; when none is found the failure is recorded and an
  // empty edit is returned without calling the host.
  ComponentEdit EditOnly(const std::string& page) {
    std::vector<ComponentSpan> spans = FindComponents(page);
    EXPECT_EQ(spans.size(), 1u);
    return spans.empty() ? ComponentEdit{} : host_.Edit(page, spans[0]);
  }

  ComponentHost host_;
  void* library_ = nullptr;
};

// The log shows the edit callback was given the HTML between the comments and the decoded preview,
// and that expand ran after it. The rewritten start comment keeps the bot name as written, puts
// startspan straight after it, and escapes the new preview again.
TEST_F(ComponentHostTest, AnAcceptedEditWritesTheComponentFromItsAttributes) {
  const std::string page =
      "<!--webbot bot=\"FAKE\" CLIENTSIDE startspan PREVIEW=\"&lt;b&gt;old&lt;/b&gt;\" -->\r\n<p>old</p>"
      "<!--webbot bot=\"FAKE\" endspan -->";
  ComponentEdit edit = EditOnly(page);
  ASSERT_EQ(edit.outcome, ComponentEdit::Outcome::kChanged) << edit.error;
  EXPECT_EQ(Log(), "edit[\r\n<p>old</p>][<b>old</b>]expand") << "S-HTML is the HTML between the comments";
  EXPECT_EQ(edit.markup,
            "<!--webbot bot=\"FAKE\" startspan CLIENTSIDE PREVIEW=\"&lt;img src=&quot;fake.gif&quot;&gt;\" -->"
            "<form>\r\n<p>old</p></form><!--webbot bot=\"FAKE\" endspan -->");
}

// On cancel the outcome is kUnchanged with empty markup; the edit callback saw no preview, logged
// as "(null)", and expand was never called.
TEST_F(ComponentHostTest, ACancelledEditChangesNothing) {
  ComponentEdit edit = EditOnly("<!--webbot bot='fake' startspan -->cancel<!--webbot bot='fake' endspan -->");
  EXPECT_EQ(edit.outcome, ComponentEdit::Outcome::kUnchanged);
  EXPECT_EQ(edit.markup, "");
  EXPECT_EQ(Log(), "edit[cancel][(null)]") << "no expansion after a cancel";
}

// The name fakeshipcontrol is served through its prefix fakeship; the preview keeps its lower-case
// key, ClientSide is added after it, and the body is the expansion.
TEST_F(ComponentHostTest, UnderscoreNamesAndTheExpansionAreUsed) {
  ComponentEdit edit = EditOnly(
      "<!--webbot bot='fakeshipcontrol' startspan preview='[x]' --><!--webbot bot='fakeshipcontrol' endspan -->");
  ASSERT_EQ(edit.outcome, ComponentEdit::Outcome::kChanged) << edit.error;
  EXPECT_EQ(Log(), "shipeditshipexpand");
  EXPECT_EQ(edit.markup,
            "<!--webbot bot=\"fakeshipcontrol\" startspan preview=\"[Ship]\" ClientSide -->"
            "<b>expanded</b><!--webbot bot=\"fakeshipcontrol\" endspan -->")
      << "the expansion, when there is one, is the component's HTML";
}

// An unknown name, a library that cannot be loaded, and a prefix without callbacks each end as
// kFailed with a reason, and none of them reaches the fake library's log.
TEST_F(ComponentHostTest, WhatCannotBeEditedFailsWithAReason) {
  for (const char* name : {"unknown", "nolib", "nocallback"}) {
    const std::string page = std::string("<!--webbot bot='") + name + "' startspan -->x<!--webbot bot='" + name +
                             "' endspan -->";
    ComponentEdit edit = EditOnly(page);
    EXPECT_EQ(edit.outcome, ComponentEdit::Outcome::kFailed) << name;
    EXPECT_FALSE(edit.error.empty()) << name;
  }
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace quillcart::editor
