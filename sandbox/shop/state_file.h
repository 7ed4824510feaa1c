#pragma once

// The sandbox's state file while it runs: loaded and rewritten whole at the
// start (which proves it can be written), then new orders are appended to
// it, and it is rewritten whole after uploads and whenever the appended part
// has grown as large as the rest. An order counts as received once its
// lines are in the file.

#include <chrono>
#include <cstddef>
#include <string>

#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

class StateFile final : public StateStore {
 public:
  StateFile() = default;
  ~StateFile();
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  // Refuses a path that is a folder or that cannot be written; loads the
  // file (a missing one is the empty state) and rewrites it.
  bool Open(const std::string& path, State& state, std::string& error);
  // Appends the newest order of `merchant`; on failure nothing of it is
  // in the file (the caller takes the order back).
  bool AppendOrder(State& state, const std::string& merchant, std::string& error) override;
  // Writes the whole state (after an upload, or to compact the file).
  bool Rewrite(State& state, std::string& error) override;
  // Puts what was appended on the disk.
  void Sync() override;

 private:
  std::string path_;
  int append_fd_ = -1;
  std::size_t whole_bytes_ = 0;     // size of the last whole rewrite
  std::size_t appended_bytes_ = 0;  // appended since
  std::chrono::steady_clock::time_point last_sync_;
};

}  // namespace quillcart::sandbox
