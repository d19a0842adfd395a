#pragma once
// Printing a grid as it looks on the screen: each cell a framed box with its text, the
// sizes scaled from the screen to the printer through millimetres (columns 1.2 times
// wider). The rows down to the last that holds text and the settings up to the last that
// holds text are cut into parts that fit a page, across only between settings, so that a
// name stands with its value and unit. Each part is labelled; a part follows the one
// before it on the same page while it fits under it, and each page is titled.
#include <string>
#include <utility>
#include <vector>

#include "platform/Canvas.h"

namespace platform {
class IPrintTarget;
}

namespace app {

class TGridModel;

// First and last column (or row) of one part, both inclusive.
using TGridRange = std::pair<int, int>;

// One print of a grid on one printer.
class TGridPrint {
public:
    TGridPrint(const TGridModel& grid, platform::IPrintTarget& printer);

    // Printer pixels; 0 outside the grid or with a resolution of 0.
    int ColumnWidth(int col) const;
    int RowHeight(int row) const;
    // The printable rectangle: 15 mm at the sides, 20 mm at the top and the bottom.
    const platform::TRect& Margins() const { return FMargins; }
    // The parts across and down, cut by filling each while the next setting (row) fits; a
    // setting wider than the page is cut between its columns, and a column wider than
    // the page goes alone in its part. No parts when nothing has a size.
    const std::vector<TGridRange>& ColumnRanges() const { return FColumns; }
    const std::vector<TGridRange>& RowRanges() const { return FRows; }

    // The grid as one job titled title; an aborted job stops at the next page.
    void Print(const std::string& title);

private:
    // A part and where it goes: its page of the job (from 0) and its top.
    struct TPlacedPart {
        int PageRow, PageCol;
        int Page, Top;
    };
    std::vector<TGridRange> Cut(const std::vector<TGridRange>& units, int (TGridPrint::*size)(int) const,
                                int available) const;
    std::vector<TPlacedPart> Place(int lineHeight) const;
    int PartHeight(const TGridRange& rows) const;
    // Pen, font and measures for a new page, and its title.
    void StartPage(platform::ICanvas& canvas, const std::string& title);
    // Where text starts that is centred between the margins.
    int Centred(const std::string& text) const;
    void PrintPart(platform::ICanvas& canvas, const TPlacedPart& part);

    const TGridModel& FGrid;
    platform::IPrintTarget& FPrinter;
    platform::TRect FMargins;
    std::vector<TGridRange> FColumns;
    std::vector<TGridRange> FRows;
    int FPenWidth = 1;
    int FCharWidth = 0;
    int FCharHeight = 0;
};

// The grid as one print job with the given title.
void PrintGrid(const TGridModel& grid, platform::IPrintTarget& printer, const std::string& title);

}  // namespace app
