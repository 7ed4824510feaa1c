#pragma once

// The quillcart tool run as a process, with the test's own store: exit code,
// standard output and standard error, and what it reads on standard input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quillcart_test_paths.h"
#include "tests/support/temp_store.h"

extern char** environ;

namespace quillcart::testing {

inline constexpr int kRefused = 2;
inline constexpr int kStoreFailed = 1;

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliTest : public StoreTest {
 protected:
  // Runs bin/quillcart with `args` in this process's environment (so with
  // the test's QUILLCART_STORE) and collects its exit code and output.
  CliRun Quillcart(const std::vector<std::string>& args, const std::string& input = "") {
    std::string binary = QUILLCART_BINARY_DIR "/bin/quillcart";
    std::string out_path = store_.folder() + "/stdout", err_path = store_.folder() + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string in_path = store_.folder() + "/stdin";
    std::ofstream(in_path, std::ios::binary) << input;
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    std::vector<char*> argv{binary.data()};
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    CliRun run;
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << binary;
    if (rc != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "quillcart did not exit normally";
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out_path);
    run.err = Slurp(err_path);
    return run;
  }
};

}  // namespace quillcart::testing
