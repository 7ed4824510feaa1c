/* A host program in plain C, without Qt, as the page editors are: it calls
 * every export of zovcust once, with the buffers the real callers give, and
 * prints one line per export ("ShowAbout false"), then "done". A host that
 * a library call ends never prints "done". */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zovcust.h"

static char html[500000];
static char page[512];
static char field[256];
static char value[4096];

static void Clear(void) {
  memset(html, 0, sizeof html);
  strcpy(page, "c:\\");
}

static void Bool(const char* name, bool result) { printf("%s %s\n", name, result ? "true" : "false"); }

static void Int(const char* name, int32_t result) { printf("%s %d\n", name, (int)result); }

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  static const char kButton[] =
      "<form method=\"POST\" action=\"x\"><input type=\"hidden\" name=\"merchant\" value=\"1234\">"
      "<input type=\"submit\" value=\"Buy\"></form>";
  static const char kPage[] = "<html><body><p>A page</p></body></html>";

  Clear(); Bool("ShowAccount", ShowAccount());
  Clear(); Bool("ShowOrders", ShowOrders(page));
  Clear(); Bool("ShowAdmin", ShowAdmin());
  Clear(); Bool("ShowSupport", ShowSupport());
  Clear(); Bool("ShowGuide", ShowGuide());
  Clear(); Bool("ShowWeb", ShowWeb());
  Clear(); Bool("ShowAbout", ShowAbout());
  Clear(); Bool("ShowPurchase", ShowPurchase(html, page));
  Clear(); Bool("ShowGetOrder", ShowGetOrder(html, page));
  Clear(); Bool("ShowViewShop", ShowViewShop(html, page));
  Clear(); Int("ShowShipping", ShowShipping());
  Clear(); Int("ShowColors", ShowColors());
  Clear(); Int("ShowSecurity", ShowSecurity());
  Clear(); strcpy(html, kButton); strcpy(field, "merchant");
  Bool("FindHTMLValue", FindHTMLValue(html, field, value));
  Clear(); strcpy(html, kButton); Bool("FindHTMLButton", FindHTMLButton(html, value));
  Clear(); Bool("GetCheckoutForm", GetCheckoutForm(html));
  Clear(); strcpy(html, kPage); Bool("SetCheckoutForm", SetCheckoutForm(html));
  Clear(); strcpy(value, "fp"); Bool("CreateCheckoutForm", CreateCheckoutForm(html, value));
  Clear(); strcpy(html, kPage); strcpy(value, "fp"); ConvertHTML(html, value);
  printf("ConvertHTML %s\n", strcmp(html, kPage) == 0 ? "unchanged" : "changed");
  Clear(); GetDllPath(page); printf("GetDllPath %s\n", page[0] ? "written" : "empty");
  printf("done\n");
  return 0;
}
