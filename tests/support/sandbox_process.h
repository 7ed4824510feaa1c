#pragma once

// Starts quillcart-sandbox on a free port of 127.0.0.1 for one test and ends
// it (by its process id) when the object goes.

#include <string>
#include <sys/types.h>
#include <vector>

namespace quillcart::testing {

class SandboxProcess {
 public:
  // `arguments` come after "--port 0". Waits up to five seconds for the port.
  // `launcher` runs the program (for example prlimit and its options).
  explicit SandboxProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {});
  ~SandboxProcess();
  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  // 0 when the program did not start or printed no port.
  int port() const { return port_; }
  // The connect-to rule that sends the client's port-80 traffic here.
  std::string Route() const;
  pid_t pid() const { return pid_; }
  // Ends the program now; true when it exited cleanly.
  bool Stop();
  // Sends `signal` and waits up to `wait_ms` for the program to end; true
  // when it ended (cleanly or not) in that time. It is killed otherwise.
  bool Signal(int signal, int wait_ms);

 private:
  // Sends `signal`, waits up to `wait_ms`, kills the program after that;
  // true when it ended in time, with its wait status.
  bool End(int signal, int wait_ms, int& status);

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace quillcart::testing
