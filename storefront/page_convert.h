#pragma once

// Page conversion between the two page editors' forms of the store buttons.
// A FrontPage page wraps each button form in component comments; a
// Dreamweaver page wraps it in <zovpur>, <zovgetorder> or <zovshop>. The
// conversion removes every wrapper of either kind, wraps every purchase,
// get-orders and view-cart form anew for the target editor and rewrites
// the legacy service addresses.
//
// Every operation works in time linear in the page (a few passes), so a
// 500,000-byte page with hundreds of buttons converts in milliseconds.
// Positions are 1-based; searches ignore letter case. Nothing here throws
// except std::bad_alloc.

#include <cstddef>
#include <string>

namespace quillcart {

// The size of the caller's page buffer of ConvertHTML, NUL included.
inline constexpr std::size_t kPageBufferSize = 500000;

// Removes every <zovpur>, </zovpur>, <zovshop>, </zovshop>, <zovgetorder>,
// </zovgetorder> and every tag or comment holding "zovpur", "zovshop" or
// "zovgetorder" in quotes, with the line breaks after it.
void StripButtonMarkers(std::string& text);

// Removes, one at a time from the first, every tag or comment holding
// `name` in double quotes, then every one holding it in single quotes: from
// the nearest "<" before the quote through the first ">" after that "<" and
// the CR and LF characters that follow. A quoted name with no "<" before it
// or no ">" after that "<" ends the work on the name.
void RemoveQuotedTags(std::string& text, const std::string& name);

// The form around the first occurrence of `key` at or after position
// `start`: from the nearest "<form" start tag before the key to just after
// the ">" of the first "</form" end tag from the key (the letters "form" in
// a text such as "Uniform Supply" or "information" are not the form).
// True with `form_start` (its "<") and `form_end` (just after its ">") set;
// false when any piece is missing or `start` lies beyond the text.
bool FindEnclosingForm(const std::string& text, const std::string& key, int start,
                       int& form_start, int& form_end);

// Wraps every purchase, get-orders and view-cart form in the FrontPage
// component comments whose preview picture lies in `picture_folder` (the
// library's folder, with its trailing separator).
void WrapButtonsForFrontPage(std::string& text, const std::string& picture_folder);

// Wraps every purchase, get-orders and view-cart form in the Dreamweaver
// tags, with no line breaks added.
void WrapButtonsForDreamweaver(std::string& text);

// Replaces the legacy order and administration addresses (host and path)
// by the current ones, whatever their letter case; the scheme stays.
void RewriteLegacyEndpoints(std::string& text);

// The component comments the FrontPage conversion writes around one form;
// `component` is "zovpur", "zovgetorder" or "zovshop".
std::string FrontPageStartComment(const std::string& component, const std::string& picture_folder);
std::string FrontPageEndComment(const std::string& component);

enum class ConvertOutcome {
  kConverted,  // `page` holds the converted text
  kDeclined,   // the user answered No; `page` is unchanged
  kTooLarge,   // the page, or its result, exceeds `max_length`; a message was shown
};

// The conversion behind ConvertHTML, after its command frame: asks "Convert
// to Dreamweaver" (Yes/No, owned by DialogParentWindow()), and on Yes strips
// every wrapper, wraps the forms for `editor` ("fp" or "dw", compared
// exactly; any other text wraps nothing) and rewrites the legacy addresses.
// A page already longer than `max_length` characters is refused before the
// question with ShowPageTooLong; a result that would be longer shows an
// "Error" message. Either way `page` is left unchanged.
ConvertOutcome ConvertPage(std::string& page, const std::string& editor,
                           const std::string& picture_folder, std::size_t max_length);

// Tells the merchant (caption "Error") that a page is longer than the
// `max_length` characters a page may have for conversion, and that nothing
// was converted or inserted.
void ShowPageTooLong(std::size_t max_length);

}  // namespace quillcart
