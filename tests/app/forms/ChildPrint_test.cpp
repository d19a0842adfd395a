// Printing a document: the listing and the chart of each selected sequence, the grids of
// the two parameter sets; on the recording printer and into PDF files read by poppler.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "app/forms/FormParts.h"
#include "app/forms/PageOptions.h"
#include "app/forms/Pagedlg.h"
#include "app/forms/SettingsGrid.h"
#include "chart/Graph.h"
#include "platform/qt/PdfPrintTarget.h"
#include "platform/qt/QtPrinterTarget.h"
#include "platform/qt/QtPrompts.h"
#include "tests/app/forms/ChildFixture.h"
#include "tests/platform/qt/PdfTools.h"
#include "tests/support/FullDisk.h"

namespace app::test {
namespace {

using platform::TRecordingCanvas;

// The titles of the recorded jobs in the order the printer holds them, so a test can compare the
// whole run of parts printed at once.
std::vector<std::string> Titles(const platform::TRecordingPrintTarget& printer) {
    std::vector<std::string> titles;
    for (const auto& job : printer.Jobs) titles.push_back(job.Title);
    return titles;
}

// Joins the text of every TextOut call on every page of the job, each followed by a newline; lines
// and other drawing calls are skipped, so a test can look for a string or check what the first
// text on the first page was.
std::string PageTexts(const platform::TRecordingPrintTarget::TJob& job) {
    std::string texts;
    for (const TRecordingCanvas& page : job.Pages)
        for (const auto& call : page.Calls)
            if (call.Kind == TRecordingCanvas::TKind::TextOut) texts += call.Text + "\n";
    return texts;
}

// The flags the print options dialog is left with.
std::function<int(QDialog&)> Choose(bool listing, bool graph, bool zns1, bool zns2) {
    // Sets all four boxes, whatever the dialog showed before, then presses OK and returns the
    // dialog's result. Used inside a TModalScope, it answers the print options dialog that
    // FilePrintClick() opens.
    return [=](QDialog& d) {
        Find<QCheckBox>(d, "cbPrintListing")->setChecked(listing);
        Find<QCheckBox>(d, "cbPrintGraph")->setChecked(graph);
        Find<QCheckBox>(d, "cbPrintZns1")->setChecked(zns1);
        Find<QCheckBox>(d, "cbPrintZns2")->setChecked(zns2);
        Find<QPushButton>(d, "OKBtn")->click();
        return d.result();
    };
}

// The recording printer stands in as the process's printer for the whole test. PrinterScope is
// declared after Printer, so the scope ends before the printer it points at is destroyed.
class ChildPrintTest : public ChildTest {
protected:
    platform::TRecordingPrintTarget Printer;
    platform::TPrinterScope PrinterScope{Printer};
};

// FilePrintClick(true) prints with the document's stored flags and must not open the options
// dialog; the modal scope fails the test if any dialog comes up. With both sequences selected and
// the default flags (listing and chart), each sequence gives two jobs, listing then route.
TEST_F(ChildPrintTest, TheToolBarPrintsListingAndChartOfEachSelectedSequenceWithoutTheDialog) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    TModalScope modal([](QDialog&) -> int {
        ADD_FAILURE() << "no dialog";
        return QDialog::Rejected;
    });
    child->FilePrintClick(true);
    EXPECT_FALSE(Frame.HasPageDialog());
    EXPECT_EQ(Titles(Printer), (std::vector<std::string>{
                                   "reading.halvo-Sequence 1-Listing", "reading.halvo-Sequence 1-Route",
                                   "reading.halvo-Sequence 2-Listing", "reading.halvo-Sequence 2-Route"}));
    for (const auto& job : Printer.Jobs) EXPECT_TRUE(job.Ended) << job.Title;
    auto* list = Find<QListWidget>(*child, "EventsListBox");
    // Job 0 is the listing of sequence 1 and job 2 that of sequence 2; the first text each prints
    // is the sequence's line as the list box shows it.
    EXPECT_TRUE(PageTexts(Printer.Jobs[0]).starts_with(list->item(0)->text().toStdString() + "\n"));
    EXPECT_TRUE(PageTexts(Printer.Jobs[2]).starts_with(list->item(1)->text().toStdString() + "\n"));
}

TEST_F(ChildPrintTest, TheDialogIsMadeOnceAndItsFlagsChooseTheGrids) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    {
        // The scope lasts only for this print, so the later print below gets its own answer.
        TModalScope modal(Choose(false, false, true, true));
        child->FilePrintClick();
    }
    // The flags are bits: listing 1, chart 2, parset 1 is 4, parset 2 is 8. Choosing only the two
    // grids gives 4 + 8 = 12, and this test and the two below check those values.
    EXPECT_EQ(child->PrintFlags, 12);
    EXPECT_EQ(Titles(Printer), (std::vector<std::string>{"Settings - parset 1", "Settings - parset 2"}));
    const std::string first = PageTexts(Printer.Jobs.at(0));
    const std::string second = PageTexts(Printer.Jobs.at(1));
    // Each value is printed right after its name (as wide as the grid's column makes it).
    const auto valueAfterName = [](const std::string& texts) {
        // PageTexts puts each TextOut on its own line, so the value is the line after the one
        // holding the name. When the name is missing, the lambda returns an empty string instead
        // of reading past the end.
        const size_t name = texts.find("Level 0.9Vr");
        const size_t value = name == std::string::npos ? name : texts.find('\n', name) + 1;
        return name == std::string::npos ? std::string()
                                         : texts.substr(value, texts.find('\n', value) - value);
    };
    // MakeDocument wrote 900 into parset 1 and 850 into parset 2 at the same offset; each grid
    // must show its own set's value.
    EXPECT_EQ(valueAfterName(first), "90") << first;
    EXPECT_EQ(valueAfterName(second), "85") << second;
    EXPECT_NE(first.find("str. 1"), std::string::npos);
    // Printing the grids leaves the tab bar on its first tab.
    EXPECT_EQ(Find<QTabBar>(*child, "TabSet1")->currentIndex(), 0);
    // The dialog's address is kept so the second print can show that the frame reuses the same
    // dialog and does not build a new one.
    TPageDlgFrm* dialog = &Frame.PageDialog();

    // The next print starts from the document's flags; Cancel prints nothing.
    Printer.Jobs.clear();
    // Another tab is made current, so the next check shows the dialog's boxes come from the
    // document's flags and not from the tab shown.
    Find<QTabBar>(*child, "TabSet1")->setCurrentIndex(1);
    TModalScope modal([&](QDialog& d) {
        EXPECT_EQ(&d, dialog);
        EXPECT_TRUE(Find<QCheckBox>(d, "cbPrintZns2")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(d, "cbPrintListing")->isChecked());
        Find<QPushButton>(d, "CancelBtn")->click();
        return d.result();
    });
    // Cancel must print nothing and leave PrintFlags at 12.
    child->FilePrintClick();
    EXPECT_TRUE(Printer.Jobs.empty());
    EXPECT_EQ(&Frame.PageDialog(), dialog);
    EXPECT_EQ(child->PrintFlags, 12);
}

// The printed widths of the cells of the grid's top row, left to right, on the first page.
std::vector<int> PrintedWidths(const TRecordingCanvas& page) {
    // Only horizontal lines drawn left to right count. The first one found fixes the y of the top
    // row's bottom edge, and every later line at that y adds one cell width. Lines lower on the
    // page are ignored.
    std::vector<int> widths;
    int bottom = -1;
    for (const auto& call : page.Calls) {
        // Each frame runs down its left side, then along its bottom to its right side.
        if (call.Kind != TRecordingCanvas::TKind::Line || call.Y1 != call.Y2 || call.X2 <= call.X1) continue;
        if (bottom < 0) bottom = call.Y1;
        if (call.Y1 == bottom) widths.push_back(call.X2 - call.X1);
    }
    return widths;
}

TEST_F(ChildPrintTest, AColumnDraggedWiderOnTheScreenIsPrintedWider) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    // Each call clears the earlier jobs and prints only parset 1, so Jobs.at(0) is always the grid
    // just printed.
    const auto printGrid = [&] {
        Printer.Jobs.clear();
        TModalScope modal(Choose(false, false, true, false));
        child->FilePrintClick();
        return PrintedWidths(Printer.Jobs.at(0).Pages.at(0));
    };
    const std::vector<int> before = printGrid();
    // At least four cells are needed, so that column 1 and both of its neighbours can be compared.
    ASSERT_GT(before.size(), 3u);

    // The header only resizes a section under the mouse once it is laid out on screen: the frame
    // is shown, the window maximised and the grid's tab made current.
    Frame.Area.show();
    child->parentWidget()->showMaximized();
    Find<QTabWidget>(*child, "Notebook1")->setCurrentIndex(1);
    QApplication::processEvents();
    QHeaderView* header = Find<QTableWidget>(*child, "ZnsGrid")->horizontalHeader();
    const int width = header->sectionSize(1);
    // The last pixel of section 1, halfway down the header, is on its right border, where a drag
    // resizes the column instead of selecting it.
    const QPoint border(header->sectionViewportPosition(1) + width - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(header->viewport(), border + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(60, 0));
    // The drag must reach both the view's header and the child's grid model, since printing reads
    // the model.
    EXPECT_EQ(header->sectionSize(1), width + 60);
    EXPECT_EQ(child->Grid().ColWidth(1), width + 60);

    // 60 screen pixels at 96 dpi are 15,875 mm, 375 printer pixels at 600 dpi, 1.2 times.
    const std::vector<int> after = printGrid();
    ASSERT_GT(after.size(), 2u);
    // 375 printer pixels times the 1.2 of the comment above gives the expected 450, give or take
    // one pixel for rounding.
    EXPECT_NEAR(after[1], before[1] + 450, 1);
    // Only the dragged column changes; its neighbours print as wide as before.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
}

TEST_F(ChildPrintTest, EachDocumentKeepsItsOwnFlags) {
    // Two documents in two windows of the same frame.
    TChildForm* one = Open(MakeDocument("one.halvo"));
    TChildForm* two = Open(MakeDocument("two.halvo"));
    {
        TModalScope modal(Choose(false, false, true, false));
        one->FilePrintClick();
    }
    // The second document was never printed, so its dialog must still show the default flags
    // (listing set, parset 1 clear). The first document's choice does not carry over.
    TModalScope modal([](QDialog& d) {
        EXPECT_TRUE(Find<QCheckBox>(d, "cbPrintListing")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(d, "cbPrintZns1")->isChecked());
        Find<QPushButton>(d, "CancelBtn")->click();
        return d.result();
    });
    two->FilePrintClick();
    // 4 is the parset 1 grid alone; 3 is the default, listing 1 plus chart 2.
    EXPECT_EQ(one->PrintFlags, 4);
    EXPECT_EQ(two->PrintFlags, 3);
}

TEST_F(ChildPrintTest, TheWholeDocumentGoesToTheFramesPrinterAndItsPage) {
    // A printer of the frame's own, narrower than the process's printer, so the test can tell
    // which one set the chart's page.
    platform::TRecordingPrintTarget framePrinter;
    framePrinter.WidthMM = 60;  // narrow, unlike the process's printer
    Frame.Target = &framePrinter;
    Printer.WidthMM = 2000;  // the process's page would hold the whole chart
    Printer.HeightMM = 2000;
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    {
        TModalScope modal(Choose(true, true, true, true));
        child->FilePrintClick();
    }
    // Every part goes to the frame's printer; the process's printer gets no job.
    EXPECT_TRUE(Printer.Jobs.empty());
    EXPECT_EQ(Titles(framePrinter),
              (std::vector<std::string>{"reading.halvo-Sequence 1-Listing", "reading.halvo-Sequence 1-Route",
                                        "reading.halvo-Sequence 2-Listing", "reading.halvo-Sequence 2-Route",
                                        "Settings - parset 1", "Settings - parset 2"}));
    EXPECT_EQ(child->Chart().PageWidthMM, 60);
    // The chart's pages are counted on the page it is printed on.
    const int pages = child->Chart().GetPages(framePrinter);
    EXPECT_GT(pages, 1);
    // Job 3 is sequence 2's route, the last chart printed.
    EXPECT_EQ(framePrinter.Jobs.at(3).Pages.size(), static_cast<size_t>(pages));  // sequence 2, shown last
    // After the printer setup the chart's page model is the frame printer's again.
    Printer.WidthMM = 100;
    child->Chart().GetPages(Printer);
    child->PrintSetupClick();
    EXPECT_EQ(child->Chart().PageWidthMM, 60);
    // framePrinter is a local, so the frame must not keep pointing at it once the test ends.
    Frame.Target = nullptr;
}

// A print that does not get out is told in one box, with what was not printed and why;
// the print command stops there, and the box names the parts that were therefore not
// printed.
TEST_F(ChildPrintTest, APrintThatDoesNotGetOutIsToldOnceAndStopsTheCommand) {
    // One case: Present says whether there is a default printer at all, CanEnd whether ending a
    // job succeeds, Flags the parts asked for, Text and Caption the one box expected, and Jobs how
    // many jobs get started before the print stops.
    struct TRow {
        const char* What;
        bool Present, CanEnd;
        uint8_t Flags;
        std::string Text;
        const char* Caption;
        size_t Jobs;
    };
    // After the listing of sequence 1, everything else that was asked.
    const std::string kRestNotPrinted =
        "The print stopped there: the chart of sequence 1, the listing of sequence 2, the chart of sequence "
        "2, "
        "the settings grid \"Settings - parset 1\" and the settings grid \"Settings - parset 2\" were not "
        "printed either.";
    // With no printer nothing starts (0 jobs); when the job is refused, the first part's job
    // starts and then fails to end (1 job). When the chart is the first part to fail, its own
    // message and caption are expected as they stand, with no "could not be printed" prefix.
    const TRow rows[] = {
        {"no printer, the grids", false, true, kPrintParset1 | kPrintParset2,
         "The settings grid \"Settings - parset 1\" could not be printed: there is no default printer\nThe "
         "print stopped there: the settings grid \"Settings - parset 2\" was not printed either.",
         "Error", 0},
        {"no printer, chart and grids", false, true, kPrintGraph | kPrintParset1,
         "Brak domyślnej drukarki\nThe print stopped there: the chart of sequence 2 and the settings grid "
         "\"Settings - parset 1\" were not printed either.",
         "Błąd", 0},
        {"no printer, the chart of one sequence", false, true, kPrintGraph,
         "Brak domyślnej drukarki\nThe "
         "print stopped there: the chart of sequence 2 was not printed either.",
         "Błąd", 0},
        {"no printer, everything", false, true, 15,
         "The listing could not be printed: there is no default printer\n" + kRestNotPrinted, "Error", 0},
        {"refused, the grid", true, false, kPrintParset2,
         "The settings grid \"Settings - parset 2\" could not be printed: the printer refused the job",
         "Error", 1},
        {"refused, the chart", true, false, kPrintGraph | kPrintParset1,
         "The chart could not be printed: the printer refused the job\nThe print stopped there: the chart of "
         "sequence 2 and the settings grid \"Settings - parset 1\" were not printed either.",
         "Error", 1},
        {"refused, everything", true, false, 15,
         "The listing could not be printed: the printer refused the job\n" + kRestNotPrinted, "Error", 1},
    };
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    // Each row runs on the same window with both sequences selected, so each clears the jobs and
    // boxes the row before it left behind.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        Printer.Jobs.clear();
        Prompts.Log.clear();
        Printer.Present = row.Present;
        Printer.CanEnd = row.CanEnd;
        child->PrintFlags = row.Flags;
        // As the tool bar runs it.
        forms::Guarded([&] { child->FilePrintClick(true); });
        // Exactly one box for the whole print command, however many parts were asked.
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text, row.Text);
        EXPECT_EQ(Prompts.Log[0].Caption, row.Caption);
        EXPECT_EQ(Printer.Jobs.size(), row.Jobs);
        // No job may count as ended after a failure.
        for (const auto& job : Printer.Jobs) EXPECT_FALSE(job.Ended);
        // The failed print must not leave the printer in the middle of a job.
        EXPECT_FALSE(Printer.Printing());
    }
}

// Stretched so far that each sequence's chart needs more pages than paper takes.
void StretchBeyondPaper(chart::TGraph& chart) {
    // Autoscale is turned off so the chart keeps the scale set here and does not choose its own.
    chart.SetAutoscale(false);
    chart.SetScaleX(std::numeric_limits<int32_t>::max());
}

// The expected text of the box for a chart refused because it would need too many pages.
std::string TooLongForPaper(const std::string& title) {
    return "The chart \"" + title + "\" was not printed: it would print on more than 10000 pages.";
}

// A chart refused for its own reason is told in its box, and every other part still
// prints; the printer's own failures stop the print (above).
TEST_F(ChildPrintTest, AChartTooLongForPaperIsToldAndTheRestStillPrints) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    StretchBeyondPaper(child->Chart());
    child->PrintFlags = kPrintListing | kPrintGraph | kPrintParset1 | kPrintParset2;
    forms::Guarded([&] { child->FilePrintClick(true); });
    // Only the two charts drop out; the listings and grids still print, in their usual order.
    EXPECT_EQ(Titles(Printer), (std::vector<std::string>{"reading.halvo-Sequence 1-Listing",
                                                         "reading.halvo-Sequence 2-Listing",
                                                         "Settings - parset 1", "Settings - parset 2"}));
    for (const auto& job : Printer.Jobs) EXPECT_TRUE(job.Ended) << job.Title;
    // One box for each chart refused, in sequence order, each with the caption "Print" and not
    // "Error".
    ASSERT_EQ(Prompts.Log.size(), 2u);
    EXPECT_EQ(Prompts.Log[0].Text, TooLongForPaper("reading.halvo-Sequence 1-Route"));
    EXPECT_EQ(Prompts.Log[1].Text, TooLongForPaper("reading.halvo-Sequence 2-Route"));
    for (const auto& shown : Prompts.Log) EXPECT_EQ(shown.Caption, "Print");
}

// A stopped queue that takes jobs holds them: the print goes on, and one Information box
// for the print command says where its parts wait.
TEST_F(ChildPrintTest, PartsAStoppedQueueHoldsAreToldInOneBoxForThePrint) {
    // Setting HeldIn makes the recording printer mark each job as held in that queue, which the
    // box must name.
    const std::string where = "the queue Q, which is stopped (Paused)";
    struct TRow {
        const char* What;
        uint8_t Flags;
        size_t Jobs;
        std::string Text;
    };
    // Every part with both sequences gives six jobs (two listings, two charts, two grids) and a
    // plural message; a single part is named in the singular.
    const TRow rows[] = {
        {"everything", 15, 6,
         "6 print jobs were sent to " + where + ": they print when the queue is started again"},
        {"the grid", kPrintParset2, 1,
         "The settings grid \"Settings - parset 2\" was sent to " + where +
             ": it prints when the queue is started again"},
    };
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    Printer.HeldIn = where;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        Printer.Jobs.clear();
        Prompts.Log.clear();
        child->PrintFlags = row.Flags;
        forms::Guarded([&] { child->FilePrintClick(true); });
        ASSERT_EQ(Printer.Jobs.size(), row.Jobs);
        // Held jobs still end normally, so the print goes on.
        for (const auto& job : Printer.Jobs) EXPECT_TRUE(job.Ended && job.Held) << job.Title;
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text, row.Text);
        // A queue that holds jobs is not an error; the box is Information.
        EXPECT_EQ(Prompts.Log[0].Type, platform::TMsgDlgType::Information);
    }
}

// The queue refuses a part after it held the first ones: the failure's one box also says
// what was not printed and where the held ones wait.
TEST_F(ChildPrintTest, AFailureAfterHeldPartsIsToldInOneBoxWithThem) {
    // Turns CanEnd off only while the third job is being ended. With the listing and the chart for
    // two sequences, that is sequence 2's listing, after sequence 1's listing and chart were held.
    class TRefusesThirdJob : public platform::TRecordingPrintTarget {
    public:
        bool EndJob() override {
            CanEnd = Jobs.size() != 3;
            return TRecordingPrintTarget::EndJob();
        }
    } printer;
    printer.HeldIn = "the queue Q, which is stopped (Paused)";
    Frame.Target = &printer;
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    child->PrintFlags = kPrintListing | kPrintGraph;
    forms::Guarded([&] { child->FilePrintClick(true); });
    // printer is a local, so the frame's pointer to it is cleared before it goes.
    Frame.Target = nullptr;
    // The print stops at the refused third job, so sequence 2's chart never starts.
    EXPECT_EQ(printer.Jobs.size(), 3u);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    // The text joins the refusal, what was not printed, and the two held jobs, in that order.
    EXPECT_EQ(Prompts.Log[0].Text,
              "The listing could not be printed: the printer refused the job\nThe print stopped there: the "
              "chart of sequence 2 was not printed either.\n2 print jobs were sent to the queue Q, which is "
              "stopped (Paused): they print when the queue is started again");
    EXPECT_EQ(Prompts.Log[0].Caption, "Error");
}

class ChildPdfTest : public ChildTest {
protected:
    // Each test gets an empty pdf folder under its own scratch directory.
    ChildPdfTest() { std::filesystem::create_directories(Dir.File("pdf")); }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(Dir.File("pdf")))
            files.push_back(e.path().string());
        // Sorted, so the numbered file names come in the order the parts were printed.
        std::sort(files.begin(), files.end());
        return files;
    }
    // Copies of the PDFs in $HALVO_SCREENSHOT_DIR, when set, to look at.
    static void KeepForLooking(const std::vector<std::string>& files) {
        // Left alone unless the variable is set; existing copies are overwritten.
        if (const char* keep = std::getenv("HALVO_SCREENSHOT_DIR"))
            for (const std::string& f : files)
                std::filesystem::copy_file(f,
                                           std::filesystem::path(keep) / std::filesystem::path(f).filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }

    // PDF files replace the printer for the whole fixture, through the same scope as the recording
    // printer above.
    platform::TPdfPrintTarget Printer{Dir.File("pdf")};
    platform::TPrinterScope PrinterScope{Printer};
};

TEST_F(ChildPdfTest, TheSelectedSequencesListingsChartsAndBothGridsArePrinted) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    auto* list = Find<QListWidget>(*child, "EventsListBox");
    const std::string line = list->item(0)->text().toStdString();
    ASSERT_TRUE(line.starts_with("Sequence no.1")) << line;
    // The tool bar print uses the document's default flags (listing and chart) for the selected
    // sequence, giving two files; the dialog's print below adds the two grids, four files in all.
    child->FilePrintClick(true);
    {
        TModalScope modal(Choose(false, false, true, true));
        child->FilePrintClick();
    }
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 4u);
    KeepForLooking(files);
    EXPECT_EQ(platform_test::PdfInfo(files[0], "Pages"), "1");
    EXPECT_EQ(platform_test::PdfInfo(files[1], "Pages"), "1");
    // 19 columns in three parts across, one under the other on one page.
    EXPECT_EQ(platform_test::PdfInfo(files[2], "Pages"), "1");
    EXPECT_EQ(platform_test::PdfInfo(files[3], "Pages"), "1");

    const std::string listing = platform_test::PdfText(files[0]);
    EXPECT_NE(listing.find("Sequence no.1"), std::string::npos) << listing;
    // Each listing line the decoder gives is trimmed of leading spaces and cut at its first double
    // space, and that first run of text must appear in the PDF. Column alignment does not survive
    // text extraction, so it is not compared.
    for (const TLine& l : Decode(child->DeviceImage()).Listing) {
        const std::string trimmed = l.Text.substr(l.Text.find_first_not_of(' '));
        EXPECT_NE(listing.find(trimmed.substr(0, trimmed.find("  "))), std::string::npos) << l.Text;
    }
    EXPECT_FALSE(platform_test::PdfText(files[1]).empty());  // the chart

    const std::string grid1 = platform_test::PdfText(files[2]);
    const std::string grid2 = platform_test::PdfText(files[3]);
    for (const char* word :
         {"Settings - parset 1", "str. 1", "1. Voltages", "Level 0.9Vr [%]", "def: Vesk3.set"})
        EXPECT_NE(grid1.find(word), std::string::npos) << word << "\n" << grid1;
    EXPECT_NE(grid2.find("Settings - parset 2"), std::string::npos) << grid2;
    // The value beside its name: the first word right of "0.9Vr" on its line.
    const auto valueBeside = [](const std::string& path) {
        const std::vector<platform_test::TPdfWord> words = platform_test::PdfWords(path);
        const auto name =
            std::find_if(words.begin(), words.end(), [](const auto& w) { return w.Text == "0.9Vr"; });
        if (name == words.end()) return std::string();
        for (auto w = name + 1; w != words.end(); ++w)
            if (w->Text != "[%]" && std::abs(w->YMin - name->YMin) < 2) return w->Text;
        return std::string();
    };
    EXPECT_EQ(valueBeside(files[2]), "90");
    EXPECT_EQ(valueBeside(files[3]), "85");
}

// The settings sheet of a Vesk-3 and a Vesk-2 document, each parameter set, on A4 upright
// and across: one page, on which each setting's value stands on its name's line right
// after it, and no empty rows below the settings.
TEST_F(ChildPdfTest, EachSettingsSheetIsOnePageWithEachValueBesideItsName) {
    struct TRow {
        const char* Name;
        int DeviceType;
        QPageLayout::Orientation Orientation;
    };
    const TRow rows[] = {{"vesk3-portrait", 2, QPageLayout::Portrait},
                         {"vesk3-landscape", 2, QPageLayout::Landscape},
                         {"vesk2-portrait", 1, QPageLayout::Portrait},
                         {"vesk2-landscape", 1, QPageLayout::Landscape}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The folder is emptied for each row, so Files() returns only this row's two sheets.
        for (const auto& e : std::filesystem::directory_iterator(Dir.File("pdf"))) std::filesystem::remove(e);
        // The layout is set before the document opens, with no margins.
        Printer.SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), row.Orientation, QMarginsF()));
        TChildForm* child = Open(MakeDocument(std::string(row.Name) + ".halvo", kEvents, row.DeviceType));
        child->PrintFlags = kPrintParset1 | kPrintParset2;
        forms::Guarded([&] { child->FilePrintClick(true); });
        // The first box's text is streamed only when the expectation fails, so it is only read
        // when the log is not empty.
        EXPECT_TRUE(Prompts.Log.empty()) << Prompts.Texts().front();
        const std::vector<std::string> files = Files();
        ASSERT_EQ(files.size(), 2u);
        for (int parset = 0; parset < 2; ++parset) {
            SCOPED_TRACE(parset + 1);
            const std::string& file = files[static_cast<size_t>(parset)];
            if (const char* keep = std::getenv("HALVO_SCREENSHOT_DIR"))
                std::filesystem::copy_file(
                    file,
                    std::filesystem::path(keep) /
                        (std::string(row.Name) + "-parset" + std::to_string(parset + 1) + ".pdf"),
                    std::filesystem::copy_options::overwrite_existing);
            EXPECT_EQ(platform_test::PdfInfo(file, "Pages"), "1");
            std::istringstream text(platform_test::PdfText(file));
            std::vector<std::string> lines;
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            // A fresh grid filled from the document's image gives the names and values the printed
            // sheet must show.
            TGridModel grid = MakeSettingsGrid();
            FillSettingsGrid(grid, child->DeviceImage(), parset);
            int settings = 0;
            // Every setting column m from 1 is checked while it still lies in the grid; empty name
            // cells are gaps and are skipped.
            for (int r = grid.FixedRows; r < grid.RowCount(); ++r)
                for (int m = 1; SettingColumn(grid, m) < grid.ColCount(); ++m) {
                    const std::string& name = grid.Cell(SettingColumn(grid, m), r);
                    if (name.empty()) continue;
                    ++settings;
                    const std::string& value = grid.Cell(SettingColumn(grid, m, TSettingPart::Value), r);
                    std::string beside;
                    for (const std::string& line : lines)
                        if (const size_t at = line.find(name + " "); at != std::string::npos) {
                            const size_t from = line.find_first_not_of(' ', at + name.size());
                            beside = from == std::string::npos
                                         ? ""
                                         : line.substr(from, line.find(' ', from) - from);
                        }
                    EXPECT_EQ(beside, value) << name;
                }
            // More than 15 settings checked, so a sheet that printed few or no settings cannot
            // pass.
            EXPECT_GT(settings, 15);
        }
    }
}

// The program's own printer on $HALVO_PDF_DIR: the grid as its first fill shows it, each
// setting's name whole ("Automatic transfer []", not "Automatic transfer").
TEST_F(ChildTest, EachSettingsNameIsPrintedWhole) {
    const std::string folder = Dir.File("program-pdf");
    std::filesystem::create_directories(folder);
    // The variable is set only while the program's printer is made and then put back, or removed
    // if it was unset. The print below still lands in the folder, so the printer must take the
    // folder when it is made.
    const char* old = std::getenv("HALVO_PDF_DIR");
    const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("HALVO_PDF_DIR", folder.c_str(), 1);
    const std::unique_ptr<platform::IPrintTarget> printer = platform::MakeProgramPrinter();
    if (previous)
        ::setenv("HALVO_PDF_DIR", previous->c_str(), 1);
    else
        ::unsetenv("HALVO_PDF_DIR");
    // The program's printer stands in for the process's printer for the rest of the test.
    const platform::TPrinterScope scope(*printer);

    TChildForm* child = Open(MakeDocument("reading.halvo"));
    {
        TModalScope modal(Choose(false, false, true, false));
        child->FilePrintClick();
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    if (const char* keep = std::getenv("HALVO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(files[0], std::filesystem::path(keep) / "grid-names.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string text = platform_test::PdfText(files[0]);
    const TGridModel& grid = child->Grid();
    int names = 0;
    // Every non-empty setting name in the grid must appear whole somewhere in the PDF's text.
    for (int m = 1; SettingColumn(grid, m) < grid.ColCount(); ++m)
        for (int r = grid.FixedRows; r < grid.RowCount(); ++r)
            if (const std::string& name = grid.Cell(SettingColumn(grid, m), r); !name.empty()) {
                ++names;
                EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
            }
    // More than 20 names, so a grid that lost its names does not pass on an empty loop.
    EXPECT_GT(names, 20);
    // A name ending in empty brackets, which must print to its end.
    EXPECT_NE(text.find("Automatic transfer []"), std::string::npos);
}

// A PDF folder on a full disk: the print says why and leaves no PDF, whole or not.
TEST_F(ChildPdfTest, AFullDiskLeavesNoPdfAndIsToldOnce) {
    const platform_test::TFullFolder full(Dir.File("full"), 4096);
    SCOPED_TRACE(full.Kind());
    // The kind of full filesystem is kept in the test's report.
    RecordProperty("filesystem", full.Kind());
    platform::TPdfPrintTarget target(full.Path());
    Frame.Target = &target;
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    // Each row gives its flags and the tail the box must end with; only the first row has a part
    // after the failing one to name.
    const std::pair<uint8_t, std::string> rows[] = {
        {kPrintListing | kPrintGraph,
         "\nThe print stopped there: the chart of sequence 1 was not printed either."},
        {kPrintGraph, ""},
        {kPrintParset1, ""}};
    for (const auto& [flags, rest] : rows) {
        SCOPED_TRACE(int{flags});
        Prompts.Log.clear();
        child->PrintFlags = flags;
        forms::Guarded([&] { child->FilePrintClick(true); });
        ASSERT_EQ(Prompts.Log.size(), 1u);
        const std::string& text = Prompts.Log[0].Text;
        // The box ends with the file's write error as the full folder gives it, then what was not
        // printed.
        EXPECT_TRUE(text.ends_with(".pdf could not be written: " + full.WriteError() + rest)) << text;
        // The part names its file, numbered from 001, in the full folder.
        EXPECT_TRUE(text.find(" could not be printed: the file " + full.Path() + "/001-") !=
                    std::string::npos)
            << text;
        // The folder must be left empty, with no partly written file.
        EXPECT_EQ(full.Files(), std::set<std::string>{});
    }
    Frame.Target = nullptr;
}

// $HALVO_PDF_DIR names a folder that is not there: each part says so with the target's own
// reason, the chart as the listing and the grid, and what was therefore not printed.
TEST_F(ChildPdfTest, AMissingFolderIsToldByEachPartWithItsReason) {
    // The target points at a folder that is never created.
    platform::TPdfPrintTarget target(Dir.File("none"));
    Frame.Target = &target;
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    const std::string reason = " could not be printed: the folder " + Dir.File("none") + " does not exist";
    // The first part asked is the one that fails, and the box names it with the folder's reason,
    // whether it is a listing, a chart or a grid.
    const std::pair<uint8_t, std::string> rows[] = {
        {kPrintListing | kPrintGraph,
         "The listing" + reason +
             "\nThe print stopped there: the chart of sequence 1 was not printed either."},
        {kPrintGraph | kPrintParset1,
         "The chart" + reason +
             "\nThe print stopped there: the settings grid \"Settings - parset 1\" "
             "was not printed either."},
        {kPrintParset2, "The settings grid \"Settings - parset 2\"" + reason}};
    for (const auto& [flags, text] : rows) {
        SCOPED_TRACE(text);
        Prompts.Log.clear();
        child->PrintFlags = flags;
        forms::Guarded([&] { child->FilePrintClick(true); });
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text, text);
        EXPECT_EQ(Prompts.Log[0].Caption, "Error");
    }
    Frame.Target = nullptr;
}

// The print of a chart too long for paper, as PDF files: both listings and both grids,
// whole, and no file for the charts.
TEST_F(ChildPdfTest, AChartTooLongForPaperLeavesTheOtherPartsPrinted) {
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    Find<QListWidget>(*child, "EventsListBox")->selectAll();
    // The charts of both sequences become too long, and all four parts are asked (15).
    StretchBeyondPaper(child->Chart());
    child->PrintFlags = 15;
    forms::Guarded([&] { child->FilePrintClick(true); });
    EXPECT_EQ(Prompts.Texts(), (std::vector<std::string>{TooLongForPaper("reading.halvo-Sequence 1-Route"),
                                                         TooLongForPaper("reading.halvo-Sequence 2-Route")}));
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 4u);
    KeepForLooking(files);
    // Files are numbered only for the parts written, so the grids are 003 and 004 and no number is
    // left for a refused chart.
    const char* const names[] = {"001-reading.halvo-Sequence 1-Listing.pdf",
                                 "002-reading.halvo-Sequence 2-Listing.pdf", "003-Settings - parset 1.pdf",
                                 "004-Settings - parset 2.pdf"};
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(std::filesystem::path(files[i]).filename(), names[i]);
    EXPECT_NE(platform_test::PdfText(files[1]).find("Sequence no.2"), std::string::npos);
    EXPECT_EQ(platform_test::PdfInfo(files[3], "Pages"), "1");
    EXPECT_NE(platform_test::PdfText(files[3]).find("Settings - parset 2"), std::string::npos);
}

// Answers the next modal dialog once it is up, as a user would.
void AnswerModal(const std::function<void(QDialog&)>& answer, int tries = 0) {
    // The first try runs at once, the later ones every 10 ms, up to 300 more, until a modal dialog
    // is active. The timer fires inside the dialog's own event loop, which PrintSetupClick()
    // enters and does not leave until the dialog closes.
    QTimer::singleShot(tries == 0 ? 0 : 10, [answer, tries] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (tries < 300)
            AnswerModal(answer, tries + 1);
    });
}

// The page setup chooses the PDF pages: A4 landscape, on which the chart counts and
// prints its pages.
TEST_F(ChildPdfTest, ThePageSetupReachesThePdfPagesAndTheChartsPageCount) {
    // Real Qt dialogs, tied to the PDF printer, so the page setup dialog reads and sets that
    // printer's page.
    platform::TQtPrompts dialogs;
    dialogs.SetPrintTarget(&Printer);
    const platform::TPromptsScope dialogsScope(dialogs);
    TChildForm* child = Open(MakeDocument("reading.halvo"));
    // Stretched over pages across, which a wider page makes fewer.
    child->Chart().SetAutoscale(false);
    child->Chart().SetScaleX(50000);
    const int portraitPages = child->Chart().GetPages(Printer);
    ASSERT_GT(portraitPages, 2);
    AnswerModal([](QDialog& d) {
        auto* landscape = d.findChild<QRadioButton*>("rbLandscape");
        if (!landscape) {
            ADD_FAILURE() << "no orientation in the page setup";
            return d.reject();
        }
        landscape->setChecked(true);
        d.accept();
    });
    child->PrintSetupClick();
    // The chart's page model takes the landscape size and orientation chosen in the dialog.
    EXPECT_EQ(child->Chart().PageWidthMM, 287);
    EXPECT_EQ(child->Chart().PageHeightMM, 200);
    EXPECT_EQ(child->Chart().PageOrientation, platform::TPrinterOrientation::Landscape);
    // The chart and one grid give two files; no sequence is selected by hand, so one chart is
    // printed.
    child->PrintFlags = kPrintGraph | kPrintParset1;
    child->FilePrintClick(true);
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 2u);
    KeepForLooking(files);
    const int pages = child->Chart().GetPages(Printer);
    EXPECT_LT(pages, portraitPages);
    // The chart's own page count on the new page is the number of pages in its PDF.
    EXPECT_EQ(platform_test::PdfInfo(files[0], "Pages"), std::to_string(pages));
    // 842 by 595 points is A4 across, for the grid's file as well as the chart's.
    for (const std::string& file : files)
        EXPECT_EQ(platform_test::PdfPageSizePoints(file), "842 x 595") << file;
}

}  // namespace
}  // namespace app::test
