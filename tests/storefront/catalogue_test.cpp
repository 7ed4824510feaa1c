/*
 * Tests the catalogue import path from CSV text to written pages. ParseCsv splits text into rows
 * and records the line each row starts on. CatalogueProducts maps the header row's field names
 * onto every later row. PlaceAtCatalogueMarker writes generated forms after a start marker, and
 * ProductFileName turns SKUs into distinct file names. Each test feeds literal input and checks
 * the exact output or the exact error text.
 */
#include "storefront/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcart {
namespace {

// One CSV input together with the cells expected for each row and the 1-based line on which each
// row starts.
struct CsvCase {
  const char* name;
  std::string text;
  std::vector<std::vector<std::string>> cells;
  std::vector<int> lines;
};

TEST(CatalogueCsv, ReadsCellsAsSpreadsheetsWriteThem) {
  const std::vector<CsvCase> cases = {
      {"plain LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CR LF and no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"quoted comma and doubled quote", "\"x, y\",\"12\"\" pizza\"\n", {{"x, y", "12\" pizza"}}, {1}},
      {"line break inside a cell keeps the next row's line", "\"two\nlines\",b\nc,d\n",
       {{"two\nlines", "b"}, {"c", "d"}}, {1, 3}},
      {"blank lines skipped", "a\n\n\nb\n", {{"a"}, {"b"}}, {1, 4}},
      {"empty cells kept", ",,x\n", {{"", "", "x"}}, {1}},
  };
  for (const CsvCase& c : cases) {
    // Names the failing case in the output, because every case shares one loop.
    SCOPED_TRACE(c.name);
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(ParseCsv(c.text, rows, error)) << error;
    ASSERT_EQ(rows.size(), c.cells.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].cells, c.cells[i]);
      EXPECT_EQ(rows[i].line, c.lines[i]);
    }
  }
}

TEST(CatalogueCsv, BrokenQuotesNameTheLine) {
  std::vector<CsvRow> rows;
  std::string error;
  EXPECT_FALSE(ParseCsv("a\n\"never ends\n", rows, error));
  EXPECT_EQ(error, "line 2: a quoted cell never ends");
  EXPECT_FALSE(ParseCsv("\"a\"b,c\n", rows, error));
  EXPECT_EQ(error, "line 1: text after a closing quote");
}

TEST(CatalogueProducts, HeaderNamesFieldsAndEmptyCellsAreLeftOut) {
  std::vector<CsvRow> rows;
  std::string error;
  ASSERT_TRUE(ParseCsv("sku,description,price,option,option2\nA,Mug,3,Size:S,\nB,Cup,4,,Size:L\n", rows, error));
  std::vector<CatalogueProduct> products;
  ASSERT_TRUE(CatalogueProducts(rows, products, error)) << error;
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].line, 2);
  ASSERT_EQ(products[0].entries.size(), 4u);
  EXPECT_EQ(products[0].entries[3].name, "option");
  ASSERT_EQ(products[1].entries.size(), 4u);
  EXPECT_EQ(products[1].entries[3].name, "option2");
  EXPECT_EQ(products[1].entries[3].text, "Size:L");

  // A header naming an unknown field fails and names the header line, and an empty row list also
  // fails.
  ASSERT_TRUE(ParseCsv("sku,colour\nA,red\n", rows, error));
  EXPECT_FALSE(CatalogueProducts(rows, products, error));
  EXPECT_EQ(error, "line 1: the header names no field \"colour\"");
  EXPECT_FALSE(CatalogueProducts({}, products, error));
}

// The first call adds the forms after the start marker, each followed by "\r\n", and then an end
// marker. The second call replaces everything between the markers rather than adding to it.
TEST(CatalogueMarker, ButtonsGoBetweenTheMarkersAndReplaceTheLastRun) {
  std::string page = "<body>\r\n<!-- quillcart:catalogue -->\r\n</body>";
  ASSERT_TRUE(PlaceAtCatalogueMarker(page, {"<form>A</form>", "<form>B</form>"}));
  EXPECT_EQ(page,
            "<body>\r\n<!-- quillcart:catalogue -->\r\n<form>A</form>\r\n<form>B</form>\r\n"
            "<!-- /quillcart:catalogue -->\r\n</body>");
  ASSERT_TRUE(PlaceAtCatalogueMarker(page, {"<form>C</form>"}));
  EXPECT_EQ(page,
            "<body>\r\n<!-- quillcart:catalogue -->\r\n<form>C</form>\r\n<!-- /quillcart:catalogue -->\r\n</body>");
  // A page without the start marker is refused and left exactly as it was.
  std::string unmarked = "<body></body>";
  EXPECT_FALSE(PlaceAtCatalogueMarker(unmarked, {"<form></form>"}));
  EXPECT_EQ(unmarked, "<body></body>");
}

// taken is shared by all calls, so "a-1" collides with the earlier "A-1" regardless of case and
// gets "-2". Slashes, spaces and high bytes become "_". A leading dot or an empty name gets a "_"
// prefix, so "../../etc/passwd" becomes "_.._.._etc_passwd.html".
TEST(CatalogueFiles, NamesAreSafeAndUnique) {
  std::set<std::string> taken;
  EXPECT_EQ(ProductFileName("A-1", taken), "A-1.html");
  EXPECT_EQ(ProductFileName("a-1", taken), "a-1-2.html") << "names differing in letter case only collide";
  EXPECT_EQ(ProductFileName("../../etc/passwd", taken), "_.._.._etc_passwd.html");
  EXPECT_EQ(ProductFileName(".profile", taken), "_.profile.html");
  EXPECT_EQ(ProductFileName("", taken), "_.html");
  EXPECT_EQ(ProductFileName("caf\xE9 mug", taken), "caf__mug.html");
}

}  // namespace
}  // namespace quillcart
