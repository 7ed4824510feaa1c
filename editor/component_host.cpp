/*
 * Finds component libraries from their description files, loads them and runs the edit of one page
 * component. ScanComponentFolder collects the "*.inf" files of a folder and its direct sub-folders
 * in sorted path order, and ReadComponentDescription turns each file into ComponentType entries.
 * ComponentHost opens a type's library on first use and keeps the handle. It looks up PREFIX_Edit
 * and PREFIX_Expand on each edit and calls them with one static table of host functions. It then
 * rebuilds the component's markup from the attributes the callbacks left behind.
 */
#include "editor/component_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "editor/editor_session.h"
#include "services/shell.h"
#include "services/text_ops.h"

namespace quillcart::editor {
namespace {

namespace fs = std::filesystem;

// The host callback table. Handles are the host's own objects: the output is
// a std::string, the attributes an AttributeDictionary. The callbacks are
// called with exactly the type the component libraries define them with (a
// table of untyped entries): a call through any other function type is
// undefined, whatever the calling convention makes of it.
using HostTableEntries = void* const*;
using EditCallback = std::int32_t (*)(void* attributes, HostTableEntries table);
using ExpandCallback = std::int32_t (*)(void* output, void* attributes, void* unused1, void* unused2,
                                        HostTableEntries table);

// Fills every table slot other than 7, 10 and 12, so a library that calls another entry reaches a
// function returning 0 instead of a null pointer.
std::intptr_t Unused() { return 0; }

// `output` is the expansion string that Edit passes. A null output or text leaves it untouched and
// reports 0.
std::int32_t AppendOutput(void* output, const char* text) {
  if (!output || !text) return 0;
  static_cast<std::string*>(output)->append(text);
  return 1;
}

// The returned pointer points into the dictionary's stored string, so it is valid only until the
// dictionary is next changed.
const char* GetAttribute(void* attributes, const char* key) {
  if (!attributes || !key) return nullptr;
  const std::string* value = static_cast<AttributeDictionary*>(attributes)->Find(key);
  return value ? value->c_str() : nullptr;
}

// A null value is stored as empty text, which WriteComponent then writes as a bare key without
// "=".
std::int32_t SetAttribute(void* attributes, const char* key, const char* value) {
  if (!attributes || !key) return 0;
  static_cast<AttributeDictionary*>(attributes)->Set(key, value ? value : "");
  return 1;
}

// Slot numbers 7, 10 and 12 match kHostWriteOutput, kHostGetAttribute and kHostSetAttribute, and
// each is below this size.
constexpr std::size_t kTableSize = 32;

HostTableEntries HostTable() {
  // A function-local static is built once, and its pointer stays valid for the rest of the
  // program, even if a library keeps it.
  static const auto table = [] {
    std::array<void*, kTableSize> entries{};
    entries.fill(reinterpret_cast<void*>(&Unused));
    entries[7] = reinterpret_cast<void*>(&AppendOutput);
    entries[10] = reinterpret_cast<void*>(&GetAttribute);
    entries[12] = reinterpret_cast<void*>(&SetAttribute);
    return entries;
  }();
  return table.data();
}

void* Symbol(void* library, const std::string& name) {
  // The plain name is tried first, then the underscored one: for example "zovpur_Edit", then
  // "_zovpur_Edit".
  if (void* found = dlsym(library, name.c_str())) return found;
  return dlsym(library, ("_" + name).c_str());
}

}  // namespace

std::vector<ComponentType> ReadComponentDescription(const std::string& text, const std::string& folder) {
  std::vector<ComponentType> types;
  // Per entry: whether a section of its own holds only keys of some other
  // kind (an unrelated section), which makes it no component. A bare section
  // is one, named after itself.
  std::vector<bool> unrelated;
  std::string section;
  std::string library;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // A bracketed line starts a section. Any name other than library, components or info, in any
    // letter case, creates a type with prefix and caption equal to the section name; its library
    // is filled in at the end.
    if (line.front() == '[' && line.back() == ']') {
      section = TrimBlanks(line.substr(1, line.size() - 2));
      std::string kind = FoldCase(section);
      // A section of its own per component: its callbacks are named after
      // it until a "callbacks" line says otherwise.
      if (!section.empty() && kind != "library" && kind != "components" && kind != "info") {
        types.push_back({section, section, section, ""});
        unrelated.push_back(false);
      }
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = TrimBlanks(line.substr(0, eq));
    std::string value = TrimBlanks(line.substr(eq + 1));
    std::string kind = FoldCase(section);
    std::string key_kind = FoldCase(key);
    // A relative file name resolves against the description file's folder: "/opt/c/zov/" plus
    // "libzovfp.so" gives "/opt/c/zov/libzovfp.so". A later library line replaces an earlier one,
    // and the last one applies to every type in the file.
    if (((kind == "library" && key_kind == "file") || (kind == "info" && key_kind == "library")) &&
        !value.empty()) {
      library = value[0] == '/' ? value : folder + value;
    } else if (kind == "components" && !key.empty()) {
      ComponentType type;
      type.name = key;
      std::size_t comma = value.find(',');
      type.prefix = TrimBlanks(value.substr(0, comma));
      type.caption = comma == std::string::npos ? key : TrimBlanks(value.substr(comma + 1));
      if (type.prefix.empty()) type.prefix = key;
      if (type.caption.empty()) type.caption = key;
      types.push_back(type);
      unrelated.push_back(false);
    } else if (!types.empty() && types.back().name == section) {
      const bool own_key = key_kind == "callbacks" || key_kind == "title";
      if (key_kind == "callbacks" && !value.empty()) types.back().prefix = value;
      else if (key_kind == "title" && !value.empty()) types.back().caption = value;
      // Trace for "[Settings]" followed by "width=5": prefix and caption are still "Settings", so
      // the section is marked unrelated and dropped. A later "title=" or "callbacks=" line in the
      // section clears the mark.
      if (!own_key && types.back().prefix == section && types.back().caption == section) unrelated.back() = true;
      if (own_key) unrelated.back() = false;
    }
  }
  std::vector<ComponentType> found;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Types in a file that never named a library are dropped as well.
    if (unrelated[i] || library.empty()) continue;
    types[i].library = library;
    found.push_back(std::move(types[i]));
  }
  return found;
}

std::vector<ComponentType> ScanComponentFolder(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  auto collect = [&files](const fs::path& dir) {
    std::error_code inner;
    for (const auto& entry : fs::directory_iterator(dir, inner))
      if (entry.is_regular_file(inner) && FoldCase(entry.path().extension().string()) == ".inf")
        files.push_back(entry.path());
  };
  // Errors while iterating are swallowed through error codes, so an unreadable sub-folder
  // contributes nothing instead of failing the scan.
  if (!fs::is_directory(folder, ec)) return {};
  collect(folder);
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_directory(ec)) collect(entry.path());
  // Sorting full paths makes the order of the types, and so which type Find picks for a shared
  // name, independent of directory order.
  std::sort(files.begin(), files.end());
  std::vector<ComponentType> types;
  for (const fs::path& file : files) {
    std::string text;
    if (!ReadFileBytes(file.string(), text)) continue;
    // Passing the file's own folder with '/' makes relative library names resolve beside that
    // description file.
    for (ComponentType& type : ReadComponentDescription(text, file.parent_path().string() + "/"))
      types.push_back(std::move(type));
  }
  return types;
}

std::string ComponentFolder() {
  // A set but empty variable is ignored, and a trailing '/' is added when missing.
  if (const char* env = std::getenv("QUILLCART_EDITOR_COMPONENTS"); env && *env) {
    std::string folder = env;
    return folder.back() == '/' ? folder : folder + "/";
  }
  const std::string program = ProgramFolder();
  std::error_code ec;
  if (fs::is_directory(program + "components/", ec)) return program + "components/";
  for (const auto& entry : fs::directory_iterator(program, ec))
    if (entry.is_regular_file(ec) && FoldCase(entry.path().extension().string()) == ".inf") return program;
  // This last folder is returned without checking that it exists; a scan of a missing folder
  // yields no types.
  return program + "../lib/quillcart-editor/components/";
}

ComponentHost::ComponentHost(std::vector<ComponentType> types) : types_(std::move(types)) {}

// Libraries stay loaded: a component library may have left windows, threads
// or exit handlers behind that must not lose their code.
ComponentHost::~ComponentHost() = default;

const ComponentType* ComponentHost::Find(const std::string& name) const {
  // The search is linear and compares both sides case-folded, so when two descriptions share a
  // name, the first one wins.
  for (const ComponentType& type : types_)
    if (FoldCase(type.name) == FoldCase(name)) return &type;
  return nullptr;
}

void* ComponentHost::Library(const ComponentType& type, std::string& error) {
  // Handles are matched by exact path text, so types from the same library share one handle.
  for (const auto& [path, handle] : libraries_)
    if (path == type.library) return handle;
  // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here with
  // dlerror's text. RTLD_LOCAL keeps this library's symbols out of the lookup for later-loaded
  // libraries.
  void* handle = dlopen(type.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "The component library " + type.library + " cannot be loaded: " + (why ? why : "unknown error");
    return nullptr;
  }
  libraries_.emplace_back(type.library, handle);
  return handle;
}

ComponentEdit ComponentHost::Edit(const std::string& page, const ComponentSpan& span) {
  ComponentEdit result;
  const ComponentType* type = Find(span.name);
  if (!type) {
    result.outcome = ComponentEdit::Outcome::kFailed;
    result.error = "No component library handles the component " + span.name + ".";
    return result;
  }
  void* library = Library(*type, result.error);
  // The symbols are looked up on every edit; only the library handle is cached.
  auto edit = library ? reinterpret_cast<EditCallback>(Symbol(library, type->prefix + "_Edit")) : nullptr;
  if (!edit) {
    result.outcome = ComponentEdit::Outcome::kFailed;
    // A load failure has already set the error text in Library, and that reason is kept over the
    // generic one.
    if (result.error.empty()) result.error = "The component library " + type->library + " cannot edit " + span.name + ".";
    return result;
  }
  AttributeDictionary attributes = ComponentAttributes(page, span);
  // A zero return leaves the default result: kUnchanged, with empty markup.
  if (edit(&attributes, HostTable()) == 0) return result;

  std::string expansion;
  // The expand callback is optional. Its writes through entry 7 append to `expansion` using the
  // attributes as edit left them.
  if (auto expand = reinterpret_cast<ExpandCallback>(Symbol(library, type->prefix + "_Expand")))
    expand(&expansion, &attributes, nullptr, nullptr, HostTable());
  const std::string* html = attributes.Find(kHtmlAttribute);
  result.outcome = ComponentEdit::Outcome::kChanged;
  // Non-empty expansion text wins; otherwise the S-HTML attribute is used, then empty text. For
  // example, if edit sets S-HTML to "<a>Buy</a>" and expand writes nothing, the new markup
  // encloses "<a>Buy</a>".
  result.markup = WriteComponent(span.name, attributes, !expansion.empty() ? expansion : html ? *html : "");
  return result;
}

}  // namespace quillcart::editor
