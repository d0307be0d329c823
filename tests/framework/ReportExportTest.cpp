// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ReportExport.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using tessarin::test::ReadFileBytes;
using tessarin::test::TempDir;
using tessarin::test::Wide;

namespace {

// Three columns, the middle one zero-width; odd rows have the alternate background and a red text.
class FakeTable final : public IReportExportTable
{
public:
    // Row 0 holds markup characters and quotes, row 1 a tab, a line break and the control
    // character 0x01, and row 2 an empty cell and characters beyond Latin. The middle texts x, y
    // and z belong to the zero-width column and must not turn up in a document.
    std::vector<std::vector<std::string>> cells = {
        {"a & b", "x", "say \"hi\""},
        {"<\xC3\xA9>", "y", "1\t2\r\n3\x01"},
        {"", "z", "\xE4\xB8\xAD\xEA\xB0\x80\xF0\x9F\x98\x80\\{}"}, // U+4E2D U+AC00 U+1F600
    };
    // Read when an export is limited to the selection. It needs one entry per row, because
    // IsItemSelected indexes it without a bounds check; the tests overwrite it to choose the rows.
    std::vector<bool> selected = {true, false, true};

    int GetRowCount() const override { return static_cast<int>(cells.size()); }
    int GetColumnCount() const override { return 3; }
    // Width 0 hides column 1. The other two share the RTF text width in the ratio 100 to 200:
    // 12240 less two margins of 1800 is 8640, so the cells end at 2880 and 8640.
    int GetColumnWidth(int column) const override { return column == 0 ? 100 : column == 1 ? 0 : 200; }
    std::string GetColumnTitle(int column) const override
    {
        return column == 0 ? "Name" : column == 1 ? "Hid" : "Value";
    }
    std::string GetItemText(int row, int column) const override { return cells[row][column]; }
    bool IsItemSelected(int row) const override { return selected[row]; }
    std::uint32_t GetItemBackColor(int row, int) const override { return row % 2 ? 0x00F7F7F7 : 0x00FFFFFF; }
    // Red sits in the low byte, so 0x000000FF comes out as #FF0000 in HTML and as
    // \red255\green0\blue0 in RTF.
    std::uint32_t GetItemTextColor(int row, int) const override { return row % 2 ? 0x000000FF : 0; }
};

const std::string kHtmlHead =
    "<HTML><BODY>\r\n<style type=\"text/css\"><!--table, th, td {border: 1px solid black;} table {margin: 0px; "
    "padding: 0px; border-spacing: 0px; border-collapse: collapse;}--></style>\r\n<TABLE align=\"center\">\r\n";
const std::string kTh = "<TH style=\"background-color:#F1F1F1;\">";
// Odd rows carry both colours in the cell tag. The white and black of the even rows are expected
// as a plain <TD> without a style.
const std::string kOddTd = "<TD style=\"background-color:#F7F7F7;color:#FF0000\">";
const std::string kRtfHead =
    "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt0\\margb0{\\fonttbl{\\f0\\fmodern\\fcharset0"
    "\\fprq1 Courier New;}}{\\colortbl";
// Entries are numbered from 0 in order of appearance: white 0, black 1, the grey F7 (247) 2 and
// red 3. The selected-rows RTF case lists just the first two, since its rows 0 and 2 use no other
// colour.
const std::string kRtfColors = "\\red255\\green255\\blue255;\\red0\\green0\\blue0;\\red247\\green247\\blue247;"
                               "\\red255\\green0\\blue0;";
const std::string kRtfRow0 = "\\trowd\\clcbpat0 \\cellx2880\\clcbpat0 \\cellx8640\\pard\\intbl ";
// \clcbpat2 points at the grey entry of kRtfColors, while the even rows use entry 0. Reordering
// the colour table means changing these indexes and the \cf numbers in the expected texts.
const std::string kRtfRow1 = "\\trowd\\clcbpat2 \\cellx2880\\clcbpat2 \\cellx8640\\pard\\intbl ";
// The same three characters as in the last cell of FakeTable, without the trailing backslash and
// braces, which RTF has to escape.
const std::string kCjk = "\xE4\xB8\xAD\xEA\xB0\x80\xF0\x9F\x98\x80";

struct ExportCase
{
    const char* name;
    ReportFormat format;
    bool selectedOnly;
    std::string expected;
};

// GoogleTest finds this overload by argument lookup and prints the short name in place of a dump
// of the object's bytes.
void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.name;
}

// The same cells show how the formats differ. For 0x01, XML and HTML write U+FFFD while the others
// keep it. TXT turns the tab and the CRLF inside a cell into one blank each, so a cell cannot
// split a row. CSV doubles quotes and HTML fills an empty cell with &nbsp;. RTF writes UTF-16
// units as signed 16-bit numbers: U+AC00 is 44032 - 65536 = -21504, and U+1F600 becomes the pair
// -10179 and -8704.
const ExportCase kExports[] = {
    {"Xml", kReportXml, false,
     "<LISTVIEW><HROW><HCOLUMN>Name</HCOLUMN><HCOLUMN>Value</HCOLUMN></HROW>"
     "<ROW><COLUMN>a &amp; b</COLUMN><COLUMN>say \"hi\"</COLUMN></ROW>"
     "<ROW><COLUMN>&lt;\xC3\xA9&gt;</COLUMN><COLUMN>1\t2\r\n3\xEF\xBF\xBD</COLUMN></ROW>"
     "<ROW><COLUMN></COLUMN><COLUMN>" +
         kCjk + "\\{}</COLUMN></ROW></LISTVIEW>"},
    {"Html", kReportHtml, false,
     kHtmlHead + "<TR>" + kTh + "Name</TH>" + kTh + "Value</TH></TR>\r\n" +
         "<TR><TD>a&nbsp;&amp;&nbsp;b</TD><TD>say&nbsp;\"hi\"</TD></TR>\r\n" + "<TR>" + kOddTd +
         "&lt;\xC3\xA9&gt;</TD>" + kOddTd + "1\t2\r\n3\xEF\xBF\xBD</TD></TR>\r\n" + "<TR><TD>&nbsp;</TD><TD>" + kCjk +
         "\\{}</TD></TR>\r\n</TABLE></BODY></HTML>"},
    {"Csv", kReportCsv, false,
     "\"Name\";\"Value\"\r\n\"a & b\";\"say \"\"hi\"\"\"\r\n\"<\xC3\xA9>\";\"1\t2\r\n3\x01\"\r\n\"\";\"" + kCjk +
         "\\{}\""},
    {"Txt", kReportTxt, false, "Name\tValue\r\na & b\tsay \"hi\"\r\n<\xC3\xA9>\t1 2 3\x01\r\n\t" + kCjk + "\\{}"},
    {"Rtf", kReportRtf, false,
     kRtfHead + kRtfColors + "}\\f0\\fs20" +
         "\\trowd\\cellx2880\\cellx8640\\pard\\intbl Name\\cell Value\\cell \\row " + kRtfRow0 +
         "\\cf1 a & b\\cell \\cf1 say \"hi\"\\cell \\row " + kRtfRow1 +
         "\\cf3 <\\u0233?>\\cell \\cf3 1\t2\r\n3\x01\\cell \\row " + kRtfRow0 +
         "\\cf1 \\cell \\cf1 \\u20013?\\u-21504?\\u-10179?\\u-8704?\\\\\\{\\}\\cell \\row }"},
    // Rows 0 and 2 selected: the header still goes out, the last selected row ends the document.
    {"XmlSelected", kReportXml, true,
     "<LISTVIEW><HROW><HCOLUMN>Name</HCOLUMN><HCOLUMN>Value</HCOLUMN></HROW>"
     "<ROW><COLUMN>a &amp; b</COLUMN><COLUMN>say \"hi\"</COLUMN></ROW>"
     "<ROW><COLUMN></COLUMN><COLUMN>" +
         kCjk + "\\{}</COLUMN></ROW></LISTVIEW>"},
    {"CsvSelected", kReportCsv, true,
     "\"Name\";\"Value\"\r\n\"a & b\";\"say \"\"hi\"\"\"\r\n\"\";\"" + kCjk + "\\{}\""},
    {"TxtSelected", kReportTxt, true, "Name\tValue\r\na & b\tsay \"hi\"\r\n\t" + kCjk + "\\{}"},
    {"RtfSelected", kReportRtf, true,
     kRtfHead + "\\red255\\green255\\blue255;\\red0\\green0\\blue0;}\\f0\\fs20" +
         "\\trowd\\cellx2880\\cellx8640\\pard\\intbl Name\\cell Value\\cell \\row " + kRtfRow0 +
         "\\cf1 a & b\\cell \\cf1 say \"hi\"\\cell \\row " + kRtfRow0 +
         "\\cf1 \\cell \\cf1 \\u20013?\\u-21504?\\u-10179?\\u-8704?\\\\\\{\\}\\cell \\row }"},
};

class Export : public ::testing::TestWithParam<ExportCase>
{};

TEST_P(Export, WritesExactDocument)
{
    const ExportCase& c = GetParam();
    FakeTable table;
    EXPECT_EQ(ExportReportToString(table, c.format, c.selectedOnly), c.expected);
}

// The name becomes part of the test name, so it must be unique in kExports and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(ReportExport, Export, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportExport, SingleRowHasNoHeaderInAnyFormat)
{
    FakeTable table;
    // With one row to write, the column titles are left out; the XmlSelected case, with two
    // selected rows, still has them.
    table.selected = {true, false, false};
    EXPECT_EQ(ExportReportToString(table, kReportXml, true),
              "<LISTVIEW><ROW><COLUMN>a &amp; b</COLUMN><COLUMN>say \"hi\"</COLUMN></ROW></LISTVIEW>");
    EXPECT_EQ(ExportReportToString(table, kReportTxt, true), "a & b\tsay \"hi\"");
    EXPECT_EQ(ExportReportToString(table, kReportCsv, true), "\"a & b\";\"say \"\"hi\"\"\"");
    EXPECT_EQ(ExportReportToString(table, kReportHtml, true),
              kHtmlHead + "<TR><TD>a&nbsp;&amp;&nbsp;b</TD><TD>say&nbsp;\"hi\"</TD></TR>\r\n</TABLE></BODY></HTML>");
    EXPECT_EQ(ExportReportToString(table, kReportRtf, true).find("Name"), std::string::npos);
}

// The opening and closing parts are written even with no rows between them. TXT has no such parts,
// so its document is empty.
TEST(ReportExport, NothingSelectedGivesAnEmptyFrame)
{
    FakeTable table;
    table.selected = {false, false, false};
    EXPECT_EQ(ExportReportToString(table, kReportTxt, true), "");
    EXPECT_EQ(ExportReportToString(table, kReportHtml, true), kHtmlHead + "</TABLE></BODY></HTML>");
    EXPECT_EQ(ExportReportToString(table, kReportXml, true), "<LISTVIEW></LISTVIEW>");
}

TEST(ReportExport, RtfParagraphMode)
{
    FakeTable table;
    // Drops the third row, so the document ends with the odd row and its grey and red colours.
    table.cells.resize(2);
    table.selected = {true, true};
    // The last argument switches from table cells to paragraphs: \tab stands between columns, \par
    // between rows, and the background is given by \highlight instead of \clcbpat. The final row
    // has no \par, just the closing brace.
    EXPECT_EQ(ExportReportToString(table, kReportRtf, false, false),
              kRtfHead + kRtfColors + "}\\f0\\fs20" + "Name\\tab Value\\par" +
                  "\\pard \\highlight0 \\cf1 a & b\\tab \\highlight0 \\cf1 say \"hi\"\\par " +
                  "\\pard \\highlight2 \\cf3 <\\u0233?>\\tab \\highlight2 \\cf3 1\t2\r\n3\x01}");
}

TEST(ReportExport, EscapesPerFormat)
{
    std::string out;
    // The function appends to out, which is why it is cleared between the cases.
    AppendEscapedText("a < b", out, kReportHtml);
    EXPECT_EQ(out, "a&nbsp;&lt;&nbsp;b");
    out.clear();
    AppendEscapedText("\xC3\xA9\\", out, kReportRtf);
    EXPECT_EQ(out, "\\u0233?\\\\");
    out.clear();
    AppendEscapedText("\xEF\xBF\xBF\x7F\t", out, kReportXml); // U+FFFF is no XML character
    EXPECT_EQ(out, "\xEF\xBF\xBD\x7F\t");
    out.clear();
    // Bytes that are no UTF-8 would make the document unreadable: each ill-formed piece is U+FFFD.
    AppendEscapedText("a\xFF\xE2\x82<", out, kReportXml);
    // 0xFF is one ill-formed piece and the cut-off sequence E2 82 is another, so there are two
    // U+FFFD. The "<" that follows is not swallowed and is still escaped.
    EXPECT_EQ(out, "a\xEF\xBF\xBD\xEF\xBF\xBD&lt;");
    out.clear();
    AppendEscapedText("\xC3", out, kReportRtf);
    // The lone lead byte becomes U+FFFD, and 65533 - 65536 = -3 as a signed 16-bit number.
    EXPECT_EQ(out, "\\u-3?");
    out.clear();
    // With the last argument false the markup character passes through unescaped.
    AppendEscapedText("a<b", out, kReportXml, false);
    EXPECT_EQ(out, "a<b");
}

TEST(ReportExport, FilesTakeTheFormatAndEncodingOfTheirName)
{
    TempDir dir;
    FakeTable table;
    table.selected = {true, false, false};
    const std::string xml = "<LISTVIEW><ROW><COLUMN>a &amp; b</COLUMN><COLUMN>say \"hi\"</COLUMN></ROW></LISTVIEW>";
    std::string error;
    ASSERT_TRUE(ExportReportToFile(table, dir.File("r.XML"), true, &error)) << error;
    // The upper-case extension still selects XML, and the file starts with the UTF-16
    // little-endian mark FF FE.
    EXPECT_EQ(ReadFileBytes(dir.File("r.XML")), "\xFF\xFE" + Wide(xml));
    ASSERT_TRUE(ExportReportToFile(table, dir.File("r.HTM"), true));
    // The extension .HTM is not taken as HTML: the content is the tab-separated text format.
    EXPECT_EQ(ReadFileBytes(dir.File("r.HTM")), "\xFF\xFE" + Wide("a & b\tsay \"hi\""));
    ASSERT_TRUE(ExportReportToFile(table, dir.File("r.CSV"), true));
    // CSV files have no mark and hold one byte per ASCII character.
    EXPECT_EQ(ReadFileBytes(dir.File("r.CSV")), "\"a & b\";\"say \"\"hi\"\"\"");
    ASSERT_TRUE(ExportReportToFile(table, dir.File("r.rtf"), true));
    EXPECT_EQ(ReadFileBytes(dir.File("r.rtf")).substr(0, 6), "{\\rtf1");
    EXPECT_FALSE(ExportReportToFile(table, dir.File("missing/r.xml"), true, &error));
    EXPECT_FALSE(error.empty());
    // The dot is in the folder name, so the path has no extension and falls back to text.
    EXPECT_EQ(ReportFormatFromPath("a.b/report"), kReportTxt);
    EXPECT_EQ(ReportFormatFromPath("x.Html"), kReportHtml);
}

} // namespace
