// ConvertHTML: the command frame around the page conversion.

#include <cstring>
#include <string>

#include "exports/caller_buffer.h"
#include "services/library_state.h"
#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/page_convert.h"
#include "zovcust.h"

using namespace quillcart;

void ConvertHTML(char* html, char* editor) {
  GuardExport("ConvertHTML", 0, [html, editor] {
    if (!html || !editor) return 0;
    if (!EnsureGui("ConvertHTML")) return 0;
    if (!BeginCommand()) return 0;
    if (CurrentAccountNumber().empty()) return 0;
    SetDialogParentWindow(FindDreamweaverFloater());

    // The caller's buffer holds kPageBufferSize bytes; a page without its
    // NUL inside them was cut by the caller: it is not read past the buffer,
    // and not converted.
    const std::size_t length = strnlen(html, kPageBufferSize);
    if (length == kPageBufferSize) {
      ShowPageTooLong(kPageBufferSize - 1);
      return 0;
    }
    std::string page(html, length);

    char folder[512] = {};
    GetDllPath(folder);
    if (ConvertPage(page, editor, folder, kPageBufferSize - 1) == ConvertOutcome::kConverted) {
      CopyToCaller(page, html, kPageBufferSize);
    }
    return 0;
  });
}
