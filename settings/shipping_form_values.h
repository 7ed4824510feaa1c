#pragma once

// What the shipping dialog shows, as plain data: filled from the stored
// values when it opens and written back by OK. TShipping only moves these
// values in and out of its controls; the conversions live here, the rules
// for its labels and enabling in settings/shipping_form_rules.h. Texts are
// Windows-1252 bytes.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "services/store.h"
#include "settings/shipping_settings.h"

namespace quillcart {

// The stored text of one shipping value; the empty text when it is missing.
using SettingReader = std::function<std::string(ShippingSetting)>;

// One half of the Handling page (object names: handling / insurance).
struct ChargeValues {
  bool enabled = false;  // CheckBox2 / CheckBox1
  int kind = 0;          // RadioGroup1 / RadioGroup2: flat rate, total, quantity, weight
  std::string base;      // Edit1 / Edit16
  std::string rate;      // Edit11 / Edit17
  std::string minimum;   // Edit2 / Edit18
  std::string caption;   // Edit10 / Edit19
};

// One member per control (its object name in the comment).
struct ShippingFormValues {
  int method = 0;                         // ListBox1
  std::vector<std::string> user_choices;  // ListBox2
  std::string unit_rate;                  // Edit4
  std::string base_rate;                  // Edit8
  std::string shipping_message;           // Edit6
  std::string minimum_charge;             // Edit13
  int compare_type = 0;                   // RadioButton1..3; -1 when none is checked
  std::vector<std::string> base_rates;    // ListBox4
  int chart_comparison = 0;               // ComboBox6
  std::string zero_base_rate = "0";       // Edit9
  ChartRows chart{{"0", "0"}};            // StringGrid1: the chart shown
  ChartSet charts;                        // ListBox3 (the names) with each name's chart slot
  std::size_t shown_chart = 0;            // the slot the grid shows (multiple rate charts)
  int ups_origin = 0;                     // ComboBox2
  int ups_pickup = 0;                     // ComboBox3
  int ups_package = 0;                    // ComboBox4
  std::string ups_postal_code;            // Edit5
  std::string ups_additional_cost;        // Edit12
  std::string fallback_price;             // FallPrice
  std::string fallback_message;           // FallMessage
  UpsServices ups_services{};             // CheckListBox1
  bool minimum_enabled = false;           // CheckBox4
  int minimum_comparison = 0;             // ComboBox5
  std::string minimum_amount;             // Edit3
  std::string minimum_message;            // Memo1
  bool discount_enabled = false;          // CheckBox3
  bool flat_discount = false;             // RadioButton5 (RadioButton4, "% Discount", otherwise)
  int discount_comparison = 0;            // ComboBox7
  std::string discount_threshold;         // Edit7
  std::string discount_rate;              // Edit14
  std::string discount_caption;           // Edit15
  ChargeValues handling;
  ChargeValues insurance;
};

// The values as LoadSettings shows them: each stored text, or its default
// when it is empty; an index outside its list selects the first entry; a
// compare type that is not exactly 0, 1 or 2 checks none. The chart shown is
// that of the stored method (the single chart, or the first of the named
// charts), always with its zero row.
ShippingFormValues ShippingFormValuesFromStore(const SettingReader& read);

// The values as SaveSettings writes them, in the table's order. The compare
// type is left out when none is checked; the single chart only with method
// 3, the named charts only with method 4 (the chart shown going back into its
// slot first), so another method's chart keeps its stored text.
std::vector<StoreValue> ShippingStoreValues(const ShippingFormValues& values);

// The chart of a stored chart text as the grid shows it: its rows, with a
// zero row put first when it has none.
ChartRows ShownChart(const std::string& chart_text);

// The charts when method 3 or 4 is chosen: the stored single chart, or the
// named charts of `names` with the first shown. Other methods change nothing.
void LoadStoredCharts(ShippingFormValues& values, std::vector<std::string> names, const SettingReader& read);

}  // namespace quillcart
