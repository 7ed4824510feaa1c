// `shipping show|set|upload` and `colors show|set|upload`: the store settings
// without their dialogs, read and written under the merchant account key
// with the same value names, text forms and uploads the dialogs use.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/http_client.h"
#include "services/prompts.h"
#include "services/store.h"
#include "settings/admin_password.h"
#include "settings/shipping_settings.h"
#include "settings/shipping_upload.h"
#include "settings/shop_colors.h"

namespace quillcart::cli {
namespace {

// ---- Shipping ------------------------------------------------------------

// How a flag's text becomes the stored text.
enum class FlagKind {
  kWord,      // one of `words`; stored as its index
  kOnOff,     // on or off; stored as a flag
  kAmount,    // digits and a decimal point, as the dialog's numeric fields take
  kText,      // any text
  kChoices,   // NAME=RATE, repeated: a choice list
  kChart,     // BREAK=CHARGE, repeated: the single rate chart
  kCharts,    // NAME:BREAK=CHARGE,..., repeated: the multiple rate charts
  kServices,  // a list of UPS services
};

// One `shipping set` option: its name without the leading dashes, the stored value it writes, how
// its text is read and checked, its help, and for word kinds the accepted words in order, whose
// position is what gets stored.
struct ShippingFlag {
  const char* flag;
  const char* value;  // the stored name
  FlagKind kind;
  const char* help;
  // For kWord the position matters: word i stores index i, and for a two-word flag value the
  // second word means on.
  std::vector<std::string> words = {};
  // Checked against the last text given only, whatever the kind.
  std::size_t max_length = 0;  // 0: as long as it likes
};

// How the command line takes a value, from how the store keeps it.
FlagKind KindOf(const ShippingValue& value) {
  // Number and choice values both take a word naming an index, and a flag value with words of its
  // own takes one of them too, so only a flag value with no words becomes on/off.
  switch (value.form) {
    case ValueForm::kNumber:
    case ValueForm::kChoice: return FlagKind::kWord;
    case ValueForm::kFlag: return value.words.empty() ? FlagKind::kOnOff : FlagKind::kWord;
    case ValueForm::kField: return value.input == FieldInput::kAmount ? FlagKind::kAmount : FlagKind::kText;
    case ValueForm::kList: return FlagKind::kChoices;
    case ValueForm::kChart: return FlagKind::kChart;
    case ValueForm::kMultipleChart: return FlagKind::kCharts;
    case ValueForm::kServiceFlags: return FlagKind::kServices;
  }
  // Reached only for a form outside the switch; such a value is taken as plain text.
  return FlagKind::kText;
}

// One flag per shipping value that has one, as the values table names it.
const std::vector<ShippingFlag>& ShippingFlags() {
  // Built on the first call and kept for the process. The order follows ShippingValues(), which is
  // the order show prints in and set applies flags in. Values without a flag are skipped, so they
  // are read and re-saved but cannot be set from the command line.
  static const std::vector<ShippingFlag> flags = [] {
    std::vector<ShippingFlag> list;
    for (const ShippingValue& value : ShippingValues()) {
      if (!value.flag) continue;
      list.push_back({value.flag, value.name, KindOf(value), value.help,
                      std::vector<std::string>(value.words.begin(), value.words.end()), value.max_length});
    }
    return list;
  }();
  return flags;
}

using S = ShippingSetting;

// The stored name of the chart-names value, which the named charts need beside their own value,
// both when read and when written.
const std::string kChartNamesValue = StoredName(S::kChartNames);

// The UPS service names as flag words, in the order of the services array, so word i stands for
// services[i].
std::vector<std::string> ServiceWords() {
  std::vector<std::string> words;
  for (const char* name : UpsServiceNames()) words.push_back(PlainWord(name));
  return words;
}

// The stored shipping values by folded name, with the dialog's defaults for
// empty ones.
std::map<std::string, std::string> StoredShipping() {
  // All shipping values are read in one call by their names in table order, so stored[i] belongs
  // to ShippingValues()[i].
  std::vector<std::string> names;
  for (const ShippingValue& value : ShippingValues()) names.push_back(value.name);
  const std::vector<std::string> stored = ReadAccountValues(names);
  std::map<std::string, std::string> by_name;
  for (std::size_t i = 0; i < ShippingValues().size(); ++i)
    by_name[ShippingValues()[i].name] = WithDefault(ShippingValues()[i], i < stored.size() ? stored[i] : "");
  return by_name;
}

std::string ChartRowsText(const ChartRows& rows) {
  std::string text;
  // Example: rows with break points 0 and 10 and charges 5 and 8 give "0=5,10=8", the form
  // ChartRowsFrom reads back.
  for (const ChartRow& row : rows) text += (text.empty() ? "" : ",") + row.break_point + "=" + row.charge;
  return text;
}

// The stored value as one or more flag texts.
std::vector<std::string> FlagTexts(const ShippingFlag& flag, const std::map<std::string, std::string>& stored) {
  const std::string& text = stored.at(flag.value);
  switch (flag.kind) {
    case FlagKind::kWord: {
      // A choice matches only an index written exactly as its decimal text; anything else prints
      // as an empty word, not as the first one.
      if (FindShippingValue(flag.value)->form == ValueForm::kChoice) {
        for (std::size_t i = 0; i < flag.words.size(); ++i)
          if (text == std::to_string(i)) return {flag.words[i]};
        return {""};
      }
      // As the dialog shows it: an index out of the list selects the first.
      const int n = flag.words.size() == 2 && FindShippingValue(flag.value)->form == ValueForm::kFlag
                        ? (FlagFromText(text) ? 1 : 0)
                        : NumberFromText(text);
      // A two-word flag value is read as on/off, with on picking the second word; other values
      // parse the number. Example: with three words, a stored "7" or "-1" shows the first word.
      return {flag.words[n >= 0 && n < static_cast<int>(flag.words.size()) ? n : 0]};
    }
    case FlagKind::kOnOff: return {FlagFromText(text) ? "on" : "off"};
    case FlagKind::kAmount:
    case FlagKind::kText: return {text};
    case FlagKind::kChoices: {
      std::vector<std::string> texts;
      // Each list entry prints as its own NAME=RATE line, so show gives one line per choice and a
      // repeated set flag can take them back.
      for (const std::string& entry : TextToList(text))
        texts.push_back(SplitChoiceEntry(entry, 0) + "=" + SplitChoiceEntry(entry, 1));
      return texts;
    }
    case FlagKind::kChart: return {ChartRowsText(TextToChart(text))};
    case FlagKind::kCharts: {
      // The named charts are read together with the chart-names value; each chart prints as
      // NAME:BREAK=CHARGE,... on its own line.
      const ChartSet set = ChartSetFromStore(stored.at(kChartNamesValue), text);
      std::vector<std::string> texts;
      for (std::size_t i = 0; i < set.names.size(); ++i)
        texts.push_back(set.names[i] + ":" + ChartRowsText(TextToChart(set.charts[i])));
      return texts;
    }
    case FlagKind::kServices: {
      UpsServices services{};
      ReadUpsServices(text, services);
      const std::vector<std::string> words = ServiceWords();
      std::string list;
      // Only the services that are set are named; with none set the word none is printed, which
      // set accepts as clearing them all.
      for (std::size_t i = 0; i < kUpsServiceCount; ++i)
        if (services[i]) list += (list.empty() ? "" : ",") + words[i];
      return {list.empty() ? "none" : list};
    }
  }
  return {};
}

void ShowShipping() {
  std::string account;
  if (!RequireAccount(account)) return;
  const std::map<std::string, std::string> stored = StoredShipping();
  // A repeated kind prints one line per entry under the same flag name; each line is the flag and
  // its text separated by a tab.
  for (const ShippingFlag& flag : ShippingFlags())
    for (const std::string& text : FlagTexts(flag, stored)) std::printf("%s\t%s\n", flag.flag, Out(text).c_str());
}

bool Refuse(const ShippingFlag& flag, const std::string& why) {
  // Reports the refusal with the flag's name; returning false lets callers return its result
  // directly.
  FailUtf8(kExitRefused, std::string("--") + flag.flag + ": " + why);
  return false;
}

bool AmountText(const ShippingFlag& flag, const std::string& text) {
  // Only the characters are checked here, so an empty text passes; callers check emptiness and
  // ranges themselves.
  for (char c : text)
    if ((c < '0' || c > '9') && c != '.') return Refuse(flag, "\"" + text + "\" is not an amount (digits and a decimal point)");
  return true;
}

// BREAK=CHARGE texts into chart rows, starting from the zero row.
bool ChartRowsFrom(const ShippingFlag& flag, const std::vector<std::string>& points, ChartRows& rows) {
  // Starts from the chart an empty stored text gives, the zero row, so the typed points are added
  // on top of it, one ApplyBreakPoint call per point in the order given.
  rows = TextToChart("");
  for (const std::string& point : points) {
    const std::size_t equals = point.find('=');
    if (equals == std::string::npos) return Refuse(flag, "\"" + point + "\" is not BREAK=CHARGE");
    // Split at the first "=", so in "10=5=3" the charge is "5=3", which AmountText then refuses.
    const std::string at = point.substr(0, equals), charge = point.substr(equals + 1);
    // An empty side gets the format message; a side that is not an amount was already reported by
    // AmountText, so only false is returned, giving one message, not two.
    if (at.empty() || charge.empty() || !AmountText(flag, at) || !AmountText(flag, charge))
      return at.empty() || charge.empty() ? Refuse(flag, "\"" + point + "\" is not BREAK=CHARGE") : false;
    if (at.size() > kChartFieldLength || charge.size() > kChartFieldLength)
      return Refuse(flag, "\"" + point + "\": a break point and a charge take at most " +
                              std::to_string(kChartFieldLength) + " characters each");
    // ApplyBreakPoint refuses once the chart would pass kMaxChartRows rows.
    if (ApplyBreakPoint(rows, at, charge).refused)
      return Refuse(flag, "a chart holds at most " + std::to_string(kMaxChartRows) + " rows");
  }
  return true;
}

// The flag texts (Windows-1252) into stored values; false after a message.
bool StoredTexts(const ShippingFlag& flag, const std::vector<std::string>& texts, std::vector<StoreValue>& values) {
  // texts is never empty here: SetShipping calls this only for flags whose callback recorded at
  // least one text. Single-valued kinds use only the last text, so the last use of a repeated flag
  // wins.
  const std::string& last = texts.back();
  // The length limit is checked on the last text before any kind-specific reading.
  if (flag.max_length != 0 && last.size() > flag.max_length)
    return Refuse(flag, "the field takes at most " + std::to_string(flag.max_length) + " characters");
  switch (flag.kind) {
    case FlagKind::kWord:
      // Example: with words a and b, typing b stores "1" for a number or choice value, or the on
      // text for a flag value.
      for (std::size_t i = 0; i < flag.words.size(); ++i)
        if (last == flag.words[i]) {
          values.push_back({flag.value, FindShippingValue(flag.value)->form == ValueForm::kFlag
                                            ? FlagText(i == 1)
                                            : std::to_string(i)});
          return true;
        }
      {
        std::string list;
        for (const std::string& word : flag.words) list += (list.empty() ? "" : ", ") + word;
        return Refuse(flag, "\"" + last + "\" is not one of " + list);
      }
    case FlagKind::kOnOff:
      if (last != "on" && last != "off") return Refuse(flag, "\"" + last + "\" is neither on nor off");
      values.push_back({flag.value, FlagText(last == "on")});
      return true;
    case FlagKind::kAmount: {
      if (!AmountText(flag, last)) return false;
      // After the character check the value's own range applies, as it does in the dialog's field.
      const std::string problem = ShippingRangeProblem(*FindShippingValue(flag.value), last);
      if (!problem.empty()) return Refuse(flag, "\"" + last + "\": " + problem);
      values.push_back({flag.value, last});
      return true;
    }
    case FlagKind::kText:
      // The minimum message may not hold anything WithoutQuotesAndDashes would remove; only
      // whether it changed is used, and the cleaned text is discarded.
      if (flag.value == std::string(StoredName(S::kMinimumMessage))) {
        bool changed = false;
        WithoutQuotesAndDashes(last, changed);
        if (changed) return Refuse(flag, kNoQuotesOrDashesMessage);
      }
      // Line breaks are allowed only in fields that take several lines.
      if (last.find_first_of("\r\n") != std::string::npos &&
          FindShippingValue(flag.value)->input != FieldInput::kLines)
        return Refuse(flag, "the field holds one line");
      values.push_back({flag.value, last});
      return true;
    case FlagKind::kChoices: {
      std::vector<std::string> entries;
      for (const std::string& text : texts) {
        // Split at the last "=", so a name may itself contain "=" but the rate may not; an empty
        // name is refused.
        const std::size_t equals = text.rfind('=');
        if (equals == std::string::npos || equals == 0) return Refuse(flag, "\"" + text + "\" is not NAME=RATE");
        const std::string name = text.substr(0, equals);
        if (name.find_first_of("\r\n;") != std::string::npos)
          return Refuse(flag, "an item's name holds no line break and no \";\"");
        // The rate as typed: a "$" before it or a "%" after it, never below 0.
        std::string rate = text.substr(equals + 1);
        if (!rate.empty() && rate.front() == '$') rate.erase(0, 1);
        if (!rate.empty() && rate.back() == '%') rate.pop_back();
        const ShippingValue& value = *FindShippingValue(flag.value);
        // The stripped rate is used only for this range check; the stored entry is built from the
        // text after "=" as typed, passed through NormaliseRate.
        std::string problem = TypedRangeProblem(rate, value.range);
        if (!problem.empty()) problem = "the rate " + problem;
        if (problem.empty()) {
          entries.push_back(ChoiceEntry(name, NormaliseRate(text.substr(equals + 1))));
          // The entry is also checked as a one-entry list against the value's own limits, so a
          // refusal names the text that caused it.
          problem = ShippingRangeProblem(value, ListToText({entries.back()}));
        }
        if (!problem.empty()) return Refuse(flag, "\"" + text + "\": " + problem);
      }
      // The typed list replaces the stored one whole; choices not typed again are dropped.
      values.push_back({flag.value, ListToText(entries)});
      return true;
    }
    case FlagKind::kChart: {
      ChartRows rows;
      if (!ChartRowsFrom(flag, texts, rows)) return false;
      // Stored with the same name-then-";" prefix each named chart carries below, here with an
      // empty name.
      values.push_back({flag.value, ";" + ChartToText(rows)});
      return true;
    }
    case FlagKind::kCharts: {
      // Each text is one chart, so more texts than kMaxCharts are refused before any is read.
      if (texts.size() > kMaxCharts) return Refuse(flag, "at most " + std::to_string(kMaxCharts) + " charts");
      ChartSet set;
      for (const std::string& text : texts) {
        // Split at the last colon, so a chart name may contain colons; an empty name is refused.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0)
          return Refuse(flag, "\"" + text + "\" is not NAME:BREAK=CHARGE,...");
        const std::string name = text.substr(0, colon);
        if (name.find_first_of("\r\n;") != std::string::npos)
          return Refuse(flag, "a chart's name holds no line break and no \";\"");
        std::vector<std::string> points;
        std::string rest = text.substr(colon + 1);
        // Break points are split on commas and empty pieces are skipped, so "NAME:" alone gives a
        // chart of just the zero row.
        for (std::size_t start = 0; start <= rest.size();) {
          std::size_t comma = rest.find(',', start);
          if (comma == std::string::npos) comma = rest.size();
          if (comma > start) points.push_back(rest.substr(start, comma - start));
          start = comma + 1;
        }
        ChartRows rows;
        if (!ChartRowsFrom(flag, points, rows)) return false;
        set.names.push_back(name);
        // Each stored chart carries its name before its rows, and the same names are written as a
        // list to the chart-names value, so both are replaced together.
        set.charts.push_back(name + ";" + ChartToText(rows));
      }
      values.push_back({flag.value, MultipleChartText(set)});
      values.push_back({kChartNamesValue, ListToText(set.names)});
      return true;
    }
    case FlagKind::kServices: {
      UpsServices services{};
      const std::vector<std::string> words = ServiceWords();
      std::string rest = last;
      // Commas split the words and empty words or none are skipped, so "none" or an empty text
      // clears every service; services not named are cleared too, as the array starts all false.
      for (std::size_t start = 0; start <= rest.size();) {
        std::size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        const std::string word = rest.substr(start, comma - start);
        start = comma + 1;
        if (word.empty() || word == "none") continue;
        std::size_t i = 0;
        while (i < words.size() && words[i] != word) ++i;
        if (i == words.size()) {
          const std::string nearest = NearestName(word, words);
          return Refuse(flag, "there is no UPS service " + word + (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
        }
        services[i] = true;
      }
      values.push_back({flag.value, UpsServicesText(services)});
      return true;
    }
  }
  return false;
}

using GivenFlags = std::map<std::string, std::vector<std::string>>;

void SetShipping(const GivenFlags& given) {
  std::string account;
  if (!RequireAccount(account)) return;
  if (given.empty()) {
    FailUtf8(kExitRefused, "nothing to set: give one or more flags (quillcart shipping set --help lists them)");
    return;
  }
  // As the dialog's OK: every value it shows is saved, with the defaults it
  // shows for empty ones; the charts as below.
  const std::map<std::string, std::string> stored = StoredShipping();
  std::vector<StoreValue> values;
  // Charts are left out here; they are added only by their flags or, below, for the method in use.
  for (const auto& [name, text] : stored) {
    const ValueForm form = FindShippingValue(name)->form;
    if (form != ValueForm::kChart && form != ValueForm::kMultipleChart) values.push_back({name, text});
  }
  // Flags are applied in table order, not command-line order. Each appends after the stored
  // values, so its values win when duplicates are collapsed before writing.
  for (const ShippingFlag& flag : ShippingFlags()) {
    auto it = given.find(flag.flag);
    if (it == given.end()) continue;
    std::vector<std::string> texts;
    for (const std::string& arg : it->second) {
      std::string text;
      // A failed conversion stops the command before anything is written.
      if (!In(arg, std::string("--") + flag.flag + " value", text)) return;
      texts.push_back(std::move(text));
    }
    if (!StoredTexts(flag, texts, values)) return;
  }
  // The chart of the method in use is saved as the dialog shows it even when
  // no chart was typed (an empty chart is the zero row), so the upload sends
  // what the dialog's OK would send; the other method's chart stays as it was.
  const ShippingValue& chart = ShippingValueOf(S::kRateChart);
  const ShippingValue& charts = ShippingValueOf(S::kNamedCharts);
  // The method in force is the typed one if it was given, else the stored one.
  std::string method = stored.at(StoredName(S::kMethod));
  for (const StoreValue& value : values)
    if (value.name == StoredName(S::kMethod)) method = value.text;
  // Method 3 uses the single rate chart and 4 the named charts; the stored chart is re-saved
  // through the same text forms a typed chart gets, so both kinds of save store one form.
  if (method == "3" && !given.contains(chart.flag))
    values.push_back({chart.name, ";" + ChartToText(TextToChart(stored.at(chart.name)))});
  if (method == "4" && !given.contains(charts.flag)) {
    const ChartSet set = ChartSetFromStore(stored.at(kChartNamesValue), stored.at(charts.name));
    values.push_back({charts.name, MultipleChartText(set)});
    values.push_back({kChartNamesValue, ListToText(set.names)});
  }
  // A percent discount is at most 100, as the dialog keeps it.
  std::string type = ReadAccountValue(StoredName(S::kDiscountType));
  for (const StoreValue& value : values)
    if (value.name == StoredName(S::kDiscountType)) type = value.text;
  for (StoreValue& value : values)
    if (value.name == StoredName(S::kDiscountRate) && !FlagFromText(type)) value.text = CapPercentDiscount(value.text);
  // Later entries overwrite earlier ones by name, so a typed value replaces the stored one and
  // each name is written once, in name order.
  std::map<std::string, std::string> last;
  for (const StoreValue& value : values) last[value.name] = value.text;
  std::vector<StoreValue> once;
  for (const auto& [name, text] : last) once.push_back({name, text});
  const long status = WriteAccountValues(once);
  if (status != kStatusOk) FailStore(status, "the store refused the settings");
}

void UploadShipping() {
  std::string account;
  if (!RequireAccount(account)) return;
  CommandLinePrompter prompts;
  // Success is reported on standard error; a cancelled upload exits as refused and any other
  // outcome as failed.
  switch (UploadShippingSettings(nullptr)) {
    case ShippingUploadOutcome::kDone: std::fprintf(stderr, "quillcart: the shipping settings were uploaded\n"); break;
    case ShippingUploadOutcome::kCancelled: SetExit(kExitRefused); break;  // no password: said already
    case ShippingUploadOutcome::kNoAccount:
    case ShippingUploadOutcome::kFailed: SetExit(kExitFailed); break;  // the warning is on standard error
  }
}

void AddShippingCommands(CLI::App& app) {
  auto* shipping = app.add_subcommand("shipping", "The shipping, handling, insurance, discount and minimum settings");
  shipping->require_subcommand(1);
  shipping->add_subcommand("show", "Print the stored settings, one flag of shipping set and its value a line")
      ->callback(ShowShipping);

  // Every set option records into this one map, shared with and kept alive by the callbacks, and
  // SetShipping reads it once parsing is done.
  auto given = std::make_shared<GivenFlags>();
  auto* set = shipping->add_subcommand("set", "Change the stored settings; flags not given keep their values");
  for (const ShippingFlag& flag : ShippingFlags()) {
    const std::string name = flag.flag;
    std::string help = flag.help;
    // Word and service flags list their accepted words in the help text.
    if (flag.kind == FlagKind::kWord) {
      help += ":";
      for (const std::string& word : flag.words) help += " " + word;
    }
    if (flag.kind == FlagKind::kServices) {
      help += ":";
      for (const std::string& word : ServiceWords()) help += " " + word;
    }
    // Each parsed text is appended under the flag name, so a flag is in the map only once it has a
    // text.
    CLI::callback_t record = [given, name](const CLI::results_t& results) {
      for (const std::string& text : results) (*given)[name].push_back(text);
      return true;
    };
    CLI::Option* option = set->add_option("--" + name, record, help);
    // Choice and chart flags may be repeated, one entry per use; the others take their last use.
    const bool repeated = flag.kind == FlagKind::kChoices || flag.kind == FlagKind::kChart || flag.kind == FlagKind::kCharts;
    option->multi_option_policy(repeated ? CLI::MultiOptionPolicy::TakeAll : CLI::MultiOptionPolicy::TakeLast);
    // The record callback runs as the option is parsed, so texts gather in command-line order.
    option->trigger_on_parse();
  }
  set->callback([given] { SetShipping(*given); });

  shipping->add_subcommand("upload", "Send the stored settings to the merchant account (asks the password)")
      ->callback(UploadShipping);
}

// ---- Colours -------------------------------------------------------------

// The colour flags: the text and background of each style element, then
// the links.
struct ColorFlag {
  std::string flag;
  // Indexes ShopColors.
  int value;
  std::string help;
};

std::vector<ColorFlag> ColorFlags() {
  // Elements with an empty caption get no flags. Each other element gives a text flag then a
  // background flag, named from its caption, and the link and visited-link flags follow the
  // element whose text value is 0.
  std::vector<ColorFlag> flags;
  for (const StyleElement& element : StyleElements()) {
    if (*element.caption == '\0') continue;
    const std::string word = PlainWord(element.caption);
    flags.push_back({word + "-text", element.text_value, std::string(element.caption) + " text colour"});
    flags.push_back({word + "-background", element.background_value, std::string(element.caption) + " background"});
    if (element.text_value == 0) {
      flags.push_back({"link", kLinkValue, "link colour"});
      flags.push_back({"visited-link", kVisitedLinkValue, "visited link colour"});
    }
  }
  return flags;
}

// #RRGGBB, or "default" for the service's own.
std::string ColorText(std::int32_t color) {
  if (color == kColorNotSet) return "default";
  char text[8];
  // The stored colour keeps red in its low byte. Example: 0x336699 prints as #996633.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return text;
}

// A typed colour: #RRGGBB, "default", or the stored forms (a colour
// reference in decimal, $BBGGRR or 0xBBGGRR, a colour name).
bool ColorFromText(const std::string& text, std::int32_t& color, std::string& problem) {
  if (text == "default") {
    color = kColorNotSet;
    return true;
  }
  if (text.size() == 7 && text[0] == '#') {
    // #RRGGBB is rewritten in the stored $BBGGRR form and handed to the same parser; for example
    // #996633 becomes $336699. On failure the parser's problem is replaced by one naming the typed
    // text.
    const std::string bgr = "$" + text.substr(5, 2) + text.substr(3, 2) + text.substr(1, 2);
    if (ParseShopColor(bgr, color, problem)) return true;
    problem = "\"" + text + "\" is not a colour";
    return false;
  }
  // Any other text goes to the stored-form parser unchanged, which sets problem when it fails.
  return ParseShopColor(text, color, problem);
}

// The stored colours; false after a message when they cannot be read.
bool StoredColors(ShopColors& colors) {
  // Starts unset, so an empty stored value reads as every colour at the service's own.
  colors = UnsetShopColors();
  const std::string stored = ReadAccountValue(kShopColorsValueName);
  std::string problem;
  if (stored.empty() || ParseShopColors(stored, colors, problem)) return true;
  // Unreadable stored colours stop show, upload, and a set without --all or --reset.
  Fail(kExitFailed, "the stored shopping cart colours cannot be read (" + problem +
                        "); set them all with --all or --reset");
  return false;
}

struct ColorArgs {
  // The last text per colour flag; all and reset choose the starting colours in SetColors.
  std::map<std::string, std::string> given;
  std::string all;
  bool reset = false;
};

void ShowColors() {
  std::string account;
  ShopColors colors;
  if (!RequireAccount(account) || !StoredColors(colors)) return;
  for (const ColorFlag& flag : ColorFlags()) std::printf("%s\t%s\n", flag.flag.c_str(), ColorText(colors[flag.value]).c_str());
  // The all line is the stored text form, which set --all accepts back.
  std::printf("all\t%s\n", ShopColorsText(colors).c_str());
}

void SetColors(const ColorArgs& args) {
  std::string account;
  if (!RequireAccount(account)) return;
  if (args.given.empty() && args.all.empty() && !args.reset) {
    FailUtf8(kExitRefused, "nothing to set: give one or more flags (quillcart colors set --help lists them)");
    return;
  }
  // The starting colours: --all wins over --reset, and with neither the stored ones are used.
  // Single flags then apply on top, so --reset with --link leaves only the link set.
  ShopColors colors = UnsetShopColors();
  std::string problem;
  if (!args.all.empty()) {
    if (!ParseShopColors(args.all, colors, problem)) {
      FailUtf8(kExitRefused, "--all: " + problem);
      return;
    }
  } else if (!args.reset && !StoredColors(colors)) {
    return;
  }
  for (const ColorFlag& flag : ColorFlags()) {
    auto it = args.given.find(flag.flag);
    if (it == args.given.end()) continue;
    // Parsing writes straight into colors; on any failure the command stops before the store is
    // written.
    if (!ColorFromText(it->second, colors[flag.value], problem)) {
      FailUtf8(kExitRefused, "--" + flag.flag + ": " + problem + " (give #RRGGBB or default)");
      return;
    }
  }
  const long status = WriteAccountValue(kShopColorsValueName, ShopColorsText(colors));
  if (status != kStatusOk) FailStore(status, "the store refused the colours");
}

void UploadColors() {
  std::string account;
  ShopColors colors;
  if (!RequireAccount(account) || !StoredColors(colors)) return;
  CommandLinePrompter prompts;
  // The password is asked only after the colours were read, so unreadable colours never prompt.
  if (!AskAdminPassword(nullptr)) {
    SetExit(kExitRefused);
    return;
  }
  std::string message;
  // The stored text form is sent; on failure the upload's message is shown as a warning and the
  // exit is set to failed.
  if (UploadShopColors(ShopColorsText(colors), nullptr, nullptr, &message)) {
    std::fprintf(stderr, "quillcart: the shopping cart colours were uploaded\n");
    return;
  }
  ShowMessage("Warning", message);
  SetExit(kExitFailed);
}

void AddColorsCommands(CLI::App& app) {
  auto* colors = app.add_subcommand("colors", "The shopping cart colours");
  colors->require_subcommand(1);
  colors->add_subcommand("show", "Print the stored colours, one flag of colors set and its value a line")
      ->callback(ShowColors);

  auto args = std::make_shared<ColorArgs>();
  auto* set = colors->add_subcommand("set", "Change the stored colours (#RRGGBB, or default for the service's own)");
  for (const ColorFlag& flag : ColorFlags()) {
    const std::string name = flag.flag;
    CLI::callback_t record = [args, name](const CLI::results_t& results) {
      // Only the last text of a repeated colour flag is kept.
      if (!results.empty()) args->given[name] = results.back();
      return true;
    };
    set->add_option("--" + name, record, flag.help)->trigger_on_parse();
  }
  set->add_option("--all", args->all, "all 28 values at once, as colors show prints them after all");
  set->add_flag("--reset", args->reset, "restore defaults: every colour to the service's own first");
  set->callback([args] { SetColors(*args); });

  colors->add_subcommand("upload", "Send the stored colours to the merchant account (asks the password)")
      ->callback(UploadColors);
}

}  // namespace

void AddSettingsCommands(CLI::App& app) {
  // Registers the shipping, colours and security commands, in that order.
  AddShippingCommands(app);
  AddColorsCommands(app);
  AddSecurityCommands(app);
}

}  // namespace quillcart::cli
