// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ReportExport.h"

#include "framework/PathUtils.h"
#include "framework/TextFiles.h"
#include "framework/TextUtils.h"
#include "platform/sys/SystemError.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <cerrno>

namespace {

// Writes a table as XML, HTML, CSV, plain text or RTF through a sink, so the same code fills a
// string or a file. Export drives everything: it counts the rows, prepares the RTF colours and
// column edges, then writes the document head, an optional header, the rows and the document end.
// Cell texts pass through AppendEscapedText, and CellEnd and RowEnd supply the closing marks.
// Columns of width 0 are left out in all formats. Colours are numbers with red in the low byte,
// then green, then blue.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

constexpr std::string_view kHtmlHead =
    "<HTML><BODY>\r\n<style type=\"text/css\"><!--table, th, td {border: 1px solid black;} table {margin: 0px; "
    "padding: 0px; border-spacing: 0px; border-collapse: collapse;}--></style>\r\n";
constexpr std::string_view kRtfHead = "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt0\\margb0"
                                      "{\\fonttbl{\\f0\\fmodern\\fcharset0\\fprq1 Courier New;}}";

/** Calls f with each code point of UTF-8 text and its bytes; a malformed sequence is U+FFFD with its bytes. */
template <typename F>
void ForEachCodePoint(std::string_view text, F f)
{
    // There is no increment here because DecodeUtf8At moves i past the sequence it has read; start
    // remembers where that sequence began.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        bool valid = true;
        const char32_t cp = tessarin::sys::DecodeUtf8At(text, i, &valid);
        f(cp, valid ? text.substr(start, i - start) : std::string_view("\xEF\xBF\xBD"));
    }
}

bool IsXmlChar(char32_t cp)
{
    // XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

void AppendRtfUnit(std::string& out, char16_t unit)
{
    // RTF reads \uN as a signed 16-bit number: units from 0x8000 up are written negative.
    if (unit < 0x8000)
        out += FormatText("\\u%04u?", static_cast<unsigned>(unit));
    else
        out += FormatText("\\u%d?", static_cast<int>(unit) - 0x10000);
}

// HTML wants red first, while red is the low byte here: 0x000000FF becomes "#FF0000".
std::string HexColor(std::uint32_t color)
{
    return FormatText("#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

class StringSink final : public IReportExportSink
{
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    void Write(std::string_view piece) override { m_out.append(piece); }

private:
    std::string& m_out;
};

class FileSink final : public IReportExportSink
{
public:
    explicit FileSink(CTextFileWriter& file) : m_file(file) {}
    void Write(std::string_view piece) override
    {
        // WriteText stands first in the expression, so later pieces are still attempted after a
        // failure, while m_ok can never return to true.
        if (!piece.empty())
            m_ok = m_file.WriteText(piece) && m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    CTextFileWriter& m_file;
    bool m_ok = true;
};

// What closes a cell: the header's or a row's tag in XML and HTML, a separator in the other formats.
std::string_view CellEnd(ReportFormat format, bool header, bool lastColumn, bool rtfTable)
{
    switch (format) {
    case kReportXml:
        return header ? "</HCOLUMN>" : "</COLUMN>";
    case kReportHtml:
        return header ? "</TH>" : "</TD>";
    case kReportCsv:
        // The opening quote is written by Export before the cell text, so this closes it: two
        // cells come out as "a";"b", with no separator after the last one.
        return lastColumn ? "\"" : "\";";
    case kReportTxt:
        return lastColumn ? "" : "\t";
    case kReportRtf:
        return rtfTable ? "\\cell " : (lastColumn ? "" : "\\tab ");
    }
    return "";
}

// What closes the header or a row: the text formats put no line end after the last row.
std::string_view RowEnd(ReportFormat format, bool header, bool lastRow, bool rtfTable)
{
    switch (format) {
    case kReportXml:
        return header ? "</HROW>" : "</ROW>";
    case kReportHtml:
        return "</TR>\r\n";
    case kReportCsv:
    case kReportTxt:
        // The header always gets its line end, since it is written only when at least two rows
        // follow.
        return header || !lastRow ? "\r\n" : "";
    case kReportRtf:
        if (rtfTable)
            return "\\row ";
        // No space is needed after this control word, because the next piece is a row starting
        // with "\pard", whose backslash ends it.
        if (header)
            return "\\par";
        return lastRow ? "" : "\\par ";
    }
    return "";
}

} // namespace

void AppendEscapedText(std::string_view text, std::string& out, ReportFormat format, bool escape)
{
    std::string valid;
    // Malformed text is first converted to UTF-16 and back, so the unescaped path and the
    // byte-wise CSV and text branches do not copy broken sequences. The string valid is declared
    // outside the block because text becomes a view into it.
    if (!tessarin::sys::IsValidUtf8(text)) {
        valid = tessarin::sys::Utf16ToUtf8(tessarin::sys::Utf8ToUtf16(text));
        text = valid;
    }
    if (!escape) {
        out.append(text);
        return;
    }
    switch (format) {
    case kReportXml:
    case kReportHtml:
        // An empty cell gets a non-breaking space so that it still has content to draw.
        if (format == kReportHtml && text.empty()) {
            out += "&nbsp;";
            return;
        }
        ForEachCodePoint(text, [&](char32_t cp, std::string_view bytes) {
            if (cp == '&')
                out += "&amp;";
            else if (cp == '<')
                out += "&lt;";
            else if (cp == '>')
                out += "&gt;";
            else if (cp == ' ' && format == kReportHtml)
                out += "&nbsp;";
            else if (!IsXmlChar(cp))
                out += "\xEF\xBF\xBD"; // U+FFFD: a control character would make the document ill-formed
            else
                out.append(bytes);
        });
        return;
    case kReportCsv:
        // Working on bytes is enough here: the byte of '"' cannot occur inside a multi-byte UTF-8
        // sequence.
        for (char c : text) {
            if (c == '"')
                out += "\"\"";
            else
                out.push_back(c);
        }
        return;
    case kReportTxt:
        // Tabs and line breaks separate cells and rows: inside a cell they become spaces.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The CR of a CR LF pair is dropped and the LF becomes the space, so "a\r\nb" gives "a
            // b" with one space and not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
        }
        return;
    case kReportRtf:
        ForEachCodePoint(text, [&](char32_t cp, std::string_view bytes) {
            if (cp == '\\' || cp == '{' || cp == '}') {
                out.push_back('\\');
                out.append(bytes);
            } else if (cp < 128) {
                out.append(bytes);
            } else if (cp < 0x10000) {
                AppendRtfUnit(out, static_cast<char16_t>(cp));
            } else {
                AppendRtfUnit(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                AppendRtfUnit(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        });
        return;
    }
    // Reached only for a format value outside the cases above; the text is then added unescaped.
    out.append(text);
}

// The position in m_rtfColors is also the colour number in the document, because Export writes the
// colour table in this order with no entry before it. Gives -1 for a colour that was not
// collected.
int CReportExporter::FindRtfColorIndex(std::uint32_t color) const
{
    const auto it = std::find(m_rtfColors.begin(), m_rtfColors.end(), color);
    return it == m_rtfColors.end() ? -1 : static_cast<int>(it - m_rtfColors.begin());
}

// Gathers each distinct colour once, in order of first use. The row and column filters must match
// those in Export: a cell written there but skipped here would get index -1, which turns into a
// huge number when cast to unsigned.
void CReportExporter::CollectRtfColors(const IReportExportTable& table, bool selectedOnly)
{
    m_rtfColors.clear();
    const auto add = [this](std::uint32_t color) {
        if (FindRtfColorIndex(color) < 0)
            m_rtfColors.push_back(color);
    };
    const int rows = table.GetRowCount();
    const int columns = std::max(table.GetColumnCount(), 1);
    for (int row = 0; row < rows; ++row) {
        if (selectedOnly && !table.IsItemSelected(row))
            continue;
        for (int column = 0; column < columns; ++column) {
            if (table.GetColumnWidth(column) == 0)
                continue;
            add(table.GetItemBackColor(row, column));
            add(table.GetItemTextColor(row, column));
        }
    }
}

// Turns column widths into the running right edges that RTF rows need. Widths 100, 0 and 300 give
// a total of 400 and the edges 2160, none and 8640. A hidden column keeps an empty string, so
// m_rtfEdges can still be indexed by column number.
void CReportExporter::ComputeRtfColumnEdges(const IReportExportTable& table)
{
    const int columns = std::max(table.GetColumnCount(), 1);
    m_rtfEdges.assign(static_cast<std::size_t>(columns), std::string());
    long long total = 0;
    for (int column = 0; column < columns; ++column)
        total += std::max(table.GetColumnWidth(column), 0);
    // Without any positive width there is nothing to share out, and the division below would be by
    // zero.
    if (total == 0)
        return;
    long long edge = 0;
    for (int column = 0; column < columns; ++column) {
        const int width = table.GetColumnWidth(column);
        if (width == 0)
            continue;
        // 8640 twips: the text width of the page set in the document head (12240 - 2 x 1800).
        edge += static_cast<long long>(std::max(width, 0)) * 8640 / total;
        m_rtfEdges[static_cast<std::size_t>(column)] = FormatText("\\cellx%lld", edge);
    }
}

// Everything that depends on the whole table is worked out before the first write, since the sink
// only takes pieces in order and nothing can be changed afterwards. The table is asked again for
// widths, selection and colours during the writing, so it must not change during the call.
void CReportExporter::Export(const IReportExportTable& table, ReportFormat format, IReportExportSink& sink,
                             bool selectedOnly)
{
    const int rowCount = table.GetRowCount();
    const int columnCount = std::max(table.GetColumnCount(), 1);
    const auto visible = [&](int column) { return table.GetColumnWidth(column) != 0; };

    int exported = 0;
    int lastSelected = -1;
    for (int row = 0; row < rowCount; ++row) {
        if (!selectedOnly || table.IsItemSelected(row)) {
            ++exported;
            lastSelected = row;
        }
    }
    // A single exported row goes out without column titles; they appear from two rows on.
    const bool withHeader = exported >= 2;
    const bool rtfTable = format == kReportRtf && rtfTableMode;
    if (format == kReportRtf) {
        // Must come before the document head, which contains the colour table, and before any cell
        // looks up its colour number.
        CollectRtfColors(table, selectedOnly);
        if (rtfTable)
            ComputeRtfColumnEdges(table);
    }
    int lastColumn = 0;
    for (int column = 0; column < columnCount; ++column) {
        // The last visible column, not the last column, decides where separators end: with widths
        // 50, 80 and 0 it is column 1, so no separator trails after it.
        if (visible(column))
            lastColumn = column;
    }

    std::string piece;
    // Clearing after each write matters: a branch that sets nothing then sends an empty piece, and
    // code that appends with += starts from an empty text.
    const auto emit = [&] {
        sink.Write(piece);
        piece.clear();
    };
    const auto colorIndex = [this](std::uint32_t color) { return static_cast<unsigned>(FindRtfColorIndex(color)); };

    // Document and table begin.
    switch (format) {
    case kReportXml:
        piece = "<LISTVIEW>";
        break;
    case kReportHtml:
        piece = std::string(kHtmlHead) + "<TABLE align=\"center\">\r\n";
        break;
    case kReportRtf:
        piece = std::string(kRtfHead) + "{\\colortbl";
        for (std::uint32_t color : m_rtfColors)
            piece += FormatText("\\red%u\\green%u\\blue%u;", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        piece += "}\\f0\\fs20";
        break;
    default:
        break;
    }
    emit();

    if (withHeader) {
        if (format == kReportXml)
            piece = "<HROW>";
        else if (format == kReportHtml)
            piece = "<TR>";
        else if (rtfTable) {
            piece = "\\trowd";
            // Hidden columns need no test here, as their edge strings are empty.
            for (int column = 0; column < columnCount; ++column)
                piece += m_rtfEdges[static_cast<std::size_t>(column)];
            piece += "\\pard\\intbl ";
        }
        emit();
        for (int column = 0; column < columnCount; ++column) {
            if (!visible(column))
                continue;
            const bool last = column == lastColumn;
            if (format == kReportXml)
                piece = "<HCOLUMN>";
            else if (format == kReportHtml)
                piece = "<TH style=\"background-color:#F1F1F1;\">";
            else if (format == kReportCsv)
                piece = "\"";
            emit();
            AppendEscapedText(table.GetColumnTitle(column), piece, format, true);
            emit();
            piece = CellEnd(format, true, last, rtfTable);
            emit();
        }
        piece = RowEnd(format, true, false, rtfTable);
        emit();
    }

    if (exported > 0) {
        for (int row = 0; row < rowCount; ++row) {
            if (selectedOnly && !table.IsItemSelected(row))
                continue;
            // When only selected rows are exported, the last one is rarely the table's last row.
            // With rows 1 and 3 of five selected, row 3 has to be treated as last so that no line
            // end follows it.
            const bool lastRow = selectedOnly ? row == lastSelected : row == rowCount - 1;
            if (format == kReportXml)
                piece = "<ROW>";
            else if (format == kReportHtml)
                piece = "<TR>";
            else if (format == kReportRtf) {
                if (rtfTable) {
                    piece = "\\trowd";
                    for (int column = 0; column < columnCount; ++column) {
                        if (!visible(column))
                            continue;
                        // The shading belongs to the cell whose \cellx comes next, so it is
                        // written just before that edge. Hidden columns are skipped because a
                        // shading without an edge would apply to the following cell.
                        piece += FormatText("\\clcbpat%u ", colorIndex(table.GetItemBackColor(row, column)));
                        piece += m_rtfEdges[static_cast<std::size_t>(column)];
                    }
                    piece += "\\pard\\intbl ";
                } else {
                    piece = "\\pard ";
                }
            }
            emit();
            for (int column = 0; column < columnCount; ++column) {
                if (!visible(column))
                    continue;
                const bool last = column == lastColumn;
                if (format == kReportXml) {
                    piece = "<COLUMN>";
                } else if (format == kReportHtml) {
                    const std::uint32_t back = table.GetItemBackColor(row, column);
                    const std::uint32_t text = table.GetItemTextColor(row, column);
                    // Black text on white is the default look and needs no style. Otherwise only
                    // the differing parts are written: back 0x0000FFFF with text 0x000000FF gives
                    // "background-color:#FFFF00;color:#FF0000".
                    if (back == kWhite && text == 0) {
                        piece = "<TD>";
                    } else {
                        piece = "<TD style=\"";
                        if (back != kWhite)
                            piece += "background-color:" + HexColor(back) + ";";
                        if (text != 0)
                            piece += "color:" + HexColor(text);
                        piece += "\">";
                    }
                } else if (format == kReportCsv) {
                    piece = "\"";
                } else if (format == kReportRtf) {
                    // In table mode the background was already given by \clcbpat in the row
                    // definition, so only the text colour is added here.
                    if (!rtfTable)
                        piece = FormatText("\\highlight%u ", colorIndex(table.GetItemBackColor(row, column)));
                    piece += FormatText("\\cf%u ", colorIndex(table.GetItemTextColor(row, column)));
                }
                emit();
                AppendEscapedText(table.GetItemText(row, column), piece, format, true);
                emit();
                piece = CellEnd(format, false, last, rtfTable);
                emit();
            }
            piece = RowEnd(format, false, lastRow, rtfTable);
            emit();
            // No later row can be selected, so the remaining ones are not queried.
            if (selectedOnly && row == lastSelected)
                break;
        }
    }

    switch (format) {
    case kReportXml:
        piece = "</LISTVIEW>";
        break;
    case kReportHtml:
        piece = "</TABLE></BODY></HTML>";
        break;
    case kReportRtf:
        // Closes the group opened by the first brace of kRtfHead.
        piece = "}";
        break;
    default:
        break;
    }
    emit();
}

std::string ExportReportToString(const IReportExportTable& table, ReportFormat format, bool selectedOnly,
                                 bool rtfTableMode)
{
    std::string out;
    // The sink appends straight into out, so the string is complete as soon as Export returns.
    StringSink sink(out);
    CReportExporter exporter;
    exporter.rtfTableMode = rtfTableMode;
    exporter.Export(table, format, sink, selectedOnly);
    return out;
}

// Letter case is ignored, so "REPORT.CSV" selects CSV. Any other extension, or none, falls back to
// plain text.
ReportFormat ReportFormatFromPath(std::string_view path)
{
    const std::string extension = AsciiLower(GetFileExtension(path));
    if (extension == "rtf")
        return kReportRtf;
    if (extension == "csv")
        return kReportCsv;
    if (extension == "xml")
        return kReportXml;
    if (extension == "html")
        return kReportHtml;
    return kReportTxt;
}

bool ExportReportToFile(const IReportExportTable& table, const std::string& path, bool selectedOnly,
                        std::string* errorText, bool rtfTableMode)
{
    if (path.empty()) {
        if (errorText)
            *errorText = "Empty file name";
        return false;
    }
    const ReportFormat format = ReportFormatFromPath(path);
    // RTF text is pure ASCII after escaping, so 8-bit output loses nothing. XML, HTML and plain
    // text are written as UTF-16LE.
    const TextFileEncoding encoding =
        format == kReportCsv || format == kReportRtf ? TextFileEncoding::Ansi : TextFileEncoding::Utf16Le;
    CTextFileWriter file;
    // The pages' words: what failed, on which file, and why.
    auto fail = [&](const char* what) {
        // The writer may have no error text of its own; the general input/output error then stands
        // in, so the message does not end without a reason.
        if (errorText)
            *errorText = what + path + ": " +
                         (file.ErrorText().empty() ? tessarin::sys::SystemErrorText(EIO) : file.ErrorText());
        return false;
    };
    if (!file.Create(path, encoding))
        return fail("Error creating file ");
    FileSink sink(file);
    CReportExporter exporter;
    exporter.rtfTableMode = rtfTableMode;
    exporter.Export(table, format, sink, selectedOnly);
    // The result of Close counts as well, so a failure that shows up only there is not reported as
    // success.
    if (!sink.Ok() || !file.Close())
        return fail("Error writing file ");
    return true;
}
