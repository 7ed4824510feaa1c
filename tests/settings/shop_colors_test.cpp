// The shopping cart colours without a display: the colour text, reading a
// stored text (and refusing one that cannot be read), the preview's colours
// and the upload against the sandbox.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/store.h"
#include "settings/shop_colors.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Splits on every comma and keeps empty fields. For example "a,,b" gives {"a","","b"}, a trailing
// comma adds one empty field, and an empty text gives one empty field.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// A text of 28 fields: "-1" everywhere but `field` (0-based), which holds `value`.
std::string TextWith(int field, const std::string& value) {
  std::string text;
  // Builds kShopColorCount fields joined by commas. For example TextWith(2, "x") gives
  // "-1,-1,x,-1,…" with no trailing comma.
  for (int i = 0; i < kShopColorCount; ++i) text += (i ? "," : "") + (i == field ? value : std::string("-1"));
  return text;
}

TEST(ShopColorsText, FreshAccountSends28Unset) {
  EXPECT_EQ(ShopColorsText(UnsetShopColors()),
            "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
}

// StyleElements()[3] is the Sub Total element, and its background is colour index 9, so red (255)
// must appear as the tenth field with all 27 others still "-1".
TEST(ShopColorsText, RedSubTotalBackgroundIsTheTenthField) {
  ShopColors colors = UnsetShopColors();
  const StyleElement& sub_total = StyleElements()[3];
  ASSERT_STREQ(sub_total.caption, "Sub Total");
  colors[sub_total.background_value] = 255;
  std::vector<std::string> fields = Fields(ShopColorsText(colors));
  ASSERT_EQ(fields.size(), 28u);
  EXPECT_EQ(fields[9], "255");
  EXPECT_EQ(std::count(fields.begin(), fields.end(), "-1"), 27);
}

struct ReadableCase {
  const char* name;
  std::string text;
  int field;
  std::int32_t value;
};

class ReadableColorsTest : public ::testing::TestWithParam<ReadableCase> {};

TEST_P(ReadableColorsTest, ReadsTheValue) {
  // The colours start at zero rather than unset, so every other field reading -1 proves the parse
  // wrote all 28 values, not just the changed one.
  ShopColors colors{};
  std::string problem;
  ASSERT_TRUE(ParseShopColors(GetParam().text, colors, problem)) << problem;
  EXPECT_EQ(colors[GetParam().field], GetParam().value);
  for (int i = 0; i < kShopColorCount; ++i) {
    if (i != GetParam().field) {
      EXPECT_EQ(colors[i], -1) << "value " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadableColorsTest,
    ::testing::Values(ReadableCase{"Decimal", TextWith(9, "255"), 9, 255},
                      ReadableCase{"SpacesAndControlsAround", TextWith(0, " \t16777215\r\n"), 0, 0xFFFFFF},
                      ReadableCase{"DollarHex", TextWith(5, "$800000"), 5, 0x800000},
                      ReadableCase{"ZeroXHex", TextWith(27, "0xEBEBEB"), 27, 0xEBEBEB},
                      ReadableCase{"ColourName", TextWith(4, "clYellow"), 4, 0x00FFFF},
                      ReadableCase{"ColourNameAnyCase", TextWith(4, "CLRED"), 4, 0x0000FF},
                      ReadableCase{"Zero", TextWith(12, "0"), 12, 0}),
    [](const ::testing::TestParamInfo<ReadableCase>& info) { return std::string(info.param.name); });

struct UnreadableCase {
  const char* name;
  std::string text;
  const char* reason;
};

class UnreadableColorsTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableColorsTest, LeavesTheValuesAndSaysWhy) {
  ShopColors colors = UnsetShopColors();
  // Colour 1 is set to a non-unset value, so any partial write by a failed parse would show in the
  // comparison with `before`.
  colors[1] = 42;
  const ShopColors before = colors;
  std::string problem;
  EXPECT_FALSE(ParseShopColors(GetParam().text, colors, problem));
  EXPECT_EQ(colors, before);
  EXPECT_THAT(problem, HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnreadableColorsTest,
    ::testing::Values(UnreadableCase{"TooFewFields", "1,2,3", "holds 3 values"},
                      UnreadableCase{"TooManyFields", TextWith(0, "-1") + ",-1", "holds 29 values"},
                      UnreadableCase{"TrailingComma", TextWith(0, "-1") + ",", "holds 29 values"},
                      UnreadableCase{"AWord", TextWith(3, "red"), "value 4 \"red\" is not a colour"},
                      UnreadableCase{"DigitsThenLetters", TextWith(3, "12px"), "is not a colour"},
                      UnreadableCase{"EmptyField", TextWith(7, ""), "value 8 \"\" is not a colour"},
                      UnreadableCase{"BarePrefix", TextWith(7, "0x"), "is not a colour"},
                      UnreadableCase{"AboveWhite", TextWith(2, "16777216"), "out of range"},
                      UnreadableCase{"BelowUnset", TextWith(2, "-2"), "out of range"},
                      UnreadableCase{"SystemColour", TextWith(2, "-16777201"), "out of range"},
                      UnreadableCase{"Huge", TextWith(2, "99999999999999999999999"), "out of range"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

class LoadShopColorsTest : public testing::StoreTest {
 protected:
  // Every load test reads and writes the store of account 1234.
  void SetUp() override { UseAccount("1234"); }
};

TEST_F(LoadShopColorsTest, NothingStoredGivesUnsetValuesQuietly) {
  // The note starts non-empty, so the empty result shows the load clears it even when nothing is
  // stored.
  std::string note = "left over";
  EXPECT_EQ(LoadShopColors(note), UnsetShopColors());
  EXPECT_EQ(note, "");
}

TEST_F(LoadShopColorsTest, StoredTextIsRead) {
  WriteAccountValue(kShopColorsValueName, TextWith(9, "255"));
  std::string note;
  EXPECT_EQ(LoadShopColors(note)[9], 255);
  EXPECT_EQ(note, "");
}

// A bad stored value costs only itself: every readable colour stays, and the
// note names each value that was reset.
struct PartlyBadCase {
  const char* name;
  std::string stored;
  std::vector<std::pair<int, std::int32_t>> kept;  // value, colour
  std::vector<std::string> named;                  // lines the note must hold
};

class PartlyBadColorsTest : public LoadShopColorsTest, public ::testing::WithParamInterface<PartlyBadCase> {};

// The expected colours are the unset set with only the kept values filled in. Each named problem
// must start a line of the note, and the stored text must stay unchanged after the load.
TEST_P(PartlyBadColorsTest, KeepsTheGoodValues) {
  const PartlyBadCase& c = GetParam();
  WriteAccountValue(kShopColorsValueName, c.stored);
  std::string note;
  ShopColors expected = UnsetShopColors();
  for (const auto& [value, colour] : c.kept) expected[value] = colour;
  EXPECT_EQ(LoadShopColors(note), expected);
  EXPECT_THAT(note, ::testing::StartsWith("Some of your stored shopping cart colors could not be read"));
  for (const std::string& line : c.named) EXPECT_THAT(note, HasSubstr("\n" + line)) << note;
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), c.stored) << "the stored text is left for OK to replace";
}

// Starts from a text with index 9 set to 255 and replaces the 0-based field `bad_value` with
// `bad_text`. The fields are then rejoined with commas, so the count stays 28.
std::string SubTotalRedAndOneBad(int bad_value, const std::string& bad_text) {
  std::string text = TextWith(9, "255");
  std::vector<std::string> fields = Fields(text);
  fields[bad_value] = bad_text;
  text.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
  return text;
}

// The note names each element by caption: index 5 is the Title Bar background, index 2 the Main
// Page link, and index 27 has no caption and reads "Color 28 (background)". With "255,1,2" the
// three values are kept and each later one is named as missing. Two extra values are dropped and
// reported as a count, while the first 28 are kept.
INSTANTIATE_TEST_SUITE_P(
    Stored, PartlyBadColorsTest,
    ::testing::Values(
        PartlyBadCase{"AboveTheLargest", SubTotalRedAndOneBad(5, "16777216"), {{9, 255}},
                      {"Title Bar background: \"16777216\" is out of range"}},
        PartlyBadCase{"NotAColour", SubTotalRedAndOneBad(2, "blue"), {{9, 255}},
                      {"Main Page link: \"blue\" is not a colour"}},
        PartlyBadCase{"BelowUnset", SubTotalRedAndOneBad(27, "-2"), {{9, 255}},
                      {"Color 28 (background): \"-2\" is out of range"}},
        PartlyBadCase{"TooFewFields", "255,1,2", {{0, 255}, {1, 1}, {2, 2}},
                      {"Main Page visited link: is missing", "Footer background: is missing"}},
        PartlyBadCase{"TooManyFields", TextWith(9, "255") + ",7,8", {{9, 255}},
                      {"2 values after the last one are left out"}}),
    [](const ::testing::TestParamInfo<PartlyBadCase>& info) { return std::string(info.param.name); });

TEST(PreviewColors, UnsetValuesShowTheDesign) {
  const PreviewColors preview = PreviewColorsFor(UnsetShopColors());
  EXPECT_EQ(preview.parts[0].text, kBlack);
  EXPECT_EQ(preview.parts[0].background, kWhite);
  EXPECT_EQ(preview.link, kBlue);
  EXPECT_EQ(preview.parts[1].text, kYellow);
  EXPECT_EQ(preview.parts[1].background, kNavy);
  EXPECT_EQ(preview.parts[2].text, kWhite);
  EXPECT_EQ(preview.parts[2].background, kBlue);
  for (int line = 3; line <= 9; ++line) {
    EXPECT_EQ(preview.parts[line].text, kBlack) << line;
    EXPECT_EQ(preview.parts[line].background, kWhite) << line;
  }
  EXPECT_EQ(preview.parts[10].background, kNoteGrey);
  EXPECT_EQ(preview.parts[11].text, kYellow);
  EXPECT_EQ(preview.parts[11].background, kNavy);
  EXPECT_EQ(VisitedLinkColor(UnsetShopColors()), kPurple);
}

TEST(PreviewColors, SummaryLinesWithoutBackgroundFollowThePage) {
  ShopColors colors = UnsetShopColors();
  colors[1] = 0x123456;  // the page
  colors[9] = 255;       // the sub total line's own
  colors[8] = 0x00FF00;
  const PreviewColors preview = PreviewColorsFor(colors);
  EXPECT_EQ(preview.parts[3].background, 255u);
  EXPECT_EQ(preview.parts[3].text, 0x00FF00u);
  for (int line = 4; line <= 9; ++line) EXPECT_EQ(preview.parts[line].background, 0x123456u) << line;
  EXPECT_EQ(preview.parts[10].background, kNoteGrey) << "the submission note keeps its own design";
}

TEST(StyleSettingsCaption, NamesTheEntry) {
  EXPECT_EQ(StyleSettingsCaption(0), "Main Page Settings:");
  EXPECT_EQ(StyleSettingsCaption(5), "Shipping Settings:");
  // Index 12 has no entry name, so only the suffix with its leading space remains.
  EXPECT_EQ(StyleSettingsCaption(12), " Settings:");
}

// Each comma of the colour text is encoded as %2c, so the 28 fields travel as one form value;
// merchant and password are encoded as in the other bodies.
TEST(ColorsUploadBody, CommasTravelEncoded) {
  ShopColors colors = UnsetShopColors();
  colors[9] = 255;
  EXPECT_EQ(ColorsUploadBody("12 34", "p&w=d", ShopColorsText(colors)),
            "merchant=12+34&password=p%26w%3dd&zovaction=uploadcolors&colors=-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1"
            "%2c255%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1%2c-1");
}

class ColorsUploadTest : public testing::StoreTest {
 protected:
  // The sandbox accepts merchant 1234 with "Se&cret". SetConnectRoute sends posts for the admin
  // host to the sandbox's port, and a failed ASSERT in SetUp stops the test before it runs.
  void SetUp() override {
    UseAccount("1234");
    WriteProductValue(kAdminEndpointName, "http://cart.quillcart.example/a/admin.dll");
    sandbox_ = std::make_unique<testing::SandboxProcess>(
        std::vector<std::string>{"--merchant", "1234", "--password", "Se&cret"});
    ASSERT_GT(sandbox_->port(), 0);
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }
  // AdminPassword() returns shared state, so clearing it keeps one test's password from reaching
  // the next.
  void TearDown() override { AdminPassword().clear(); }

  // Posts to the sandbox's state address and returns its answer, which lists what the sandbox
  // holds one entry per line.
  std::string SandboxState() {
    std::string answer;
    EXPECT_TRUE(HttpPost("http://cart.quillcart.example/sandbox/state", "", answer, 5, 1));
    return answer;
  }

  testing::HttpWorkFolder work_{"quillcart-colors"};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
};

TEST_F(ColorsUploadTest, TheServiceKeepsTheText) {
  AdminPassword() = "Se&cret";
  ShopColors colors = UnsetShopColors();
  colors[9] = 255;
  EXPECT_TRUE(UploadShopColors(ShopColorsText(colors), nullptr));
  // The sandbox keeps the colour text under m/1234/colors in its form-encoded shape, followed by a
  // newline.
  EXPECT_THAT(SandboxState(), HasSubstr("m/1234/colors=" + UrlEncode(ShopColorsText(colors)) + "\n"));
}

TEST_F(ColorsUploadTest, AWrongPasswordIsAFailedUpload) {
  // With a wrong password the upload reports failure and the sandbox holds no colours entry at
  // all.
  AdminPassword() = "guess";
  EXPECT_FALSE(UploadShopColors(ShopColorsText(UnsetShopColors()), nullptr));
  EXPECT_THAT(SandboxState(), Not(HasSubstr("/colors=")));
}

}  // namespace
}  // namespace quillcart
