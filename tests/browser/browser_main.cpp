// The real-browser tests run only where Debian's chromium is installed;
// without it they report themselves skipped (exit status 77).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (::access("/usr/bin/chromium", X_OK) != 0) {
    std::fprintf(stderr, "chromium is not installed (apt-get install chromium): skipped\n");
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
