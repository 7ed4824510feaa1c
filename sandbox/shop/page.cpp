#include "sandbox/shop/page.h"

namespace quillcart::sandbox {

std::string Page(const std::string& title, const std::string& body_html) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>" + title +
         "</title></head>\n<body>\n" + body_html + "\n</body></html>\n";
}

}  // namespace quillcart::sandbox
