// The order endpoint: the shopper's side of the sandbox. Purchase posts fill
// a cart, the cart page changes it, checkout shows the merchant's uploaded
// checkout page and its submit stores the order.

#include "sandbox/shop/shop_endpoint.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "services/encodings.h"
#include "services/http_client.h"
#include "services/text_ops.h"
#include "sandbox/shop/checkout.h"
#include "sandbox/shop/page.h"
#include "sandbox/shop/shopper_text.h"
#include "sandbox/shop/totals.h"

namespace quillcart::sandbox {
namespace {

// Reports whether the form carries a field of this name at all, even one with an empty value, by
// the flag FieldValue sets rather than by the value it returns.
bool Has(const Fields& form, std::string_view name) {
  bool present = false;
  FieldValue(form, name, &present);
  return present;
}

// The 28 uploaded colour values as HTML colours ("" for -1, the default).
std::vector<std::string> HtmlColours(const MerchantState* merchant) {
  // Starts with 28 empty slots, so a merchant with no uploaded colours, or none at all, gets the
  // defaults everywhere.
  std::vector<std::string> colours(28);
  if (!merchant || !merchant->has_colors) return colours;
  std::size_t start = 0;
  // Values are read in order, split at commas. A value outside 0..0xFFFFFF, such as the -1 that
  // means default, leaves its slot empty. For example, 255 becomes "#FF0000" and 16711680 becomes
  // "#0000FF".
  for (std::size_t i = 0; i < 28; ++i) {
    std::size_t end = merchant->colors.find(',', start);
    const long value = std::strtol(merchant->colors.substr(start, end - start).c_str(), nullptr, 10);
    if (value >= 0 && value <= 0xFFFFFF) {
      // A colour reference keeps red in its low byte.
      char text[8];
      std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(value & 0xFF),
                    static_cast<unsigned>((value >> 8) & 0xFF), static_cast<unsigned>((value >> 16) & 0xFF));
      colours[i] = text;
    }
    // A list shorter than 28 values stops here, and the slots after it stay empty, which means
    // default.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return colours;
}

// style="color:..;background:.." for a text and background colour, with
// the defaults of the cart's look where none was uploaded.
std::string Style(const std::string& text, const std::string& background, const char* text_default,
                  const char* background_default) {
  // An empty colour means none was uploaded for that slot, so the default passed by the caller is
  // used in its place.
  return " style=\"color:" + (text.empty() ? std::string(text_default) : text) +
         ";background:" + (background.empty() ? std::string(background_default) : background) + "\"";
}

std::string CartCookie(const std::string& id) {
  // A shop page lies on the merchant's site (or is opened from a file), so
  // every purchase post is cross-site: only a SameSite=None cookie comes
  // back with it, and browsers take that only when Secure (which they allow
  // on a loopback address, where the sandbox listens).
  return std::string(kCartCookie) + "=" + id + "; Path=/; HttpOnly; Secure; SameSite=None";
}

// Only the value is escaped. The name goes in as given, so every caller passes a fixed literal
// name.
std::string Hidden(const char* name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + HtmlEscape(value) + "\">\n";
}

// The select is named zovshipchoice, and each option's value is its index in totals.choices. Post
// reads that index back. The option at totals.choice starts selected. The shipping amount and any
// note follow the select, or stand alone when the merchant offers no choices.
std::string ShippingControl(const Totals& totals) {
  std::string html;
  if (!totals.choices.empty()) {
    html += "<select name=\"zovshipchoice\" size=\"1\" aria-label=\"Shipping method\">\n";
    for (std::size_t i = 0; i < totals.choices.size(); ++i) {
      html += "<option value=\"" + std::to_string(i) + "\"" + (i == totals.choice ? " selected" : "") + ">" +
              HtmlEscape(totals.choices[i]) + "</option>\n";
    }
    html += "</select> ";
  }
  html += totals.shipping.Text();
  if (!totals.shipping_note.empty()) html += " <small>" + HtmlEscape(totals.shipping_note) + "</small>";
  return html;
}

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The title and message are escaped here, so callers may pass text the shopper posted, such as an
// unknown merchant number. Callers pass {} as the cookie when no cart has been looked up yet.
Answer ShopRefusal(int status, const std::string& title, const std::string& message, const std::string& cookie) {
  Answer answer;
  answer.status = status;
  answer.set_cookie = cookie;
  answer.body = Page(HtmlEscape(title), "<h1>" + HtmlEscape(title) + "</h1>\n<p>" + HtmlEscape(message) +
                                             "</p>\n<p>Please use your browser's back button to continue.</p>");
  return answer;
}

// The cart's lines and amounts as a table, for the checkout and the
// confirmation: what is being bought, before the shopper gives anything.
std::string SummaryTable(const std::vector<CartLine>& lines, const Totals& totals) {
  // Descriptions, options and captions are escaped. Amounts come from Money::Text and go in as
  // they are.
  std::string html =
      "<table border=\"1\" cellpadding=\"3\">\n<caption>Your order</caption>\n"
      "<tr><th scope=\"col\">Quantity</th><th scope=\"col\">Item Number</th><th scope=\"col\">Description</th>"
      "<th scope=\"col\">Price</th><th scope=\"col\">Extended</th></tr>\n";
  for (const CartLine& line : lines) {
    html += "<tr><td>" + HtmlEscape(QuantityText(line.quantity)) + "</td><td>" + HtmlEscape(line.sku) + "</td><td>" +
            HtmlEscape(line.description);
    if (!line.options.empty()) html += "<br><small>" + HtmlEscape(line.options) + "</small>";
    if (!line.message.empty()) html += "<br><small>Message: " + HtmlEscape(line.message) + "</small>";
    html += "</td><td>" + line.UnitPrice().Text() + "</td><td>" + line.Extended().Text() + "</td></tr>\n";
  }
  auto row = [&html](const std::string& caption, const std::string& amount) {
    html += "<tr><th scope=\"row\" colspan=\"4\" align=\"right\">" + HtmlEscape(caption) + "</th><td>" + amount +
            "</td></tr>\n";
  };
  row("Sub Total:", totals.sub_total.Text());
  // The discount is shown as zero minus the discount, so a discount of 500 cents reads as a
  // negative amount under its caption.
  if (totals.discount.cents() != 0) row(totals.discount_caption, (Money() - totals.discount).Text());
  std::string shipping = totals.shipping.Text();
  // With shipping choices, the row names the chosen method before its amount. The index comes from
  // ComputeTotals, the same way ShippingControl selects it.
  if (!totals.choices.empty()) shipping = HtmlEscape(totals.choices[totals.choice]) + ": " + shipping;
  row(totals.shipping_prompt.empty() ? "Shipping:" : totals.shipping_prompt, shipping);
  if (!totals.handling_caption.empty()) row(totals.handling_caption, totals.handling.Text());
  if (!totals.insurance_caption.empty()) row(totals.insurance_caption, totals.insurance.Text());
  row("Total:", "<b>" + totals.total.Text() + "</b>");
  return html + "</table>\n";
}

// Eight hex digits come from one 32-bit draw of the shared random device, so "Q-" plus eight
// digits plus the terminator fits in the 16 bytes.
std::string NewOrderNumber() {
  static std::random_device device;
  char text[16];
  std::snprintf(text, sizeof text, "Q-%08X", static_cast<unsigned>(device()));
  return text;
}

// Gives the time in UTC to the minute, year-month-day first, and uses the POSIX gmtime_r to fill a
// local struct.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

// The fields of a checkout post that the shopper typed or chose, to give
// back to the page when it is shown again. Card and account numbers are
// not sent back: the shopper types them again.
Fields TypedFields(const Fields& form) {
  // Leaves out the merchant fields, the submit, the shipping choice and the shown total. The
  // re-rendered page supplies those itself, and a stale zovtotal put back would defeat the total
  // check in Post.
  Fields typed;
  for (const auto& [name, value] : form) {
    if (name == "merchant" || name == "merchantname" || name == "checkout" || name == "zovshipchoice" ||
        name == "zovtotal" || HoldsCardOrAccountNumber(name)) {
      continue;
    }
    typed.emplace_back(name, value);
  }
  return typed;
}

// A script, added after the uploaded form, that names every control by its
// label on the page (the uploaded markup is the merchant's, kept as it is)
// and puts back what the shopper typed.
std::string CheckoutScript(const std::vector<CheckoutField>& fields, const Fields& typed) {
  // Each pair is written as a JavaScript array literal through JsString. Labels come from the
  // checkout's parsed fields, and values come from the shopper's previous post.
  std::string labels, values;
  for (const CheckoutField& field : fields) {
    labels += (labels.empty() ? "" : ",\n") + std::string("[") + JsString(field.name) + ", " + JsString(field.label) + "]";
  }
  for (const auto& [name, value] : typed) {
    values += (values.empty() ? "" : ",\n") + std::string("[") + JsString(name) + ", " + JsString(value) + "]";
  }
  // A control keeps any aria-label or label element of its own. Typed values tick a checkbox or
  // radio only when its value matches, and they never overwrite hidden or submit controls.
  return "<script>\n(function () {\n"
         "  var labels = [" + labels + "];\n"
         "  var typed = [" + values + "];\n"
         "  labels.forEach(function (pair) {\n"
         "    document.getElementsByName(pair[0]).forEach(function (control) {\n"
         "      if (!control.hasAttribute('aria-label') && !(control.labels && control.labels.length))\n"
         "        control.setAttribute('aria-label', pair[1]);\n"
         "    });\n"
         "  });\n"
         "  typed.forEach(function (pair) {\n"
         "    document.getElementsByName(pair[0]).forEach(function (control) {\n"
         "      if (control.type === 'checkbox' || control.type === 'radio') control.checked = control.value === pair[1];\n"
         "      else if (control.type !== 'hidden' && control.type !== 'submit') control.value = pair[1];\n"
         "    });\n"
         "  });\n"
         "})();\n</script>\n";
}

}  // namespace

// Returns the refusal text from ComputeTotals, which is empty when the cart may stand. An unknown
// merchant is judged with empty shipping settings.
std::string ShopEndpoint::Refusal(const std::string& merchant, const Cart& cart) const {
  const MerchantState* held = shop_.Find(merchant);
  return ComputeTotals(cart.lines, held ? held->shipping : Fields(), cart.shipping_choice).refusal;
}

// placed_cart is the "id:merchant" key built in Post. It is split at its first colon, and a key
// without a colon clears nothing.
void ShopEndpoint::ClearCart(const std::string& placed_cart) {
  const std::size_t colon = placed_cart.find(':');
  if (colon != std::string::npos) shop_.carts.Clear(placed_cart.substr(0, colon), placed_cart.substr(colon + 1));
}

// Colour slots are used in pairs, text then background: 0/1 for the page, 4/5 for the heading and
// 6/7 for column heads. The summary rows use 8 upward, and 22/23 and 24/25 are used near the foot.
Answer ShopEndpoint::CartAnswer(const std::string& merchant, Cart& cart, const std::string& note, int status) const {
  auto it = shop_.state.merchants.find(merchant);
  const MerchantState* held = it == shop_.state.merchants.end() ? nullptr : &it->second;
  const std::vector<std::string> c = HtmlColours(held);
  const Totals totals = ComputeTotals(cart.lines, held ? held->shipping : Fields(), cart.shipping_choice);

  std::string html = "<div" + Style(c[0], c[1], "#000000", "#FFFFFF") + ">\n";
  if (!note.empty()) html += "<p role=\"alert\"><b>" + HtmlEscape(note) + "</b></p>\n";
  // One form: Check Out takes the quantities and the shipping choice as
  // they stand, so nothing chosen is lost without Update Cart.
  html += "<h1" + Style(c[4], c[5], "#FFFF00", "#000080") + ">Your Shopping Cart</h1>\n";
  html += "<form method=\"POST\" action=\"" + std::string(kOrderPath) + "\">\n" + Hidden("merchant", merchant) +
          Hidden("zovaction", "updatecart") + "<table border=\"0\" cellpadding=\"3\" width=\"100%\">\n";
  const std::string heading = Style(c[6], c[7], "#FFFFFF", "#0000FF");
  html += "<tr>";
  for (const char* title : {"Line", "Quantity", "Item Number", "Description", "Price", "Extended", "Remove"}) {
    html += "<th scope=\"col\"" + heading + ">" + title + "</th>";
  }
  html += "</tr>\n";
  // An empty cart still gets the whole form and totals table, with one row that spans all seven
  // columns.
  if (cart.lines.empty()) html += "<tr><td colspan=\"7\">Your cart is empty.</td></tr>\n";
  for (std::size_t i = 0; i < cart.lines.size(); ++i) {
    const CartLine& line = cart.lines[i];
    const std::string n = std::to_string(i);
    const std::string quantity = QuantityText(line.quantity);
    const std::string product = HtmlEscape(line.description.empty() ? line.sku : line.description);
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td>";
    // A locked line shows its quantity as plain text with no qtyN input. Post's update likewise
    // changes only lines that are not locked, so a forged qtyN for a locked line is ignored.
    html += line.locked ? HtmlEscape(quantity)
                        : "<input type=\"text\" name=\"qty" + n + "\" size=\"4\" value=\"" + quantity +
                              "\" aria-label=\"Quantity of " + product + "\">";
    html += "</td><td>" + HtmlEscape(line.sku) + "</td><td>" + HtmlEscape(line.description);
    if (!line.options.empty()) html += "<br><small>" + HtmlEscape(line.options) + "</small>";
    if (!line.message.empty()) html += "<br><small>Message: " + HtmlEscape(line.message) + "</small>";
    html += "</td><td>" + line.UnitPrice().Text() + "</td><td>" + line.Extended().Text() + "</td>";
    // The checkbox is named removeN after the line's index, and Post skips that line when the
    // field is present at all.
    html += "<td><input type=\"checkbox\" name=\"remove" + n + "\" value=\"yes\" aria-label=\"Remove " + product +
            "\"></td></tr>\n";
  }
  auto summary = [&](const std::string& caption, const std::string& amount_html, std::size_t colour) {
    // A summary row without uploaded colours of its own falls back to the page's colours in slots
    // 0 and 1, and then to black on white.
    const std::string style = Style(c[colour], c[colour + 1], c[0].empty() ? "#000000" : c[0].c_str(),
                                    c[1].empty() ? "#FFFFFF" : c[1].c_str());
    html += "<tr><td colspan=\"5\" align=\"right\"" + style + "><b>" + HtmlEscape(caption) + "</b></td><td colspan=\"2\"" +
            style + "><b>" + amount_html + "</b></td></tr>\n";
  };
  summary("Sub Total:", totals.sub_total.Text(), 8);
  if (totals.discount.cents() != 0) summary(totals.discount_caption, (Money() - totals.discount).Text(), 18);
  // The shipping row, with its choice control, appears only when the cart has lines.
  if (!cart.lines.empty()) summary(totals.shipping_prompt.empty() ? "Shipping:" : totals.shipping_prompt,
                                   ShippingControl(totals), 12);
  if (!totals.handling_caption.empty()) summary(totals.handling_caption, totals.handling.Text(), 14);
  if (!totals.insurance_caption.empty()) summary(totals.insurance_caption, totals.insurance.Text(), 16);
  summary("Total:", totals.total.Text(), 20);
  html += "</table>\n<p><input type=\"submit\" value=\"Update Cart\">";
  // Check Out is offered only for a non-empty cart that meets the minimum and has no refusal. Post
  // checks the same conditions again, since a post can name zovcheckout without this button.
  if (!cart.lines.empty() && totals.minimum_met && totals.refusal.empty()) {
    html += "\n<input type=\"submit\" name=\"zovcheckout\" value=\"Check Out\">";
  }
  html += "</p>\n</form>\n";
  if (!totals.minimum_met) html += "<p><b>" + HtmlEscape(totals.minimum_message) + "</b></p>\n";
  // A refusal that is already shown as the note at the top is not repeated here.
  if (!totals.refusal.empty() && totals.refusal != note) html += "<p><b>" + HtmlEscape(totals.refusal) + "</b></p>\n";
  html += "<div" + Style(c[22], c[23], "#000000", "#EBEBEB") + ">\n";
  if (IsWebAddress(cart.continue_url)) {
    html += "<p><a href=\"" + HtmlEscape(cart.continue_url) + "\">Continue Shopping</a></p>\n";
  }
  html += "</div>\n<p" + Style(c[24], c[25], "#FFFF00", "#000080") +
          ">This is the local sandbox of the shopping-cart service: nothing is charged or shipped.</p>\n</div>";
  Answer answer;
  answer.status = status;
  answer.body = Page("Your Shopping Cart", html);
  return answer;
}

Answer ShopEndpoint::CheckoutPage(const std::string& merchant, Cart& cart, const Fields& typed, const std::string& note,
                                  int status) const {
  auto it = shop_.state.merchants.find(merchant);
  // Answers 409 when the merchant is unknown or has uploaded no checkout page. No cookie is set,
  // and Post adds one through with_cookie.
  if (it == shop_.state.merchants.end() || !it->second.has_checkout) {
    return ShopRefusal(409, "No checkout page", "The merchant has uploaded no checkout page yet.", {});
  }
  const Totals totals = ComputeTotals(cart.lines, it->second.shipping, cart.shipping_choice);
  const std::string prompt = HtmlEscape(totals.shipping_prompt.empty() ? "Shipping:" : totals.shipping_prompt);
  // The total shown goes back with the submit: the order is placed only at
  // the total the shopper saw.
  const std::string control = ShippingControl(totals) + " &nbsp; Order total: " + totals.total.Text() +
                              "<input type=\"hidden\" name=\"zovtotal\" value=\"" + totals.total.Text() + "\">";
  const std::string& uploaded = it->second.checkout_html;
  // The merchant's markup is passed through WithoutDesignerNote, and then FillShippingPlaceholders
  // puts in the escaped prompt and the shipping control, including the hidden zovtotal.
  const std::string form = FillShippingPlaceholders(WithoutDesignerNote(uploaded), prompt, control);
  std::string before = "<h1>Checkout</h1>\n" + SummaryTable(cart.lines, totals);
  if (!note.empty()) before += "<p role=\"alert\"><b>" + HtmlEscape(note) + "</b></p>\n";
  // The required fields and labels are parsed from the uploaded markup as stored, not from the
  // filled form.
  const std::string after = CheckoutScript(CheckoutFields(uploaded), typed);
  Answer answer;
  answer.status = status;
  // Lowercasing keeps the length, so positions found in lower index the same characters in form.
  // This makes the body tags found regardless of case.
  std::string lower = form;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::size_t body = lower.find("<body");
  const std::size_t body_end = body == std::string::npos ? body : lower.find('>', body);
  const std::size_t body_close = lower.rfind("</body");
  // For example, in "<HTML><BODY>x</BODY></HTML>", body_end is 11 and body_close is 13. The page
  // becomes "<HTML><BODY>", a newline, the summary, "x", the script, and then "</BODY></HTML>".
  if (body_end != std::string::npos && body_close != std::string::npos && body_close > body_end) {
    // A whole page of the merchant's: ours goes inside its body.
    answer.body = form.substr(0, body_end + 1) + "\n" + before + form.substr(body_end + 1, body_close - body_end - 1) +
                  after + form.substr(body_close);
  } else {
    // Markup without a usable body pair, such as a bare form or a close tag before the open tag,
    // is wrapped in the sandbox's own page instead.
    answer.body = Page("Checkout", before + form + after);
  }
  return answer;
}

// Nothing is stored here. The order travels back in the Answer with new_order set and the merchant
// named, and placed_cart names the cart by its "id:merchant" key for ClearCart.
Answer ShopEndpoint::PlaceOrder(const std::string& merchant, const std::string& cart_key, Cart& cart, const Fields& form) {
  auto it = shop_.state.merchants.find(merchant);
  const Totals totals =
      ComputeTotals(cart.lines, it == shop_.state.merchants.end() ? Fields() : it->second.shipping, cart.shipping_choice);
  Order order;
  order.kind = "checkout";
  order.zovkey = "absent";
  const std::string number = NewOrderNumber();
  const std::string when = NowText();
  order.fields.emplace_back("ordernumber", number);
  order.fields.emplace_back("ordered", when);
  // The submit, the shipping choice and the shown total are control fields and are not kept as
  // posted. The chosen method is recorded in the shipping field below.
  for (const auto& [name, value] : WithShippingAsBilling(form)) {
    if (name == "checkout" || name == "zovshipchoice" || name == "zovtotal") continue;
    // The sandbox keeps no whole card or account number.
    order.fields.emplace_back(name, HoldsCardOrAccountNumber(name) ? MaskNumber(value) : value);
  }
  for (std::size_t i = 0; i < cart.lines.size(); ++i) {
    const CartLine& line = cart.lines[i];
    // Each line is recorded as quantity " x " sku description, then options in brackets and the
    // message, then " @ " unit price " = " extended price.
    std::string text = QuantityText(line.quantity) + " x " + line.sku + " " + line.description;
    if (!line.options.empty()) text += " (" + line.options + ")";
    if (!line.message.empty()) text += " message: " + line.message;
    text += " @ " + line.UnitPrice().Text() + " = " + line.Extended().Text();
    // Item fields are numbered from 1, as item1, item2 and so on, in cart order.
    order.fields.emplace_back("item" + std::to_string(i + 1), text);
  }
  order.fields.emplace_back("subtotal", totals.sub_total.Text());
  // Unlike the tables, the stored discount keeps its own sign and is not negated.
  if (totals.discount.cents() != 0) order.fields.emplace_back("discount", totals.discount.Text());
  std::string shipping = totals.shipping.Text();
  if (!totals.choices.empty()) shipping = totals.choices[totals.choice] + " " + shipping;
  order.fields.emplace_back("shipping", shipping);
  if (!totals.handling_caption.empty()) order.fields.emplace_back("handling", totals.handling.Text());
  if (!totals.insurance_caption.empty()) order.fields.emplace_back("insurance", totals.insurance.Text());
  order.fields.emplace_back("total", totals.total.Text());

  std::string html = "<h1>Order received</h1>\n<p>Thank you. Your order of " + totals.total.Text() +
                     " has been received by merchant " + HtmlEscape(merchant) + ".</p>\n<p>Order number: " + number +
                     "<br>\nPlaced: " + when + "</p>\n" + SummaryTable(cart.lines, totals);
  if (IsWebAddress(cart.continue_url)) {
    html += "<p><a href=\"" + HtmlEscape(cart.continue_url) + "\">Continue Shopping</a></p>\n";
  }
  Answer answer;
  answer.new_order = true;
  answer.merchant = merchant;
  answer.order = std::move(order);
  answer.placed_cart = cart_key;
  answer.body = Page("Order received", html);
  return answer;
}

// Flow: find the merchant, then the cookie's cart for it. An add-item post returns early.
// Otherwise the post applies any cart update and then any shipping choice, and then either shows
// checkout, places the order, or shows the cart. Every answer after the cart lookup sends the cart
// cookie again.
Answer ShopEndpoint::Post(const Fields& posted, const std::string& cookie_header, const std::string& referer) {
  const Fields form = ShopperFields(posted);
  const std::string number = FieldValue(form, "merchant");
  if (number.empty()) return ShopRefusal(400, "Bad request", "The form names no merchant.", {});
  // Both refusals happen before any cart is looked up, so neither sets a cookie.
  if (!shop_.accounts.Find(number)) return ShopRefusal(400, "Bad request", "Unknown merchant: " + number, {});

  std::string id = CartIdFromCookie(cookie_header);
  // This is a reference into the store's carts, so each change made below stays with the cart for
  // this cookie id and merchant.
  Cart& cart = shop_.carts.For(id, number);
  const std::string cookie = CartCookie(id);
  const std::string action = FieldValue(form, "zovaction");
  auto with_cookie = [&cookie](Answer answer) {
    answer.set_cookie = cookie;
    return answer;
  };

  // An image button posts its name with ".x" and ".y" added, so additem.x counts as an add as
  // well.
  if (Has(form, "additem") || Has(form, "additem.x")) {
    auto it = shop_.state.merchants.find(number);
    // force is true only when the merchant's uploaded security has level "force". It is passed on
    // to ReadPurchase together with the merchant's key.
    const bool force = it != shop_.state.merchants.end() && it->second.has_security && it->second.level == "force";
    CartLine line;
    std::string message;
    // Added to a copy: a line that takes the order out of range leaves the
    // cart as it was.
    Cart changed = cart;
    if (!ReadPurchase(form, shop_.KeyFor(number), force, line, message) || !AddLine(changed, std::move(line), message)) {
      return ShopRefusal(400, "Not added to your cart", message, cookie);
    }
    // The totals are judged on the changed copy, so a line that ComputeTotals refuses is reported,
    // and the stored cart keeps its previous lines.
    if (message = Refusal(number, changed); !message.empty()) {
      return ShopRefusal(400, "Not added to your cart", message, cookie);
    }
    cart = std::move(changed);
    // Continue Shopping goes where the button says, else back to the page
    // the purchase came from (as much of its address as the browser sent).
    const std::string continue_url = FieldValue(form, "continue_shopping");
    if (!continue_url.empty()) {
      cart.continue_url = continue_url;
    } else if (IsWebAddress(referer)) {
      cart.continue_url = referer;
    }
    // With zov_no_shopping_cart set to "yes", the shopper gets a short confirmation with a link to
    // view the cart instead of the cart page itself. The merchant number in the link is
    // URL-encoded and then HTML-escaped.
    if (FieldValue(form, "zov_no_shopping_cart") == "yes") {
      return with_cookie(Answer{.body = Page("Added to your cart",
                                             "<p>The item is in your cart.</p>\n<p><a href=\"" +
                                                 std::string(kOrderPath) + "?merchant=" + HtmlEscape(UrlEncode(number)) +
                                                 "&amp;zovaction=viewshopcart\">View your cart</a></p>")});
    }
    return with_cookie(CartAnswer(number, cart, ""));
  }

  // A checkout request may come as the zovaction value or as the cart page's Check Out button. The
  // cart update below still runs first, so the quantities on the page are taken.
  const bool to_checkout = action == "checkoutpage" || Has(form, "zovcheckout");
  if (action == "updatecart") {
    // The cart is rebuilt line by line. Removed lines and lines set to zero are dropped, and other
    // lines keep their place.
    std::vector<CartLine> lines;
    for (std::size_t i = 0; i < cart.lines.size(); ++i) {
      const std::string n = std::to_string(i);
      if (Has(form, "remove" + n)) continue;
      CartLine line = cart.lines[i];
      bool present = false;
      const std::string quantity = TrimBlanks(FieldValue(form, "qty" + n, &present));
      // A quantity of nothing takes the line out, as Remove does.
      if (present && !line.locked && ParseScaled(quantity, 3) == std::optional<std::int64_t>(0)) continue;
      std::string message;
      // A quantity that does not parse answers 400 at once. cart.lines has not been touched yet,
      // so the whole update is dropped.
      if (present && !line.locked && !ParseQuantity(quantity, line.whole_only, line.quantity, message)) {
        return with_cookie(CartAnswer(number, cart, message, 400));
      }
      lines.push_back(std::move(line));
    }
    // The new lines are tried in place, and on a refusal the second swap restores the old ones. On
    // success, the old lines leave with the local vector.
    std::swap(cart.lines, lines);
    if (const std::string refusal = Refusal(number, cart); !refusal.empty()) {
      std::swap(cart.lines, lines);
      Answer answer = CartAnswer(number, cart, refusal, 400);
      answer.set_cookie = cookie;
      return answer;
    }
  }
  // A post that carries any field named checkout counts as the submit of the merchant's checkout
  // form, which places the order.
  const bool submit = Has(form, "checkout");
  bool choice_present = false;
  const std::string choice = FieldValue(form, "zovshipchoice", &choice_present);
  std::size_t chosen = cart.shipping_choice;
  // The index must be a whole number from 0 to 1000. It is tried on the cart and then put back, so
  // a refused choice answers 400 with the cart unchanged.
  if (choice_present) {
    const auto index = ParseScaled(choice, 0);
    if (!index || *index < 0 || *index > 1000) {
      return ShopRefusal(400, "Bad request", "The shipping choice \"" + choice + "\" is not understood.", cookie);
    }
    const std::size_t before = cart.shipping_choice;
    cart.shipping_choice = static_cast<std::size_t>(*index);
    const std::string refusal = Refusal(number, cart);
    cart.shipping_choice = before;
    if (!refusal.empty()) return with_cookie(CartAnswer(number, cart, refusal, 400));
    chosen = static_cast<std::size_t>(*index);
  }
  // On a submit, the stored choice keeps its old value until after the total check below, because
  // that check compares against the old choice's total.
  if (!submit) cart.shipping_choice = chosen;

  if (to_checkout || submit) {
    // These checks repeat what the cart page shows, since a post can arrive here without its Check
    // Out button.
    if (cart.lines.empty()) return ShopRefusal(409, "Your cart is empty", "There is nothing to check out.", cookie);
    auto it = shop_.state.merchants.find(number);
    const Fields settings = it == shop_.state.merchants.end() ? Fields() : it->second.shipping;
    const Totals totals = ComputeTotals(cart.lines, settings, chosen);
    if (!totals.minimum_met) return ShopRefusal(409, "Minimum not reached", totals.minimum_message, cookie);
    if (!totals.refusal.empty()) return ShopRefusal(409, "Order not taken", totals.refusal, cookie);
    if (!submit) return with_cookie(CheckoutPage(number, cart, {}, "", 200));

    // The order stands only at the total on the page the shopper
    // confirmed: a changed shipping choice (or a cart changed meanwhile)
    // shows the new total first.
    bool total_present = false;
    const std::string shown_total = FieldValue(form, "zovtotal", &total_present);
    // Without a posted zovtotal, the shown total is the one at the cart's previous choice. For
    // example, if choice 0 gives 10.00 and the post picks choice 1 at 12.00, the totals differ,
    // and the page is shown again with 409.
    const std::string shown =
        total_present ? shown_total : ComputeTotals(cart.lines, settings, cart.shipping_choice).total.Text();
    // From here the new choice is kept, so the checkout page shown again displays it and its
    // total.
    cart.shipping_choice = chosen;
    if (totals.total.Text() != shown) {
      return with_cookie(CheckoutPage(number, cart, TypedFields(form),
                                      "Your order total is now " + totals.total.Text() +
                                          ". Please check it and confirm your order again.",
                                      409));
    }
    // Required fields come from the uploaded checkout markup, and an unknown merchant is checked
    // against empty markup.
    const std::vector<std::string> missing =
        MissingRequiredFields(CheckoutFields(it == shop_.state.merchants.end() ? std::string() : it->second.checkout_html),
                              form);
    if (!missing.empty()) {
      std::string names;
      // Missing names are joined with ", " into a single note, and the page is shown again with
      // the shopper's typed fields and status 422.
      for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
      return with_cookie(CheckoutPage(number, cart, TypedFields(form), "Please fill in: " + names + ".", 422));
    }
    // The cart key joins the cookie id and the merchant number with a colon, the form that
    // ClearCart splits.
    return with_cookie(PlaceOrder(number, id + ":" + number, cart, form));
  }

  // Everything else, such as a plain view, an update or a new shipping choice without checkout,
  // answers with the cart page.
  return with_cookie(CartAnswer(number, cart, ""));
}

}  // namespace quillcart::sandbox
