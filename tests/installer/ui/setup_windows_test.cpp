#include "installer/ui/setup_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "services/store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart::setup {
namespace {

namespace fs = std::filesystem;
using quillcart::testing::Click;
using quillcart::testing::ScriptedPrompter;
using quillcart::testing::StoreTest;

QWidget* Window(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) return widget;
  return nullptr;
}

// The installing window has run its steps to the end.
bool InstallingDone(QWidget* window) {
  auto* progress = window->findChild<QProgressBar*>(QStringLiteral("Progress"));
  auto* finish = window->findChild<QAbstractButton*>(QStringLiteral("Finish"));
  return progress && finish && progress->value() == 100 && finish->isVisible();
}

// Plays the user through the windows as they come: each step names the
// window it waits for and what to do there. A polling timer acts whenever
// the window of the next step is up, so it reaches into nested modal loops.
class SetupUser {
 public:
  struct Step {
    const char* window;
    const char* button;                // clicked; null closes the window
    std::function<bool(QWidget*)> ready;  // what must hold first, if anything
  };

  explicit SetupUser(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Act(); });
    timer_.start();
  }

  std::vector<std::string> seen;  // window titles, in order of the steps done

 private:
  void Act() {
    if (next_ >= steps_.size()) return timer_.stop();
    const Step& step = steps_[next_];
    QWidget* window = Window(step.window);
    if (!window || (step.ready && !step.ready(window))) return;
    ++next_;
    seen.push_back(window->windowTitle().toStdString());
    // Acted on outside this timer's slot: a timer does not fire again while
    // its slot runs, and the click opens the next window's modal loop.
    QPointer<QWidget> target = window;
    const char* button = step.button;
    QTimer::singleShot(0, &timer_, [target, button] {
      if (!target) return;
      if (button) {
        Click(target, button);
      } else {
        target->close();
      }
    });
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
};

class SetupWindowsTest : public StoreTest {
 protected:
  void SetUp() override {
    root_ = store_.folder();
    folders_ = {root_ + "/fp", root_ + "/shared", root_ + "/records"};
    fs::create_directories(folders_.medium);
    for (const InstallFile& file : InstallFiles()) std::ofstream(folders_.medium + "/" + file.name) << file.name;
    fs::create_directories(folders_.records_folder);
    std::ofstream(folders_.records_folder + "/components.ini")
        << "[Components]\n" << kFrontPage2002Component << "=" << root_ << "/editor/quillcart-editor\n";
    fs::create_directories(root_ + "/editor");
    std::ofstream(root_ + "/editor/quillcart-editor") << "the editor";
  }

  std::string ProductFolder() const { return root_ + "/editor/components/zovfp"; }

  std::string root_;
  SetupFolders folders_;
};

TEST_F(SetupWindowsTest, InstallRunsThroughTheInstallingWindowToTheCompletionWindow) {
  ScriptedPrompter prompts;
  SetupUser user({{"TWelcome", "InstallFrontPage"},
                  {"TInstalling", "Finish", &InstallingDone},
                  {"TComplete", "Close"}});
  EXPECT_EQ(RunSetupFlow(folders_), 0);
  EXPECT_EQ(user.seen, (std::vector<std::string>{"Install Quillcart...", "Installing Quillcart for FrontPage",
                                                 "Installation Complete"}));
  EXPECT_TRUE(fs::exists(ProductFolder() + "/zov"));
  EXPECT_TRUE(fs::exists(folders_.windows_folder + "/help.zov"));
}

// An earlier version: the notice first; No to the removal question comes
// back to the welcome window with nothing changed.
TEST_F(SetupWindowsTest, NoToTheRemovalQuestionReturnsToTheWelcomeWindowUnchanged) {
  WriteRegistryText(kUserRoot, kMenusKeyPath, "menu99", "menu99=2,,1,&Quillcart,Table");
  ScriptedPrompter prompts;
  prompts.ExpectMessage("Is it ok to remove earlier versions of ZOV?", PromptAnswer::kNo);
  // The welcome window stays up under the notice: it is closed only once it
  // is back after the question, not while the notice is still going away.
  SetupUser user({{"TWelcome", "InstallFrontPage"},
                  {"TNotice", "Continue"},
                  {"TWelcome", nullptr, [&prompts](QWidget*) { return prompts.shown().size() == 1; }}});
  EXPECT_EQ(RunSetupFlow(folders_), 0);
  EXPECT_EQ(user.seen, (std::vector<std::string>{"Install Quillcart...", "Message", "Install Quillcart..."}));
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].caption, "ZOV Warning");
  EXPECT_FALSE(fs::exists(ProductFolder()));
  std::string menu;
  EXPECT_EQ(ReadRegistryText(kUserRoot, kMenusKeyPath, "menuZovMain", menu), kStatusNotFound);
  ReadRegistryText(kUserRoot, kMenusKeyPath, "menu99", menu);
  EXPECT_EQ(menu, "menu99=2,,1,&Quillcart,Table");
}

TEST_F(SetupWindowsTest, BackOnTheNoticeReturnsToTheWelcomeWindow) {
  WriteRegistryText(kUserRoot, kMenusKeyPath, "menu99", "Quillcart");
  ScriptedPrompter prompts;
  SetupUser user({{"TWelcome", "InstallFrontPage"},
                  {"TNotice", "Back"},
                  {"TWelcome", nullptr}});
  EXPECT_EQ(RunSetupFlow(folders_), 0);
  EXPECT_EQ(user.seen.size(), 3u);
  EXPECT_FALSE(fs::exists(ProductFolder()));
}

TEST_F(SetupWindowsTest, AFailedInstallationShowsTheErrorAndEnds) {
  fs::remove(folders_.medium + "/help.zov");
  ScriptedPrompter prompts;
  prompts.ExpectMessage("Error copying files");
  SetupUser user(std::vector<SetupUser::Step>{{"TWelcome", "InstallFrontPage"}});
  EXPECT_EQ(RunSetupFlow(folders_), 1);
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].caption, "Installation Error...");
  EXPECT_EQ(prompts.shown()[0].icon, PromptIcon::kError);
}

}  // namespace
}  // namespace quillcart::setup
