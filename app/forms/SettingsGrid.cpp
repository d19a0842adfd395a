/*
 * Maps the two parameter sets of a device image onto a text grid and writes edited cells back.
 * After the fixed columns each setting takes three neighbouring columns, and each definitions
 * section takes the row of its own number. FillSettingsGrid writes every setting's name, value and
 * unit text from a parset's bytes, growing the grid as needed and blanking what lies beyond.
 * ApplyCellEdit checks that a cell is a value cell, converts the typed text into the parset and
 * reports whether the bytes changed. Widths a user has set are never overwritten.
 */
#include "app/forms/SettingsGrid.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "app/device/Halvobase.h"
#include "app/device/Interp.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Prompts.h"

namespace app {

namespace {

constexpr int kSettingsCols = 19;
constexpr int kSettingsRows = 46;
constexpr int kSettingsColWidth = 88;
constexpr int kSettingsRowHeight = 18;
constexpr int kColumnsPerSetting = 3;

std::span<uint8_t> ParsetData(THalvo& image, int parset) {
    // The span covers the whole capacity, whatever the parset's length; the length travels
    // separately to the conversions.
    return {parset == 0 ? image.Parset1Data() : image.Parset2Data(), THalvo::kParsetCapacity};
}

uint16_t ParsetLength(const THalvo& image, int parset) {
    return parset == 0 ? image.GetParset1Length() : image.GetParset2Length();
}

int SettingCount(const THalvoDefs& defs, int section) {
    const TSets* sets = defs.GetSection(section);
    // A section the definitions do not have counts as holding no settings.
    return sets ? sets->Count() : 0;
}

}  // namespace

TGridModel::TGridModel(int colCount, int rowCount, int defaultColWidth, int defaultRowHeight)
    : FDefaultColWidth(defaultColWidth), FDefaultRowHeight(defaultRowHeight) {
    SetColCount(colCount);
    SetRowCount(rowCount);
}

void TGridModel::SetColCount(int count) {
    // Negative counts become zero; new columns take the default width, are not user-sized, and
    // every row gets the new cell count.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    FColWidths.resize(n, FDefaultColWidth);
    FSizedByUser.resize(n, false);
    for (auto& row : FCells) row.resize(n);
}

void TGridModel::SetRowCount(int count) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    FRowHeights.resize(n, FDefaultRowHeight);
    FCells.resize(n, std::vector<std::string>(FColWidths.size()));
}

const std::string& TGridModel::Cell(int col, int row) const {
    // Indices out of range get this static empty string, so callers always receive a valid
    // reference.
    static const std::string empty;
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return empty;
    return FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TGridModel::SetCell(int col, int row, std::string text) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
    FCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

int TGridModel::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? FColWidths[static_cast<std::size_t>(col)] : 0;
}

int TGridModel::RowHeight(int row) const {
    return row >= 0 && row < RowCount() ? FRowHeights[static_cast<std::size_t>(row)] : 0;
}

void TGridModel::SetColWidth(int col, int width) {
    if (col >= 0 && col < ColCount()) FColWidths[static_cast<std::size_t>(col)] = std::max(width, 0);
}

void TGridModel::SizeColumn(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    SetColWidth(col, width);
    // Marked so that FillSettingsGrid and FitNameColumns leave this width alone.
    FSizedByUser[static_cast<std::size_t>(col)] = true;
}

bool TGridModel::SizedByUser(int col) const {
    return col >= 0 && col < ColCount() && FSizedByUser[static_cast<std::size_t>(col)];
}

void TGridModel::SetRowHeight(int row, int height) {
    if (row >= 0 && row < RowCount()) FRowHeights[static_cast<std::size_t>(row)] = std::max(height, 0);
}

int SettingColumn(const TGridModel& grid, int setting, TSettingPart part) {
    return grid.FixedCols + kColumnsPerSetting * (setting - 1) + static_cast<int>(part);
}

std::optional<TSettingColumn> SettingAtColumn(const TGridModel& grid, int col) {
    const int k = col - grid.FixedCols;
    if (k < 0) return std::nullopt;
    // With FixedCols 1, column 5 gives k = 4: setting 2, part index 1. Columns inside the fixed
    // area give nothing.
    return TSettingColumn{k / kColumnsPerSetting + 1, static_cast<TSettingPart>(k % kColumnsPerSetting)};
}

TGridModel MakeSettingsGrid() {
    TGridModel grid(kSettingsCols, kSettingsRows, kSettingsColWidth, kSettingsRowHeight);
    // Column 0 holds the section titles and is three default widths wide: 264 pixels.
    grid.SetColWidth(0, 3 * kSettingsColWidth);
    return grid;
}

bool IsValueCell(const THalvoDefs& defs, const TGridModel& grid, int col, int row) {
    const std::optional<TSettingColumn> at = SettingAtColumn(grid, col);
    // Row r holds section r, so a row past the section count, or a fixed row, holds no setting.
    if (!at || at->Part != TSettingPart::Value || row < grid.FixedRows || row > defs.SectionCount())
        return false;
    return at->Setting <= SettingCount(defs, row);
}

void FillSettingsGrid(TGridModel& grid, THalvo& image, int parset) {
    // A device type of 0 leaves the grid as it is.
    if (image.DeviceType() == 0) return;
    const std::span<uint8_t> data = ParsetData(image, parset);
    const uint16_t length = ParsetLength(image, parset);
    const THalvoDefs& defs = image.Defs();
    const int sections = defs.SectionCount();
    // Rows and columns only ever grow here; extra ones are blanked below.
    if (grid.RowCount() < sections + 1) grid.SetRowCount(sections + 1);
    for (int r = 1; r <= sections; ++r) {
        grid.SetCell(0, r, defs.GetSectionTitle(r));
        const TSets* sets = defs.GetSection(r);
        const int count = sets ? sets->Count() : 0;
        for (int m = 1; m <= count; ++m) {
            const TSettingDescriptor setting = sets->GetSetting(m);
            // SettingColumn(m + 1) is the first column after setting m: with FixedCols 1 and m = 3
            // the grid needs 10 columns, so that columns 7 to 9 exist.
            if (grid.ColCount() < SettingColumn(grid, m + 1)) grid.SetColCount(SettingColumn(grid, m + 1));
            const int value = SettingColumn(grid, m, TSettingPart::Value);
            const int unit = SettingColumn(grid, m, TSettingPart::Unit);
            grid.SetCell(SettingColumn(grid, m), r, setting.Name + " [" + setting.Unit + "]");
            grid.SetCell(value, r, SettingToText(setting, data, length));
            // Unless the user sized them, a value column is half the default width (44) and a unit
            // column a third (29).
            if (!grid.SizedByUser(value)) grid.SetColWidth(value, grid.DefaultColWidth() / 2);
            if (!grid.SizedByUser(unit)) grid.SetColWidth(unit, grid.DefaultColWidth() / 3);
        }
        // Columns past this section's last setting are blanked, since a wider section or an
        // earlier fill may have left text there.
        for (int c = SettingColumn(grid, count + 1); c < grid.ColCount(); ++c) grid.SetCell(c, r, {});
    }
    for (int r = sections + 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, {});
    // The corner cell shows the definitions file's name without its directory.
    grid.SetCell(0, 0, "def: " + platform::ExtractFileName(defs.DefinitionsFileName));
}

void FitNameColumns(TGridModel& grid, const std::function<int(int col)>& contentsWidth) {
    for (int m = 1; SettingColumn(grid, m) < grid.ColCount(); ++m) {
        const int c = SettingColumn(grid, m);
        // A name column gets its width from the callback only when one of its data rows holds
        // text; empty columns keep their width.
        if (grid.SizedByUser(c)) continue;
        for (int r = grid.FixedRows; r < grid.RowCount(); ++r)
            if (!grid.Cell(c, r).empty()) {
                grid.SetColWidth(c, contentsWidth(c));
                break;
            }
    }
}

TCellEditOutcome ApplyCellEdit(TGridModel& grid, THalvo& image, int parset, int col, int row,
                               const std::string& text) {
    if (!IsValueCell(image.Defs(), grid, col, row)) return TCellEditOutcome::NotValueCell;
    const int m = SettingAtColumn(grid, col)->Setting;
    const TSettingDescriptor setting = image.Defs().GetSection(row)->GetSetting(m);
    const std::span<uint8_t> data = ParsetData(image, parset);
    const uint16_t length = ParsetLength(image, parset);
    // Text equal to the cell's is not converted at all.
    if (text == grid.Cell(col, row)) return TCellEditOutcome::Unchanged;

    // RegisterIndex counts two-byte registers: index 5 means bytes 10 and 11 of the parset.
    const std::size_t offset = std::size_t{setting.RegisterIndex} * 2;
    std::array<uint8_t, 2> before{};
    // When the register lies past the span, the bytes cannot be compared and the edit reports
    // Unchanged.
    const bool held = offset + 2 <= data.size();
    if (held) std::memcpy(before.data(), data.data() + offset, 2);
    try {
        TextToSetting(setting, text, length, data);
    } catch (const platform::Exception& e) {
        // The cell shows the old value again: without a word the user would take it for
        // the typed one, and what the setting takes is nowhere on the screen.
        grid.SetCell(col, row, SettingToText(setting, data, length));
        platform::Prompts().MessageBox(e.Message(), "Error", platform::mbOK);
        return TCellEditOutcome::Refused;
    }
    // The cell shows the setting as converted back from the bytes, not as typed.
    grid.SetCell(col, row, SettingToText(setting, data, length));
    // Text that converts to the same two bytes does not mark the image modified.
    if (!held || std::memcmp(before.data(), data.data() + offset, 2) == 0) return TCellEditOutcome::Unchanged;
    image.SetModified(true);
    return TCellEditOutcome::Changed;
}

}  // namespace app
