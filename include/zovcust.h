#pragma once

/* The export table of the zovcust library.
 *
 * Every text argument is a NUL-terminated string of Windows-1252 bytes in a
 * buffer the caller owns; sizes are not passed. The callers use 4,096 bytes
 * for button HTML, 512 bytes for addresses and folders, 500,000 bytes for
 * whole pages and 100,000 bytes for a new checkout page. Nothing the library
 * allocates crosses this boundary and no exception leaves an export.
 *
 * Exports that show a dialog need a display: without one that answers (no
 * DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM; a display that cannot be
 * reached, refuses the connection or does not answer within a few seconds;
 * a platform plugin that is not installed) they print one line on standard
 * error and return false (or 0); they never abort or hang the host process.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZOVCUST_EXTERN extern "C"
#else
#define ZOVCUST_EXTERN
#endif
#define ZOVCUST_API ZOVCUST_EXTERN __attribute__((visibility("default")))

/* Opens the merchant's order list page in the browser. True when opened;
 * false when the command was dropped or there is no merchant account. */
ZOVCUST_API bool ShowAccount(void);

/* Writes the address of the order list page into `url` (512 bytes). False
 * leaves the buffer as it was. */
ZOVCUST_API bool ShowOrders(char* url);

/* Opens the merchant administration page in the browser. */
ZOVCUST_API bool ShowAdmin(void);

/* Open the maker's support, tour and home pages; always true. */
ZOVCUST_API bool ShowSupport(void);
ZOVCUST_API bool ShowGuide(void);
ZOVCUST_API bool ShowWeb(void);

/* The About dialog; true (false only when no display can be had). */
ZOVCUST_API bool ShowAbout(void);

/* The button dialogs. `html` (4,096 bytes) holds the button's HTML, or the
 * empty text for a new button; `page` is the location of the page being
 * edited. True when the dialog closed with OK and `html` now holds the whole
 * new HTML; false leaves `html` untouched. */
ZOVCUST_API bool ShowPurchase(char* html, char* page);
ZOVCUST_API bool ShowGetOrder(char* html, char* page);
ZOVCUST_API bool ShowViewShop(char* html, char* page);

/* The store settings dialogs. ShowShipping: 1 when closed with OK, else 0.
 * ShowColors, ShowSecurity: the dialog's modal result; 0 when the command
 * did not run (or the password prompt was not confirmed). */
ZOVCUST_API int32_t ShowShipping(void);
ZOVCUST_API int32_t ShowColors(void);
ZOVCUST_API int32_t ShowSecurity(void);

/* Button lookups for the Dreamweaver extension; no dialog, no command frame.
 * FindHTMLValue: true when a field named `name` exists in `html`, its value
 * then in `value`. FindHTMLButton: true when a button input was found, its
 * description in `result`. */
ZOVCUST_API bool FindHTMLValue(char* html, char* name, char* value);
ZOVCUST_API bool FindHTMLButton(char* html, char* result);

/* Checkout pages: download into `html` (500,000 bytes), upload from it, and
 * generate a new one (100,000 bytes) for `editor` ("fp" or "dw"). */
ZOVCUST_API bool GetCheckoutForm(char* html);
ZOVCUST_API bool SetCheckoutForm(char* html);
ZOVCUST_API bool CreateCheckoutForm(char* html, char* editor);

/* Converts the page in `html` (500,000 bytes) in place for `editor` ("fp" or
 * "dw"). When the result would not fit, the page is left as it was. */
ZOVCUST_API void ConvertHTML(char* html, char* editor);

/* Writes the folder of the loaded library file, with its trailing separator,
 * into `dir` (512 bytes). */
ZOVCUST_API void GetDllPath(char* dir);
