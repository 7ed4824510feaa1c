/*
 * Works out a cart's totals from the five uploaded setting texts, each split by ParseSettingText
 * into names and values. ComputeTotals sums the lines through Sum (all lines, then the lines that
 * do not ship free) and derives the discount, shipping, handling, insurance and the minimum-order
 * check from those sums; CheckAmounts then fills the refusal. Every amount is an integer: money in
 * cents, quantities and weights in thousandths, rates read with four decimals, so each product
 * goes through MulDivRound with a power-of-ten divisor. CommaInSettings checks the same texts on
 * its own.
 */
#include "sandbox/shop/totals.h"

#include <algorithm>
#include <optional>

namespace quillcart::sandbox {

// Row order matters: the n-th '0' or '1' in the service flags of shipping method 5 selects row n.
const CarrierRate kCarrierStandIn[11] = {
    {"UPS Next Day Air Early A.M.\xAE", 5500, 450}, {"UPS Next Day Air\xAE", 3500, 400},
    {"UPS Next Day Air Saver\xAE", 3000, 350},      {"UPS 2nd Day Air A.M.\xAE", 2200, 250},
    {"UPS 2nd Day Air\xAE", 1800, 200},             {"UPS 3 Day Select\xAE", 1200, 150},
    {"UPS Ground", 800, 75},                        {"UPS Standard to Canada", 1500, 150},
    {"UPS Worldwide ExpressSM", 6000, 600},         {"UPS Worldwide Express PlusSM", 8000, 650},
    {"UPS Worldwide ExpeditedSM", 5000, 500},
};

namespace {

enum class Measure { kTotal, kQuantity, kWeight };

struct Amounts {
  std::int64_t total = 0;     // cents (held at the 64-bit ends, never wrapped)
  std::int64_t quantity = 0;  // thousandths
  std::int64_t weight = 0;    // thousandths
  // Set once any line passes the filter, even a line of zero quantity; the discount, shipping and
  // minimum steps test this rather than the sums.
  bool any = false;

  std::int64_t Of(Measure measure) const {
    return measure == Measure::kTotal ? total : measure == Measure::kQuantity ? quantity : weight;
  }
};

// Decimal places of a measure's text: two for money, three for quantity and weight, matching the
// units held in Amounts.
int ScaleOf(Measure measure) { return measure == Measure::kTotal ? 2 : 3; }

template <typename Keep>
Amounts Sum(const std::vector<CartLine>& lines, Keep keep) {
  Amounts amounts;
  for (const CartLine& line : lines) {
    if (!keep(line)) continue;
    amounts.any = true;
    // Each line's amount is already rounded to cents by Extended, so the total is the sum of
    // rounded line amounts.
    amounts.total = SaturatingAdd(amounts.total, line.Extended().cents());
    amounts.quantity = SaturatingAdd(amounts.quantity, line.quantity);
    // Unit weight times quantity, both in thousandths, divided by 1000 to stay in thousandths:
    // 2.500 (2500) times 3 units (3000) gives 7500.
    amounts.weight = SaturatingAdd(amounts.weight, MulDivRound(line.weight, line.quantity, 1000));
  }
  return amounts;
}

std::string Get(const std::map<std::string, std::string>& fields, const char* name) {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

// Text that Money::Parse refuses counts as zero cents.
Money MoneyOr0(const std::string& text) { return Money::Parse(text).value_or(Money()); }

// rate (a decimal per unit) times a measure, in cents.
Money RateTimes(const std::string& rate_text, std::int64_t measure, int scale) {
  const std::int64_t rate = ParseScaled(rate_text, 4).value_or(0);
  // The rate carries four decimals and the measure `scale`, and cents keep two, so the divisor is
  // 10^(scale+2). Example: rate 0.5 (5000) times 2.000 pounds (2000) over 100000 gives 100 cents.
  std::int64_t denominator = 100;
  for (int i = 0; i < scale; ++i) denominator *= 10;
  return Money::Cents(MulDivRound(rate, measure, denominator));
}

// The list entries of a list text: split at CR LF, CR or LF.
std::vector<std::string> ListEntries(std::string_view text) {
  std::vector<std::string> entries;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF counts as one break; a lone CR or LF each ends an entry, so two breaks in a row give
      // an empty entry.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      entries.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  // A last entry with no break after it still counts, but a trailing break adds no empty entry.
  if (!current.empty()) entries.push_back(current);
  return entries;
}

// "Standard Ground = $5;" as its name and rate.
void SplitChoice(const std::string& entry, std::string& name, Money& rate) {
  const std::size_t mark = entry.find(" = $");
  if (mark == std::string::npos) {
    name = entry;
    rate = Money();
    return;
  }
  name = entry.substr(0, mark);
  std::string rate_text = entry.substr(mark + 4);
  // The character dropped is the entry's last, expected to be the closing ';' of "$5;".
  if (!rate_text.empty()) rate_text.pop_back();
  rate = MoneyOr0(rate_text);
}

// The charge of a chart text (";0-5;10-7.5;" or "Name;0-5;"): the row with
// the largest break point at or below the measure.
Money ChartCharge(std::string_view chart, std::int64_t measure, int scale) {
  // When no row has a break point at or below the measure, the charge stays zero.
  std::optional<std::int64_t> best_break;
  Money best;
  // Rows sit between semicolons, so the text before the first ';' (a chart's name) is skipped and
  // a last row with no closing ';' is never read.
  std::size_t start = chart.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = chart.find(';', start + 1);
    if (end == std::string_view::npos) break;
    const std::string_view row = chart.substr(start + 1, end - start - 1);
    const std::size_t dash = row.find('-');
    if (dash != std::string_view::npos) {
      const auto point = ParseScaled(row.substr(0, dash), scale);
      const auto charge = Money::Parse(row.substr(dash + 1));
      // With `>=`, a later row with an equal break point replaces an earlier one. Example:
      // ";0-5;10-7.5;" by total gives 7.50 at a total of 12.00 (1200 against 1000) and 5.00 at
      // 9.00.
      if (point && charge && *point <= measure && (!best_break || *point >= *best_break)) {
        best_break = point;
        best = *charge;
      }
    }
    // The closing ';' of one row is the opening ';' of the next.
    start = end;
  }
  return best;
}

// Any other word, the empty one too, takes the method's own default measure passed in `otherwise`.
Measure ShippingMeasure(const std::string& word, Measure otherwise) {
  if (word == "byweight") return Measure::kWeight;
  if (word == "byquantity") return Measure::kQuantity;
  if (word == "bytotal") return Measure::kTotal;
  return otherwise;
}

// Anything but "1" or "2" takes the first measure; callers pass the measures in the order their
// setting numbers them, which differs between the discount and the minimum.
Measure IndexMeasure(const std::string& index, Measure zero, Measure one, Measure two) {
  if (index == "1") return one;
  if (index == "2") return two;
  return zero;
}

// Handling and insurance: flat, or a base and a rate per dollar, unit or
// pound; at least the minimum.
Money Charge(const std::map<std::string, std::string>& fields, const Amounts& all) {
  // Type 1 charges per dollar of the whole cart's total, 2 per unit, 3 per pound; any other type
  // leaves only the base. The sums used include the lines that ship free.
  const std::string type = Get(fields, "type");
  Money charge = MoneyOr0(Get(fields, "base"));
  if (type == "1") charge += RateTimes(Get(fields, "rate"), all.total, 2);
  if (type == "2") charge += RateTimes(Get(fields, "rate"), all.quantity, 3);
  if (type == "3") charge += RateTimes(Get(fields, "rate"), all.weight, 3);
  // The minimum is a floor: a charge below it is raised to it, even with no base and no rate.
  return std::max(charge, MoneyOr0(Get(fields, "minimum")));
}

void Shipping(const std::map<std::string, std::string>& fields, const Amounts& shipped, std::size_t choice,
              Totals& totals) {
  // The type is read with no decimals; a type that does not parse is method 0, and one outside 0
  // to 5 sets no shipping at all.
  totals.method = static_cast<int>(ParseScaled(Get(fields, "type"), 0).value_or(0));
  // An out-of-range choice falls back to 0, and so does any choice when there are no choices.
  auto choose = [&](std::size_t count) { totals.choice = choice < count ? choice : 0; };
  switch (totals.method) {
    case 0: {  // the shopper picks a named charge
      totals.shipping_prompt = "Shipping Method:";
      const auto entries = ListEntries(Get(fields, "chart"));
      std::vector<Money> rates;
      for (const std::string& entry : entries) {
        std::string name;
        Money rate;
        SplitChoice(entry, name, rate);
        totals.choices.push_back(name + " (" + rate.Text() + ")");
        rates.push_back(rate);
      }
      choose(rates.size());
      // With no entries the shipping stays zero while the prompt is still set.
      if (!rates.empty()) totals.shipping = rates[totals.choice];
      break;
    }
    case 1: {  // a base rate and a rate per unit, at least the minimum
      totals.shipping_prompt = Get(fields, "message");
      const Measure measure = ShippingMeasure(Get(fields, "shipping"), Measure::kWeight);
      totals.shipping = MoneyOr0(Get(fields, "base")) +
                        RateTimes(Get(fields, "rate"), shipped.Of(measure), ScaleOf(measure));
      // The minimum here bounds the base plus the unit charge together.
      totals.shipping = std::max(totals.shipping, MoneyOr0(Get(fields, "minimum")));
      break;
    }
    case 2: {  // the shopper picks the base rate; the unit rate is added
      totals.shipping_prompt = "Shipping Method:";
      const Measure measure = ShippingMeasure(Get(fields, "shipping"), Measure::kWeight);
      std::vector<Money> bases;
      for (const std::string& entry : ListEntries(Get(fields, "chart"))) {
        std::string name;
        Money rate;
        SplitChoice(entry, name, rate);
        totals.choices.push_back(name);
        bases.push_back(rate);
      }
      choose(bases.size());
      // Unlike method 0, the choices shown are the names alone, without their rates.
      totals.shipping = (bases.empty() ? Money() : bases[totals.choice]) +
                        RateTimes(Get(fields, "rate"), shipped.Of(measure), ScaleOf(measure));
      break;
    }
    case 3: {  // one rate chart
      totals.shipping_prompt = "Shipping:";
      const Measure measure = ShippingMeasure(Get(fields, "comparison"), Measure::kTotal);
      totals.shipping = ChartCharge(Get(fields, "chart"), shipped.Of(measure), ScaleOf(measure));
      break;
    }
    case 4: {  // the shopper picks one of several charts
      totals.shipping_prompt = "Shipping Method:";
      const Measure measure = ShippingMeasure(Get(fields, "comparison"), Measure::kTotal);
      std::vector<std::string> charts;
      const std::string text = Get(fields, "chart");
      std::size_t start = 0;
      // A line counts only with its line feed, as the merchant's program reads it.
      for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // A CR before the line feed is dropped so that CR LF lines read like LF lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The choice shown is the text before the first ';'; the whole line, name included, goes
        // to ChartCharge, which skips the name.
        totals.choices.push_back(line.substr(0, line.find(';')));
        charts.push_back(std::move(line));
      }
      choose(charts.size());
      if (!charts.empty()) totals.shipping = ChartCharge(charts[totals.choice], shipped.Of(measure), ScaleOf(measure));
      break;
    }
    case 5: {  // the carrier: a stand-in table, plus the merchant's additional cost
      totals.shipping_prompt = "Shipping Method:";
      const std::string flags = Get(fields, "service");
      std::vector<const CarrierRate*> offered;
      // Only '0' and '1' count as flags and other characters are skipped; the flag counter, not
      // the position in the text, picks the row, and at most 11 flags are read.
      for (std::size_t i = 0, flag = 0; i < flags.size() && flag < 11; ++i) {
        if (flags[i] != '0' && flags[i] != '1') continue;
        if (flags[i] == '1') offered.push_back(&kCarrierStandIn[flag]);
        ++flag;
      }
      for (const CarrierRate* rate : offered) totals.choices.push_back(rate->service);
      choose(offered.size());
      if (offered.empty()) {
        // No service offered: the merchant's fallback price and message stand in place of a
        // carrier charge.
        totals.shipping = MoneyOr0(Get(fields, "fallprice"));
        totals.shipping_note = Get(fields, "fallmessage");
        break;
      }
      // Whole pounds, rounded up, as carriers bill them.
      const std::int64_t pounds = (shipped.weight + 999) / 1000;
      const CarrierRate& rate = *offered[totals.choice];
      // Example: 2.300 pounds (2300) rounds up to 3 pounds; a row with base 800 and 75 per pound
      // gives 225 + 800 = 1025 cents, and the merchant's base is added to that.
      totals.shipping = Money::Cents(MulDivRound(rate.per_pound_cents, pounds, 1)) + Money::Cents(rate.base_cents) +
                        MoneyOr0(Get(fields, "base"));
      totals.shipping_note = "Carrier rates here are a fixed stand-in table, not the carrier's quotes.";
      break;
    }
    default:
      break;
  }
  // A cart whose every line ships free pays no shipping whatever the method; the prompt and
  // choices set above still stand.
  if (!shipped.any) totals.shipping = Money();
}

// Every amount checked once the totals stand; the first out of range says
// why the cart cannot be ordered.
void CheckAmounts(const std::vector<CartLine>& lines, Totals& totals) {
  for (const CartLine& line : lines) {
    // The first line that fails sets the refusal and ends the checks, so the amounts are checked
    // only when every line passes.
    if (!CheckLine(line, totals.refusal)) return;
  }
  const struct {
    const char* what;
    Money amount;
  } amounts[] = {{"sub total", totals.sub_total}, {"discount", totals.discount}, {"shipping charge", totals.shipping},
                 {"handling charge", totals.handling}, {"insurance charge", totals.insurance},
                 {"total", totals.total}};
  // Checked in the order listed, so a negative sub total is named before a total that is too
  // large.
  for (const auto& [what, amount] : amounts) {
    if (amount.cents() < 0) {
      totals.refusal = std::string("The ") + what + " comes to less than nothing: the store's settings are wrong. "
                       "Please tell the merchant.";
      return;
    }
    if (!amount.InOrderRange()) {
      totals.refusal = "An order may come to at most " + MaxOrderText() + "; the " + what + " of this one is " +
                       "more than that.";
      return;
    }
  }
}

}  // namespace

Money CartLine::UnitPrice() const {
  Money unit = price;
  std::optional<std::int64_t> best;
  std::size_t start = 0;
  // Unlike ChartCharge, rows here start at the text's beginning and a last row with no ';' is read
  // too; an empty row has no dash and is passed over.
  while (start < breaks.size()) {
    std::size_t end = breaks.find(';', start);
    if (end == std::string::npos) end = breaks.size();
    const std::string_view row = std::string_view(breaks).substr(start, end - start);
    const std::size_t dash = row.find('-');
    if (dash != std::string_view::npos) {
      const auto at = ParseScaled(row.substr(0, dash), 3);
      const auto break_price = Money::Parse(row.substr(dash + 1));
      // Break points have three decimals, like the quantity. Example: "10-4.50;25-4.00;" at a
      // quantity of 12 (12000) takes 4.50, as 10000 is at or below it and 25000 is not.
      if (at && break_price && *at <= quantity && (!best || *at >= *best)) {
        best = at;
        unit = *break_price;
      }
    }
    start = end + 1;
  }
  // The adjustment is added after the break is chosen, so a break replaces only the button's
  // price.
  return unit + adjustment;
}

// Unit cents times quantity in thousandths over 1000, rounded: 4.50 (450) times 12 (12000) gives
// 5400 cents.
Money CartLine::Extended() const { return Money::Cents(MulDivRound(UnitPrice().cents(), quantity, 1000)); }

bool CheckLine(const CartLine& line, std::string& message) {
  // The shopper sees the SKU, or the description when the line has none.
  const std::string name = line.sku.empty() ? line.description : line.sku;
  std::size_t start = 0;
  while (start < line.breaks.size()) {
    std::size_t end = line.breaks.find(';', start);
    if (end == std::string::npos) end = line.breaks.size();
    const std::string_view row = std::string_view(line.breaks).substr(start, end - start);
    start = end + 1;
    // Empty rows, such as the one after a trailing ';', are allowed.
    if (row.empty()) continue;
    // "10-4.50": from 10 on, 4.50 each. A price below nothing ("2--50.00")
    // would pay the shopper.
    const std::size_t dash = row.find('-');
    const auto at = dash == std::string_view::npos ? std::nullopt : ParseScaled(row.substr(0, dash), 3);
    const auto price = dash == std::string_view::npos ? std::nullopt : Money::Parse(row.substr(dash + 1));
    // A break point must also be above zero, so "0-4.50" is refused as not understood.
    if (!at || *at <= 0 || !price) {
      message = "The quantity discount \"" + std::string(row) + "\" of " + name + " is not understood." + CommaNote(row);
      return false;
    }
    if (price->cents() < 0) {
      message = "The quantity discount \"" + std::string(row) + "\" of " + name + " sets a price below nothing.";
      return false;
    }
  }
  // The unit price is checked after the breaks, as it applies the chosen break and then the
  // adjustments, which may be negative.
  const Money unit = line.UnitPrice();
  if (unit.cents() < 0) {
    message = "The options take the price of " + name + " below nothing.";
    return false;
  }
  if (!unit.InOrderRange() || !line.Extended().InOrderRange()) {
    message = "An order may come to at most " + MaxOrderText() + "; " + name + " alone would come to more.";
    return false;
  }
  return true;
}

std::map<std::string, std::string> ParseSettingText(std::string_view text) {
  std::map<std::string, std::string> fields;
  // Pairs sit between '~' marks; text before the first '~' is ignored, and the last pair runs to
  // the end of the text.
  std::size_t start = text.find('~');
  while (start != std::string_view::npos) {
    const std::size_t end = text.find('~', start + 1);
    const std::string_view pair = text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    const std::size_t equals = pair.find('=');
    // When a name repeats, emplace keeps its first value; a pair with no '=' is dropped.
    if (equals != std::string_view::npos) fields.emplace(pair.substr(0, equals), pair.substr(equals + 1));
    start = end;
  }
  return fields;
}

std::string CommaInSettings(const Fields& settings) {
  auto refusal = [](const std::string& setting, const std::string& what, std::string_view text) {
    return "The " + setting + " " + what + " \"" + std::string(text) + "\" is not an amount." + CommaNote(text);
  };
  for (const char* setting : {"discount", "handling", "insurance", "minimum", "shipping"}) {
    const auto fields = ParseSettingText(FieldValue(settings, setting));
    // Only these names are checked, so commas in captions, messages and names pass.
    for (const char* amount : {"base", "rate", "minimum", "savings", "point", "fallprice"}) {
      const std::string value = Get(fields, amount);
      if (value.find(',') != std::string::npos) return refusal(setting, amount, value);
    }
    const std::string chart = Get(fields, "chart");
    const std::string type = Get(fields, "type");
    if (type == "0" || type == "2") {
      // "Ground, 5 days = $5;": the rate after " = $".
      for (const std::string& entry : ListEntries(chart)) {
        const std::size_t mark = entry.find(" = $");
        // A comma anywhere from " = $" to the entry's end is refused, while a comma in the name
        // before it passes.
        if (mark != std::string::npos && entry.find(',', mark) != std::string::npos) {
          return refusal(setting, "rate", entry.substr(mark + 4));
        }
      }
    } else if (type == "3" || type == "4") {
      // ";0-5;10-7.5;" after the chart's name, line by line.
      for (const std::string& line : ListEntries(chart)) {
        // A comma is refused only from the first ';' on; a line with no ';' is not checked.
        const std::size_t rows = line.find(';');
        if (rows != std::string::npos && line.find(',', rows) != std::string::npos) {
          return refusal(setting, "chart", line.substr(rows));
        }
      }
    }
  }
  return {};
}

Totals ComputeTotals(const std::vector<CartLine>& lines, const Fields& settings, std::size_t choice) {
  Totals totals;
  const auto discount = ParseSettingText(FieldValue(settings, "discount"));
  const auto handling = ParseSettingText(FieldValue(settings, "handling"));
  const auto insurance = ParseSettingText(FieldValue(settings, "insurance"));
  const auto minimum = ParseSettingText(FieldValue(settings, "minimum"));
  const auto shipping = ParseSettingText(FieldValue(settings, "shipping"));

  const Amounts all = Sum(lines, [](const CartLine&) { return true; });
  // The shipping sum leaves out ship-free lines, while the discount, handling and insurance use
  // every line.
  const Amounts shipped = Sum(lines, [](const CartLine& line) { return !line.ship_free; });
  totals.sub_total = Money::Cents(all.total);

  // An empty cart gets no discount, handling or insurance, and Shipping is not run for it.
  if (!discount.empty() && all.any) {
    totals.discount_caption = Get(discount, "caption");
    const Measure measure = IndexMeasure(Get(discount, "compare"), Measure::kTotal, Measure::kQuantity, Measure::kWeight);
    const auto point = ParseScaled(Get(discount, "point"), ScaleOf(measure)).value_or(0);
    // Strictly above the point: a cart at exactly the point gets no discount.
    if (all.Of(measure) > point) {
      Money off = Get(discount, "type") == "1"
                      ? MoneyOr0(Get(discount, "savings"))
                      : Money::Cents(MulDivRound(all.total, ParseScaled(Get(discount, "savings"), 4).value_or(0), 1'000'000));
      // The discount never goes below zero nor above the sub total.
      totals.discount = std::clamp(off, Money(), totals.sub_total);
    }
  }
  if (all.any) Shipping(shipping, shipped, choice, totals);
  if (!handling.empty() && all.any) {
    totals.handling_caption = Get(handling, "caption");
    totals.handling = Charge(handling, all);
  }
  if (!insurance.empty() && all.any) {
    totals.insurance_caption = Get(insurance, "caption");
    totals.insurance = Charge(insurance, all);
  }
  if (Get(minimum, "ship") == "1") {
    const Amounts counted = Sum(lines, [](const CartLine& line) { return !line.no_minimum; });
    const Measure measure = IndexMeasure(Get(minimum, "comparison"), Measure::kTotal, Measure::kWeight, Measure::kQuantity);
    const auto required = ParseScaled(Get(minimum, "rate"), ScaleOf(measure)).value_or(0);
    // A cart whose every line is exempt from the minimum passes; a cart exactly at the required
    // amount passes too.
    if (counted.any && counted.Of(measure) < required) {
      totals.minimum_met = false;
      totals.minimum_message = Get(minimum, "caption");
    }
  }
  // A minimum that is not met leaves the total as it is; it shows only in minimum_met and the
  // message.
  totals.total = totals.sub_total - totals.discount + totals.shipping + totals.handling + totals.insurance;
  CheckAmounts(lines, totals);
  return totals;
}

}  // namespace quillcart::sandbox
