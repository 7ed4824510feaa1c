#include "sandbox/shop/developer_endpoints.h"

#include <string>

namespace quillcart::sandbox {
namespace {

constexpr std::string_view kStatePath = "/sandbox/state";
constexpr std::string_view kPostsPath = "/sandbox/posts";
constexpr std::string_view kFaultPath = "/sandbox/fault";

}  // namespace

bool DeveloperEndpoints::Serves(std::string_view path) {
  return path == kStatePath || path == kPostsPath || path == kFaultPath;
}

Answer DeveloperEndpoints::Get(std::string_view path, const Fields& query) {
  if (path == kStatePath) {
    State held;
    std::string error;
    if (!store_.ReadAll(held, error)) return PlainText(500, "cannot read the state: " + error + "\n");
    return PlainText(200, SerializeState(held));
  }
  if (path == kPostsPath) return PlainText(200, posts_.Text());
  Fault wanted;
  const std::string mode = FieldValue(query, "mode");
  if (!ParseFault(mode, wanted)) return PlainText(400, "unknown fault mode: " + mode + "\n");
  fault_ = wanted;
  return PlainText(200, "fault=" + FaultText(wanted) + "\n");
}

}  // namespace quillcart::sandbox
