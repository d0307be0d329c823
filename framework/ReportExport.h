// SPDX-License-Identifier: GPL-3.0-or-later
// Export of a report list in XML, HTML, CSV, text or RTF, to a file or to memory (the clipboard). The
// engine walks an abstract table, so the list view (framework/ui) only supplies rows, columns and colours
// and holds its list lock around the call.
//
// Encodings: XML, HTML and text files are UTF-16LE with the mark FF FE; CSV and RTF files are 8-bit text
// (UTF-8, no mark; RTF writes every character from 128 up as \u, so it is plain ASCII). In memory every
// format is UTF-8. The documents are well formed: XML without the control characters XML forbids, RTF \u
// values signed 16-bit as RTF reads them (characters above U+FFFF as surrogate pairs), text-export cells
// with tabs and line breaks written as spaces so they cannot break the rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ReportFormat : int
{
    kReportXml = 0,
    kReportHtml = 1,
    kReportCsv = 2,
    kReportTxt = 3,
    kReportRtf = 4,
};

/** The list as the export sees it. Colours are 0x00BBGGRR (red in the low byte). */
class IReportExportTable
{
public:
    virtual ~IReportExportTable() = default;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    /** 0 hides the column from every export. */
    virtual int GetColumnWidth(int column) const = 0;
    virtual std::string GetColumnTitle(int column) const = 0;
    virtual std::string GetItemText(int row, int column) const = 0;
    virtual bool IsItemSelected(int row) const = 0;
    virtual std::uint32_t GetItemBackColor(int row, int column) const = 0;
    virtual std::uint32_t GetItemTextColor(int row, int column) const = 0;
};

/** Receives the document piece by piece (UTF-8). */
class IReportExportSink
{
public:
    virtual ~IReportExportSink() = default;
    virtual void Write(std::string_view piece) = 0;
};

class CReportExporter
{
public:
    /** RTF as a table (true) or as tab-separated paragraphs. */
    bool rtfTableMode = true;

    /**
     * Writes the document: the header row only when at least two rows go out; zero-width columns nowhere;
     * with selectedOnly only the selected rows (nothing when none is selected).
     */
    void Export(const IReportExportTable& table, ReportFormat format, IReportExportSink& sink, bool selectedOnly);

    /** The RTF colour table of the last RTF export, in the order first met. */
    const std::vector<std::uint32_t>& RtfColors() const { return m_rtfColors; }
    /** 0-based position of colour in the RTF colour table, or -1. */
    int FindRtfColorIndex(std::uint32_t color) const;

private:
    void CollectRtfColors(const IReportExportTable& table, bool selectedOnly);
    void ComputeRtfColumnEdges(const IReportExportTable& table);

    std::vector<std::uint32_t> m_rtfColors;
    std::vector<std::string> m_rtfEdges; // "\cellx%d" per column, empty for hidden ones
};

/** Appends text to out, escaped for format when escape is true (unchanged otherwise). */
void AppendEscapedText(std::string_view text, std::string& out, ReportFormat format, bool escape = true);

/** The whole document in memory (UTF-8), e.g. for the clipboard. */
std::string ExportReportToString(const IReportExportTable& table, ReportFormat format, bool selectedOnly,
                                 bool rtfTableMode = true);

/** The format a file name asks for: "rtf", "csv", "xml", "html" after the last '.', any case; else text. */
ReportFormat ReportFormatFromPath(std::string_view path);

/**
 * Exports to path in the format of its extension, pieces written as produced. The file replaces an older one
 * whole (temporary file and rename). False when it cannot be written, with the line to show in errorText:
 * "Error creating file <path>: <reason>" or "Error writing file <path>: <reason>", as the pages give them.
 */
bool ExportReportToFile(const IReportExportTable& table, const std::string& path, bool selectedOnly,
                        std::string* errorText = nullptr, bool rtfTableMode = true);
