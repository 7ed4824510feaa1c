#pragma once

// What writing a button takes from the store, read once per button and
// handed to the writer whole: nothing is read in the middle of an edit, and a
// catalogue that writes thousands of buttons visits the store file once per
// button, not once per field.

#include <string>

namespace quillcart {

struct ButtonWriteContext {
  std::string endpoint;  // the form's action (nCGIPath; nCGIRetrieve for get-orders)
  std::string company;   // the field merchantname (CurrentCompany)
  std::string account;   // the field merchant (CurrentSerial)
  std::string key;       // the private key protected fields are enciphered with; empty: none
};

}  // namespace quillcart
