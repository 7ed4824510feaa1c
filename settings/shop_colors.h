#pragma once

// The shopping cart colours: the 28 colour values the merchant sets for the
// cart page the hosted service draws, their stored text (`shopcolors`), the
// style elements of the dialog, the preview's colours and the upload.
// Colours are Windows colour references 0x00BBGGRR; -1 means not set (the
// service's default applies). Texts are Windows-1252.

#include <array>
#include <cstdint>
#include <string>

#include "services/library_state.h"

namespace quillcart {

inline constexpr int kShopColorCount = 28;
inline constexpr std::int32_t kColorNotSet = -1;
inline constexpr std::int32_t kLargestColor = 0xFFFFFF;
inline constexpr const char* kShopColorsValueName = "shopcolors";

using ShopColors = std::array<std::int32_t, kShopColorCount>;

// 28 values of -1.
ShopColors UnsetShopColors();

// The colour text: the values in order, signed decimal, joined by "," with
// no spaces and no comma at the end.
std::string ShopColorsText(const ShopColors& colors);

// Reads a colour text into `colors`. Each of the 28 comma-separated fields,
// trimmed of spaces and control characters, is a signed decimal integer, a
// hexadecimal one written with "$" or "0x" in front, or a colour name
// ("clRed"). False, with `colors` untouched and the reason in `problem`, when
// the text has more or fewer fields, a field is none of these, or a value is
// neither -1 nor in 0 to 0xFFFFFF.
bool ParseShopColors(const std::string& text, ShopColors& colors, std::string& problem);

// One field of a colour text read the same way (trimmed); false, with
// `color` untouched and the reason in `problem`, when it is no colour or out
// of range.
bool ParseShopColor(const std::string& text, std::int32_t& color, std::string& problem);

// The values to open the dialog with: those of the stored `shopcolors`, read
// field by field in their places; all -1 when it is empty. A field that is no
// colour or out of range, or missing from a text with too few fields, gives
// -1 for that value alone, and `note` (emptied first) then says which values
// were reset and why, in words for the merchant; a text with more than 28
// fields keeps the first 28. Nothing is written to the store.
ShopColors LoadShopColors(std::string& note);

// The merchant's name of colour value `value` (0 to 27): the element's caption
// and the part, "Sub Total background", "Main Page link".
std::string ShopColorName(int value);

// The entries of the element list, in order; each names the values that
// hold its text and background colours. The last one, with an empty
// caption, has no part in the preview.
struct StyleElement {
  const char* caption;
  int text_value;
  int background_value;
};
inline constexpr int kStyleElementCount = 13;
inline constexpr int kMainPageElement = 0;
inline constexpr int kLinkValue = 2;
inline constexpr int kVisitedLinkValue = 3;
const std::array<StyleElement, kStyleElementCount>& StyleElements();

// The caption of the settings group while `element` is selected.
std::string StyleSettingsCaption(int element);

// Design colours of the preview (shown for values not set).
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kNavy = 0x800000;
inline constexpr std::uint32_t kYellow = 0x00FFFF;
inline constexpr std::uint32_t kPurple = 0x800080;
inline constexpr std::uint32_t kNoteGrey = 0xEBEBEB;

// What the preview shows for a set of values: one text and background
// colour per element with a part in the preview (entries 0 to 11; entry 0 is
// the preview area with its sample rows), and the linked titles' colour.
struct PartColors {
  std::uint32_t text = kBlack;
  std::uint32_t background = kWhite;
};
inline constexpr int kPreviewPartCount = 12;
struct PreviewColors {
  std::array<PartColors, kPreviewPartCount> parts;
  std::uint32_t link = kBlue;
};
PreviewColors PreviewColorsFor(const ShopColors& colors);

// The visited-link swatch's colour: value 3, or purple when it is not set.
std::uint32_t VisitedLinkColor(const ShopColors& colors);

// The upload's body (merchant, password, zovaction=uploadcolors, colors).
std::string ColorsUploadBody(const std::string& account, const std::string& password,
                             const std::string& colors_text);

inline constexpr const char* kColorsNotChangedMessage =
    "Your color settings were not changed.  Please make sure that you have a connection to the Internet and "
    "that your password is correct.";

// Posts the colour text to the administration endpoint (nAdminURL) for the
// current account with AdminPassword(), under the busy cursor over `owner`.
// True when the service answered that the settings were changed; an error
// status (400 and above) is a failed upload whatever the page says. `status`,
// when given, receives the HTTP status (0 when no answer came); `message`,
// on a failed upload, the warning to show: kColorsNotChangedMessage, what
// happened and the address.
bool UploadShopColors(const std::string& colors_text, WindowHandle owner, long* status = nullptr,
                      std::string* message = nullptr);

// The caption and text that confirm an upload the service took.
inline constexpr const char* kColorsUploadedCaption = "Shopping Cart Configuration";
inline constexpr const char* kColorsUploadedText = "Your color settings have been uploaded.";

}  // namespace quillcart
