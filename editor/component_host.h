#pragma once

// The component host: the component libraries the editor loads from its
// component folder, and the edit of one component in a page through the
// library's callbacks.
//
// Component folder: $QUILLCART_EDITOR_COMPONENTS when set, else the folder
// "components" beside the editor program, else the program's own folder when
// it holds a description file, else "../lib/quillcart-editor/components"
// from it. Each component package lies
// in a folder of its own there (or in the component folder itself) with a
// description file "*.inf" in INI form, either one section per component:
//
//   [info]
//   library=libzovfp.so           ; relative to the description file's folder
//   [zovpur]                      ; the page component name
//   title=Purchase Button
//   callbacks=zovpur              ; the prefix of its callbacks
//
// or the short form:
//
//   [Library]
//   File=libzovfp.so              ; relative to the description file's folder
//   [Components]
//   ; page component name = callback prefix, caption
//   zovpur=zovpur,Purchase Button
//   zovshipcontrol=zovshipdata,Shipping Control
//
// For a component the library exports PREFIX_Edit(attributes, table) and
// PREFIX_Expand(output, attributes, unused, unused, table), each also
// accepted with a leading underscore; both return a 32-bit integer. The host
// callback table holds, counted from 0: entry 7 (output, text) appends the
// text to the expansion and returns 1; entry 10 (attributes, key) gives the
// value's text or null; entry 12 (attributes, key, value) sets a copy of the
// value. The other entries return 0.

#include <memory>
#include <string>
#include <vector>

#include "editor/component_markup.h"

namespace quillcart::editor {

struct ComponentType {
  std::string name;     // in the page
  std::string prefix;   // of the callbacks
  std::string caption;  // for menus; the name when none is given
  std::string library;  // full path of the shared library
};

// The components described by the text of one description file, whose folder
// is `folder` (ending in '/'). Lines it cannot use are left out.
std::vector<ComponentType> ReadComponentDescription(const std::string& text, const std::string& folder);

// Every component described in the folder and its sub-folders (one level).
std::vector<ComponentType> ScanComponentFolder(const std::string& folder);

// The component folder as described above (ending in '/').
std::string ComponentFolder();

struct ComponentEdit {
  enum class Outcome { kChanged, kUnchanged, kFailed };
  Outcome outcome = Outcome::kUnchanged;
  std::string markup;  // the component's new markup when changed
  std::string error;   // why, when failed
};

class ComponentHost {
 public:
  explicit ComponentHost(std::vector<ComponentType> types);
  ~ComponentHost();
  ComponentHost(const ComponentHost&) = delete;
  ComponentHost& operator=(const ComponentHost&) = delete;

  const std::vector<ComponentType>& types() const { return types_; }
  // The type of a page component name (letter case ignored); null when none.
  const ComponentType* Find(const std::string& name) const;

  // Edits the component `span` of `page`: builds its attributes, calls the
  // edit callback and, when it reports a change, writes the component anew
  // from the attributes it left, with the expansion (or else "S-HTML") as
  // its HTML. A component without a type, a library that does not load or a
  // missing callback fails with the reason.
  ComponentEdit Edit(const std::string& page, const ComponentSpan& span);

 private:
  // The library's handle, loaded once and kept for the life of the host.
  void* Library(const ComponentType& type, std::string& error);

  std::vector<ComponentType> types_;
  std::vector<std::pair<std::string, void*>> libraries_;
};

}  // namespace quillcart::editor
