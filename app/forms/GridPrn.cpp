/*
 * Prints a grid model in page-sized parts. The constructor finds the used extent, groups columns
 * by setting and cuts columns and rows into ranges with Cut. Print places every row range with
 * every column range through Place and draws each part with PrintPart. StartPage measures the font
 * on each page's canvas: Place and Centred use those measures, so Print calls StartPage before it
 * places anything.
 */
#include "app/forms/GridPrn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/forms/SettingsGrid.h"
#include "chart/Extgraph.h"
#include "platform/PrintJob.h"
#include "platform/PrintTarget.h"
#include "platform/Strings.h"

namespace app {

namespace {

constexpr long double kSideMarginMM = 15;
constexpr long double kTopMarginMM = 20;
// Columns are widened by this factor after rescaling. For example, 100 screen pixels at 96 dpi are
// about 26.46 mm, which is 625 pixels at 600 dpi and 750 after stretching.
constexpr long double kColumnStretch = 1.2L;
constexpr long double kPenWidthMM = 0.25L;
// From a part's last row to the next part's top, in lines: a free line, the label, a
// free line.
constexpr int kLinesBelowPart = 3;

int Round(long double value) {
    return static_cast<int>(std::nearbyint(value));
}

int MMToDevice(int dpi, long double mm) {
    // A resolution of 0 gives 0 rather than a size.
    return dpi == 0 ? 0 : Round(chart::MMToPixels(dpi, mm));
}

// Screen pixels to printer pixels through millimetres.
long double Rescale(int screenDpi, int printerDpi, int pixels) {
    return chart::MMToPixels(printerDpi, chart::PixelsToMM(screenDpi, pixels));
}

// The longest start of text that is at most width wide: the cell clips it, as on screen.
std::string ClipText(platform::ICanvas& canvas, const std::string& text, int width) {
    if (canvas.TextWidth(text) <= width) return text;
    std::string_view rest = text;
    // Prefixes are shortened one character at a time, counted in UTF-8 characters, so a multibyte
    // character is never split. The result is empty when even one character is too wide.
    std::size_t count = static_cast<std::size_t>(platform::CharacterCount(text));
    while (count > 0) {
        --count;
        const std::string part(platform::Utf8Prefix(rest, count));
        if (canvas.TextWidth(part) <= width) return part;
    }
    return {};
}

}  // namespace

TGridPrint::TGridPrint(const TGridModel& grid, platform::IPrintTarget& printer)
    : FGrid(grid), FPrinter(printer) {
    const int dpiX = printer.PixelsPerInchX();
    const int dpiY = printer.PixelsPerInchY();
    // Left, top, right and bottom in printer pixels; the right and bottom margins are measured
    // back from the page size.
    FMargins = {MMToDevice(dpiX, kSideMarginMM), MMToDevice(dpiY, kTopMarginMM),
                MMToDevice(dpiX, printer.PageWidthMM() - kSideMarginMM),
                MMToDevice(dpiY, printer.PageHeightMM() - kTopMarginMM)};
    // What holds text: the rows down to the last of them, the settings up to the last of
    // them whole; the fixed rows and columns always.
    int lastRow = grid.FixedRows - 1;
    // Starting at the last fixed row and column keeps them in the print even when they are empty.
    int lastCol = grid.FixedCols - 1;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (grid.Cell(c, r).empty()) continue;
            lastRow = std::max(lastRow, r);
            const std::optional<TSettingColumn> at = SettingAtColumn(grid, c);
            // Text anywhere in a setting takes in that setting's last column, the one before the
            // next setting begins.
            lastCol = std::max(lastCol, at ? SettingColumn(grid, at->Setting + 1) - 1 : c);
        }
    // Clamped, since the fixed counts or a setting's end can pass the grid's size.
    lastRow = std::min(lastRow, grid.RowCount() - 1);
    lastCol = std::min(lastCol, grid.ColCount() - 1);
    // Across, each fixed column and each setting is kept whole where it fits; down, each row.
    std::vector<TGridRange> across;
    for (int c = 0; c <= lastCol;) {
        const std::optional<TSettingColumn> at = SettingAtColumn(grid, c);
        // A setting's unit is cut short at lastCol.
        const int end = at ? std::min(SettingColumn(grid, at->Setting + 1) - 1, lastCol) : c;
        across.emplace_back(c, end);
        c = end + 1;
    }
    std::vector<TGridRange> down;
    for (int r = 0; r <= lastRow; ++r) down.emplace_back(r, r);
    FColumns = Cut(across, &TGridPrint::ColumnWidth, FMargins.Width());
    FRows = Cut(down, &TGridPrint::RowHeight, FMargins.Height());
    FPenWidth = MMToDevice(dpiX, kPenWidthMM);
}

int TGridPrint::ColumnWidth(int col) const {
    const int screen = FGrid.ScreenDpiX;
    const int printer = FPrinter.PixelsPerInchX();
    if (col < 0 || col >= FGrid.ColCount() || screen == 0 || printer == 0) return 0;
    return Round(Rescale(screen, printer, FGrid.ColWidth(col)) * kColumnStretch);
}

int TGridPrint::RowHeight(int row) const {
    const int screen = FGrid.ScreenDpiY;
    const int printer = FPrinter.PixelsPerInchY();
    if (row < 0 || row >= FGrid.RowCount() || screen == 0 || printer == 0) return 0;
    return Round(Rescale(screen, printer, FGrid.RowHeight(row)));
}

std::vector<TGridRange> TGridPrint::Cut(const std::vector<TGridRange>& units,
                                        int (TGridPrint::*size)(int) const, int available) const {
    // Sums are kept in long long so that many large sizes cannot overflow an int.
    const auto sizeOf = [&](const TGridRange& unit) {
        long long sum = 0;
        for (int i = unit.first; i <= unit.second; ++i) sum += (this->*size)(i);
        return sum;
    };
    // A unit that no part holds whole is cut between its columns.
    std::vector<TGridRange> cut;
    long long total = 0;
    for (const TGridRange& unit : units) {
        const long long s = sizeOf(unit);
        total += s;
        if (s <= available) {
            cut.push_back(unit);
            continue;
        }
        for (int i = unit.first; i <= unit.second; ++i) cut.emplace_back(i, i);
    }
    std::vector<TGridRange> parts;
    // An empty unit list gives a total of 0, so cut.front() below is never reached on an empty
    // list.
    if (total == 0 || available <= 0) return parts;
    int first = cut.front().first;
    long long sum = 0;
    for (const TGridRange& unit : cut) {
        const long long s = sizeOf(unit);
        // A part is closed only when it already holds something and the next unit would pass
        // available. For example, with available 100 and units of 60, 30 and 50, the parts are the
        // first two and then the third; a single oversized unit stands alone.
        if (unit.first > first && sum + s > available) {
            parts.emplace_back(first, unit.first - 1);
            first = unit.first;
            sum = 0;
        }
        sum += s;
    }
    parts.emplace_back(first, cut.back().second);
    return parts;
}

int TGridPrint::PartHeight(const TGridRange& rows) const {
    long long sum = 0;
    for (int r = rows.first; r <= rows.second; ++r) sum += RowHeight(r);
    // The cap keeps top + height in Place from overflowing.
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max() / 2));
}

std::vector<TGridPrint::TPlacedPart> TGridPrint::Place(int lineHeight) const {
    std::vector<TPlacedPart> parts;
    int page = 0;
    int top = FMargins.Top;
    // Row ranges are placed outer and column ranges inner, so every column part of one band of
    // rows comes before the next band.
    for (std::size_t i = 0; i < FRows.size(); ++i)
        for (std::size_t j = 0; j < FColumns.size(); ++j) {
            const int height = PartHeight(FRows[i]);
            // The first part never starts a new page, even when it is taller than the page.
            if (!parts.empty() && top + height > FMargins.Bottom) {
                ++page;
                top = FMargins.Top;
            }
            parts.push_back({static_cast<int>(i + 1), static_cast<int>(j + 1), page, top});
            // A part taller than the page is cut at its bottom. Below the part its label,
            // and a free line.
            top = std::min(top + height, std::max(FMargins.Bottom, top)) + kLinesBelowPart * lineHeight;
        }
    return parts;
}

void TGridPrint::Print(const std::string& title) {
    // Without parts no job is started.
    if (FColumns.empty() || FRows.empty()) return;
    platform::TPrintJob job(FPrinter, "The settings grid \"" + title + "\"", title);
    platform::ICanvas* canvas = FPrinter.Canvas();
    if (!canvas) return;
    StartPage(*canvas, title);
    int page = 0;
    for (const TPlacedPart& part : Place(FCharHeight)) {
        // A job that is no longer printing, for example an aborted one, stops before the next
        // part.
        if (!FPrinter.Printing()) break;
        if (part.Page != page) {
            FPrinter.NewPage();
            page = part.Page;
            // The canvas is fetched again after NewPage, since the next page may have a different
            // one.
            canvas = FPrinter.Printing() ? FPrinter.Canvas() : nullptr;
            if (!canvas) break;
            StartPage(*canvas, title);
        }
        PrintPart(*canvas, part);
    }
    // The job is ended even after a break.
    job.End();
}

void TGridPrint::StartPage(platform::ICanvas& canvas, const std::string& title) {
    canvas.Pen = {platform::clBlack, platform::TPenStyle::Solid, FPenWidth, platform::TPenMode::Copy};
    canvas.Font = FGrid.Font;
    canvas.Font.Color = platform::clBlack;
    canvas.Brush.Style = platform::TBrushStyle::Clear;
    // Centred estimates a text's width as its character count times the width of "A".
    FCharWidth = canvas.TextWidth("A");
    FCharHeight = canvas.TextHeight("A");
    // The title sits two lines above the top margin.
    canvas.TextOut(Centred(title), FMargins.Top - 2 * FCharHeight, title);
}

int TGridPrint::Centred(const std::string& text) const {
    return FMargins.Left + (FMargins.Width() - platform::CharacterCount(text) * FCharWidth) / 2;
}

void TGridPrint::PrintPart(platform::ICanvas& canvas, const TPlacedPart& part) {
    // PageRow and PageCol count from 1, as the label shows them.
    const TGridRange& rows = FRows[static_cast<std::size_t>(part.PageRow - 1)];
    const TGridRange& cols = FColumns[static_cast<std::size_t>(part.PageCol - 1)];
    const platform::TRect& m = FMargins;
    int y1 = part.Top;
    for (int r = rows.first; r <= rows.second; ++r) {
        // A row taller than the page prints alone, cut at the page's bottom.
        const int y2 = std::min(y1 + RowHeight(r), std::max(m.Bottom, y1));
        int x1 = m.Left;
        for (int c = cols.first; c <= cols.second; ++c) {
            // Cells past the right margin get zero width and are skipped below, so a part never
            // draws outside the margins.
            const int x2 = std::min(x1 + ColumnWidth(c), std::max(m.Right, x1));
            if (x2 != x1 && y2 != y1) {
                canvas.Line(x1, y1, x1, y2);
                canvas.Line(x1, y2, x2, y2);
                canvas.Line(x2, y2, x2, y1);
                canvas.Line(x2, y1, x1, y1);
                const std::string& text = FGrid.Cell(c, r);
                if (!text.empty()) {
                    // The text is inset by two pen widths on each side so that it clears the frame
                    // lines.
                    const std::string shown = ClipText(canvas, text, x2 - x1 - 2 * FPenWidth);
                    if (!shown.empty()) canvas.TextOut(x1 + 2 * FPenWidth, y1 + 2 * FPenWidth, shown);
                }
            }
            x1 = x2;
        }
        y1 = y2;
    }
    std::string label = "str. " + std::to_string(part.PageRow);
    if (FColumns.size() > 1) label += " (cz." + std::to_string(part.PageCol) + ")";
    // One line under the part's bottom, within the kLinesBelowPart lines that Place leaves.
    canvas.TextOut(Centred(label), y1 + FCharHeight, label);
}

void PrintGrid(const TGridModel& grid, platform::IPrintTarget& printer, const std::string& title) {
    TGridPrint(grid, printer).Print(title);
}

}  // namespace app
