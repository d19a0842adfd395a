// Printing the chart by pages on a recording print target, and the clipboard image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "chart/Graph.h"
#include "platform/FormatSettings.h"
#include "platform/PrintTarget.h"
#include "platform/Prompts.h"
#include "platform/Waiter.h"
#include "tests/chart/HeadlessHost.h"
#include "tests/support/PrintFailures.h"

namespace chart::test {
namespace {

using platform::TRecordingPrintTarget;

// Fixture for chart printing and copying: the graph draws through a headless host, the recording
// target stands in as the process's printer through PrinterScope, and boxes and page waits are
// recorded through their scopes. Members are declared before the scopes that take them, so each
// scope binds to an object already built.
class GraphPrintTest : public testing::Test {
protected:
    // Autoscale is turned off at construction, before any test fills traces, so the scale fields
    // the tests set by hand stay as set.
    GraphPrintTest() { Graph.SetAutoscale(false); }

    // Traces 1..n over from..to seconds.
    void Fill(int n, double to, double from = 0) {
        // Filling is bracketed by BeginUpdate and EndUpdate, and Clear drops the traces of an
        // earlier fill, so the table-driven tests can refill the one graph case after case.
        Graph.BeginUpdate();
        Graph.Clear();
        for (int row = 1; row <= n; ++row) {
            // Each trace gets two samples, at from and at to, so its data spans exactly that range
            // of seconds.
            Graph.AddSample(Styled(from, platform::clRed, 0, 15), static_cast<uint16_t>(row));
            Graph.AddSample(Styled(to, platform::clRed, 0, 15), static_cast<uint16_t>(row));
            Graph.SetTraceName(static_cast<uint16_t>(row), "T" + std::to_string(row));
        }
        Graph.EndUpdate();
    }

    // A 0 written into a row's visible cell hides that trace; the tests expect hidden traces to
    // take no room on paper or in a copy.
    void Hide(int row) { Graph.TraceAttribs.WriteCell(std::vector<uint8_t>{0}, row, TGraph::kVisibleCell); }

    // Collects each page row as its first and last trace by asking GetRowGroup for groups 1, 2, 3
    // and so on.
    std::vector<std::pair<int, int>> Groups() {
        std::vector<std::pair<int, int>> out;
        for (int g = 1;; ++g) {
            int group = g, first = 0, last = 0;
            Graph.GetRowGroup(group, first, last);
            // GetRowGroup changes a group number it cannot give; asking for 9 on a one-group graph
            // gives back 1, so the first changed number ends the list.
            if (group != g) break;
            out.emplace_back(first, last);
        }
        return out;
    }

    // The text of every TextOut call on the page, in the order drawn.
    static std::vector<std::string> Texts(const TRecordingCanvas& page) {
        std::vector<std::string> out;
        for (const TCall& c : CallsOf(page.Calls, TKind::TextOut)) out.push_back(c.Text);
        return out;
    }

    THeadlessHost Host;
    TGraph Graph{&Host};
    TRecordingPrintTarget Target;
    platform::TPrinterScope PrinterScope{Target};
    platform::TRecordingPrompts Prompts;
    platform::TPromptsScope PromptsScope{Prompts};
    platform::TScriptedWaiter Waiter;
    platform::TWaiterScope WaiterScope{Waiter};
};

// Each case sets the page size on the process printer, refills and hides rows, then checks the
// page rows, how many pages across, and the page count. In every case the count is page rows times
// pages across, or 0 when no row has a visible trace.
TEST_F(GraphPrintTest, PageRowsAndPages) {
    struct Case {
        const char* What;
        int Traces;
        double Seconds;
        std::vector<int> Hidden;
        int WidthMM, HeightMM;
        std::vector<std::pair<int, int>> Groups;
        int Across, Pages;
    };
    const Case cases[] = {
        {"30 traces", 30, 10, {}, 210, 297, {{1, 24}, {25, 30}}, 1, 2},
        {"25 traces: the last alone", 25, 10, {}, 210, 297, {{1, 24}, {25, 25}}, 1, 2},
        {"0..40 s: three across", 24, 40, {}, 210, 297, {{1, 24}}, 3, 3},
        {"0..40 s, 30 traces", 30, 40, {}, 210, 297, {{1, 24}, {25, 30}}, 3, 6},
        {"hidden traces take no room", 30, 10, {2, 3, 4, 5, 6, 7}, 210, 297, {{1, 30}}, 1, 1},
        {"hidden after a full row", 26, 10, {25, 26}, 210, 297, {{1, 26}}, 1, 1},
        {"all hidden", 2, 10, {1, 2}, 210, 297, {}, 1, 0},
        {"none", 0, 10, {}, 210, 297, {}, 0, 0},
        // Landscape: 267 mm wide but only 165 mm between the top and bottom margins.
        {"landscape", 24, 10, {}, 297, 210, {{1, 22}, {23, 24}}, 1, 2},
        {"too narrow", 3, 10, {}, 30, 297, {{1, 1}, {2, 2}, {3, 3}}, 0, 0},
    };
    // Cases share the one graph and printer; each sets both page sides and refills, so no case
    // depends on the one before.
    for (const Case& c : cases) {
        Target.WidthMM = c.WidthMM;
        Target.HeightMM = c.HeightMM;
        Fill(c.Traces, c.Seconds);
        for (int row : c.Hidden) Hide(row);
        EXPECT_EQ(Graph.Pages(), c.Pages) << c.What;
        EXPECT_EQ(Graph.PageWidthMM, c.WidthMM) << c.What;
        EXPECT_EQ(Groups(), c.Groups) << c.What;
        EXPECT_EQ(Graph.PagesAcross(), c.Across) << c.What;
    }
    // The orientation stays portrait even after pages wider than they are high.
    EXPECT_EQ(Graph.PageOrientation, platform::TPrinterOrientation::Portrait);
}

// Worked numbers: 40 s at 10 mm a second is 400 mm, and 180 mm fits a page, so 400 mm needs 3
// pages across. Three traces of 7 mm sum to 21 mm, and a reversed range sums to 0.
TEST_F(GraphPrintTest, SizesOnPaper) {
    Fill(3, 40);
    EXPECT_EQ(Graph.TotalWidthMM(), 400);
    EXPECT_EQ(Graph.UsableWidthMM(), 180);
    EXPECT_EQ(Graph.RowBudgetMM(), 180);
    EXPECT_EQ(Graph.TraceHeightSum(1, 3), 21);
    EXPECT_EQ(Graph.TraceHeightSum(3, 1), 0);
    int group = 9, first = 0, last = 0;
    Graph.GetRowGroup(group, first, last);
    EXPECT_EQ(std::vector({group, first, last}), std::vector({1, 1, 3}));
    group = 0;
    // Group 0 is answered as 0, with first 1 and last 0, which is an empty range.
    Graph.GetRowGroup(group, first, last);
    EXPECT_EQ(std::vector({group, first, last}), std::vector({0, 1, 0}));
}

// Scales that give no usable page make Pages() return 0 rather than a wild count, and a count too
// large for 32 bits is held at the int32 maximum.
TEST_F(GraphPrintTest, UnusableScalesGiveNoPages) {
    Fill(3, 40);
    Graph.TraceHeightMM = 300;  // each trace higher than a page: one a page row
    // With 300 mm traces each trace is its own page row: 3 rows times 3 across is 9.
    EXPECT_EQ(Graph.Pages(), 9);
    Graph.TraceHeightMM = 7;
    Graph.ValuePerDivision = 0;
    EXPECT_EQ(Graph.Pages(), 0);
    Graph.ValuePerDivision = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Graph.Pages(), 0);
    Graph.ValuePerDivision = 1e-300;  // pages across beyond 32 bits
    EXPECT_EQ(Graph.Pages(), std::numeric_limits<int32_t>::max());
    Graph.ValuePerDivision = 1;
    Graph.ScaleBandMM = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(Graph.Pages(), 0);
}

// GetPages measures on the printer it is given and leaves PageWidthMM at that page's width;
// Pages() goes back to the process's printer and its width.
TEST_F(GraphPrintTest, PagesOnAGivenPrinterFollowItsPageAndPagesTheProcesssOne) {
    Fill(24, 10);
    TRecordingPrintTarget landscape;
    landscape.WidthMM = 297;
    landscape.HeightMM = 210;
    // On a landscape sheet only 22 of the 24 traces fit a page row, so 2 page rows; on the
    // portrait page all 24 fit in one.
    EXPECT_EQ(Graph.GetPages(landscape), 2);  // 22 traces a page row
    EXPECT_EQ(Graph.PageWidthMM, 297);
    EXPECT_EQ(Graph.Pages(), 1);
    EXPECT_EQ(Graph.PageWidthMM, 210);
}

// With no printer present the page model keeps its 210 mm width and ignores the 100 mm set on the
// target.
TEST_F(GraphPrintTest, WithoutAPrinterThePageModelStays) {
    Target.Present = false;
    Target.WidthMM = 100;
    Fill(3, 40);
    EXPECT_FALSE(Graph.HasPrinter());
    EXPECT_EQ(Graph.Pages(), 3);
    EXPECT_EQ(Graph.PageWidthMM, 210);
    // Nothing else can be printed either.
    EXPECT_FALSE(Graph.Print(1, 3, Target));
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text, "Brak domyślnej drukarki");
    EXPECT_EQ(Prompts.Log[0].Caption, "Błąd");
    EXPECT_TRUE(Target.Jobs.empty());
}

// 30 traces over 40 s make 2 page rows of 3 pages across, 6 in all. Pages run across a page row
// before the next row starts, so page 4 is the second row's first page.
TEST_F(GraphPrintTest, PrintingCutsTheRangeAndWindowsThePages) {
    Fill(30, 40);
    Graph.PrintTitle = "Sequence 1";
    // A last page past the count is cut to the last page, so 2 to 99 prints 5 pages.
    Graph.Print(2, 99, Target);  // 2 page rows x 3 across: pages 2..6
    ASSERT_EQ(Target.Jobs.size(), 1u);
    const auto& job = Target.Jobs[0];
    EXPECT_EQ(job.Title, "Sequence 1");
    EXPECT_TRUE(job.Ended);
    ASSERT_EQ(job.Pages.size(), 5u);
    // One wait of 0 is recorded for each printed page.
    EXPECT_EQ(Waiter.Waits, std::vector<uint32_t>(5, 0));
    struct Expect {
        int FirstLabel, LastLabel;  // axis numbers: a page shows 18 s, the last one past the data
        int FirstRow, LastRow, Bottom;
    };
    // 15 mm = 354 px, 195 mm = 4606; 25 mm = 591; rows of 24 traces end at 193 mm = 4559,
    // of 6 traces at 67 mm = 1583; the scale band adds 236.
    const Expect expected[] = {
        {18, 36, 1, 24, 4559 + 236},  {36, 54, 1, 24, 4559 + 236},  {0, 18, 25, 30, 1583 + 236},
        {18, 36, 25, 30, 1583 + 236}, {36, 54, 25, 30, 1583 + 236},
    };
    // The first line drawn on each page is the vertical axis at the left margin; the second is the
    // time axis along the bottom, out to the right margin.
    for (size_t k = 0; k < job.Pages.size(); ++k) {
        const TRecordingCanvas& page = job.Pages[k];
        const Expect& e = expected[k];
        // Bottom worked out: 24 traces of 7 mm are 168 mm, plus 25 mm of top margin is 193 mm; 6
        // traces are 42 mm plus 25 is 67 mm.
        const std::vector<TCall> lines = CallsOf(page.Calls, TKind::Line);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector({lines[0].X1, lines[0].Y1, lines[0].X2, lines[0].Y2}),
                  std::vector({354, 591, 354, e.Bottom}))
            << k;
        EXPECT_EQ(std::vector({lines[1].X1, lines[1].Y1, lines[1].X2, lines[1].Y2}),
                  std::vector({354, e.Bottom, 4606, e.Bottom}))
            << k;
        std::vector<int> numbers;
        std::vector<std::string> labels;
        // Texts that are all digits are axis numbers; texts holding ". T" are trace labels written
        // as number, dot, space and name.
        for (const TCall& t : CallsOf(page.Calls, TKind::TextOut)) {
            if (!t.Text.empty() && std::all_of(t.Text.begin(), t.Text.end(),
                                               [](unsigned char ch) { return std::isdigit(ch) != 0; }))
                numbers.push_back(std::stoi(t.Text));
            if (t.Text.find(". T") != std::string::npos) labels.push_back(t.Text);
            if (t.Text == "Sequence 1") {
                // The title is drawn at 0, 100 on every page, once a page.
                EXPECT_EQ(std::pair(t.X1, t.Y1), std::pair(0, 100)) << k;
            }
        }
        ASSERT_FALSE(numbers.empty()) << k;
        EXPECT_EQ(numbers.front(), e.FirstLabel) << k;
        // A page covers 18 s, 180 mm at 10 mm a second; the last number drawn may fall up to 2 s
        // short of the page's end.
        EXPECT_LE(numbers.back(), e.LastLabel) << k;
        EXPECT_GE(numbers.back(), e.LastLabel - 2) << k;
        ASSERT_EQ(labels.size(), static_cast<size_t>(e.LastRow - e.FirstRow + 1)) << k;
        EXPECT_EQ(labels.front(), std::to_string(e.FirstRow) + ". T" + std::to_string(e.FirstRow)) << k;
        const std::vector<std::string> texts = Texts(page);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Sequence 1"), 1) << k;
    }
}

// A first page past the count, a reversed range and a range below page 1 each print nothing and
// show no box.
TEST_F(GraphPrintTest, PageRangesThatPrintNothing) {
    Fill(30, 40);  // 6 pages
    Graph.Print(7, 99, Target);
    Graph.Print(3, 2, Target);
    Graph.Print(-5, 0, Target);
    EXPECT_TRUE(Target.Jobs.empty());
    EXPECT_TRUE(Prompts.Log.empty());
}

// A job that cannot begin, or that the printer does not take at its end, is told with
// the printer's reason, and nothing of it goes out.
TEST_F(GraphPrintTest, AJobThatCannotBeginOrGoOutIsToldWithItsReason) {
    // The log is expected to be empty between the two helper calls, so no box from the first is
    // left in Prompts.Log when the second starts.
    Fill(30, 40);
    platform_test::ExpectPrintFailuresTold(Target, "The chart", [&] { Graph.Print(1, 6, Target); });
    EXPECT_TRUE(Prompts.Log.empty());
    platform_test::ExpectHeldJobTold(Target, "The chart", [&] { Graph.Print(1, 6, Target); });
}

// A job cut short by an error is dropped, not sent on in part.
TEST_F(GraphPrintTest, AJobCutShortIsDropped) {
    Fill(30, 40);
    // The first page wait throws, so the job stops after it began and before any page was done.
    Waiter.OnWait = [](int, uint32_t) { throw platform::EInOutError("the canvas failed", 0); };
    EXPECT_EQ(platform_test::ThrownMessage([&] { Graph.Print(1, 6, Target); }), "the canvas failed");
    ASSERT_EQ(Target.Jobs.size(), 1u);
    EXPECT_FALSE(Target.Jobs[0].Ended);
    // The failed job is aborted, never ended, so no partial print goes out.
    EXPECT_TRUE(Target.Jobs[0].Aborted);
}

TEST_F(GraphPrintTest, AnAbortedJobStopsAndIsNotEnded) {
    Fill(30, 40);
    // The target aborts after its second page; the loop stops there, with two pages and two waits,
    // and the job is not ended.
    Target.AbortAfterPage = 2;
    Graph.Print(1, 6, Target);
    ASSERT_EQ(Target.Jobs.size(), 1u);
    EXPECT_EQ(Target.Jobs[0].Pages.size(), 2u);
    EXPECT_TRUE(Target.Jobs[0].Aborted);
    EXPECT_FALSE(Target.Jobs[0].Ended);
    EXPECT_EQ(Waiter.Waits.size(), 2u);
}

// A job begun beforehand is used as it is: the chart keeps its title, Listing, does not end it,
// and leaves the target printing, while the chart's own title still appears on the page.
TEST_F(GraphPrintTest, AJobAlreadyRunningIsContinuedAndLeftOpen) {
    Fill(3, 10);
    ASSERT_TRUE(Target.BeginJob("Listing"));
    Graph.PrintTitle = "Chart";
    Graph.Print(1, 1, Target);
    ASSERT_EQ(Target.Jobs.size(), 1u);
    EXPECT_EQ(Target.Jobs[0].Title, "Listing");
    EXPECT_FALSE(Target.Jobs[0].Ended);
    EXPECT_TRUE(Target.Printing());
    const auto texts = Texts(Target.Jobs[0].Pages[0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Chart"), texts.end());
}

// A page count beyond any paper: the page loop never overflows, and a print of more
// pages than a printer could sensibly take is refused before its job begins, in a box of
// its own that names the chart; the print may go on with its other parts.
TEST_F(GraphPrintTest, AbsurdPageCounts) {
    // Each case is checked under two scales that both give the int32 maximum page count, with the
    // target aborting after 3 pages.
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* What;
        int First, Last;
        int Pages;  // to print; -1 refused
    };
    const Case cases[] = {
        {"the whole chart", 1, kMax, -1},
        {"one page too many", 1, TGraph::kMaxPrintPages + 1, -1},
        {"the last two pages", kMax - 1, kMax, 2},
        {"the very last page", kMax, kMax, 1},
        {"as many as allowed", 1, TGraph::kMaxPrintPages, TGraph::kMaxPrintPages},
    };
    // One scale gets its huge count from a tiny value per division, the other from 1e300 seconds
    // of data; the comma joins the refill and the scale setting in one statement.
    const std::function<void()> scales[] = {[&] { Fill(1, 40), Graph.ValuePerDivision = 1e-12; },
                                            [&] { Fill(1, 1e300), Graph.ValuePerDivision = 1; }};
    // Long jobs are cut short by the user after a few pages.
    constexpr int kAbortAfter = 3;
    Target.AbortAfterPage = kAbortAfter;
    for (const auto& scale : scales)
        for (const Case& c : cases) {
            scale();
            // The one trace sums to 7 mm even over a range up to the int32 maximum, since only
            // traces that exist are counted.
            ASSERT_EQ(Graph.Pages(), kMax) << c.What;
            EXPECT_EQ(Graph.TraceHeightSum(1, kMax), 7) << c.What;
            Target.Jobs.clear();
            Prompts.Log.clear();
            // Print returns true for a refusal too, so a command made of several parts can go on
            // to the next part.
            EXPECT_TRUE(Graph.Print(c.First, c.Last, Target)) << c.What;
            // A range of more than kMaxPrintPages pages is refused with one box captioned Print,
            // and no job begins.
            if (c.Pages < 0) {
                EXPECT_TRUE(Target.Jobs.empty()) << c.What;
                EXPECT_EQ(Prompts.Log.size(), 1u) << c.What;
                for (const auto& shown : Prompts.Log) {
                    EXPECT_EQ(shown.Text,
                              "The chart was not printed: it would print on more than 10000 pages.")
                        << c.What;
                    EXPECT_EQ(shown.Caption, "Print") << c.What;
                }
                continue;
            }
            EXPECT_TRUE(Prompts.Log.empty()) << c.What;
            ASSERT_EQ(Target.Jobs.size(), 1u) << c.What;
            EXPECT_EQ(Target.Jobs[0].Pages.size(), static_cast<size_t>(std::min(c.Pages, kAbortAfter)))
                << c.What;
            // The job ends only when all its pages come before the abort after page 3; longer
            // ranges are cut there and not ended.
            EXPECT_EQ(Target.Jobs[0].Ended, c.Pages <= kAbortAfter) << c.What;
        }
    // A titled chart is named, so that the refusals of several charts can be told apart.
    Prompts.Log.clear();
    // With a title set, the refusal names the chart by that title, in quotes.
    Graph.PrintTitle = "one.halvo-Sequence 2-Route";
    EXPECT_TRUE(Graph.Print(1, kMax, Target));
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(
        Prompts.Log[0].Text,
        "The chart \"one.halvo-Sequence 2-Route\" was not printed: it would print on more than 10000 pages.");
}

// Copy fixture: 3 traces over 2 s with only trace 2 selected.
class GraphCopyTest : public GraphPrintTest {
protected:
    GraphCopyTest() {
        Fill(3, 2);
        Graph.SetSelected(2, 1);
    }
};

// Copied at 96 pixels an inch: a 7 mm band is 26 px, and 10 + 26 + 38 gives a height of 74; 2 s at
// 10 mm a second is 75.6 px, plus the 10 px margin rounds to 86 wide.
TEST_F(GraphCopyTest, OneSevenMillimetreTrace) {
    Graph.CopyToClipboard();
    ASSERT_EQ(Host.Copies, 1);
    // 10 + 26 + 38 high; 10 + 2 s of 10 mm (75.6 px) wide.
    EXPECT_EQ(Host.ImageHeight, 74);
    EXPECT_EQ(Host.ImageWidth, 86);
    const auto& calls = Host.Image.Calls;
    ASSERT_FALSE(calls.empty());
    // The image starts with a white rectangle over the whole image, drawn with the default pen.
    EXPECT_EQ(calls[0].Kind, TKind::Rectangle);
    EXPECT_EQ(std::vector({calls[0].X1, calls[0].Y1, calls[0].X2, calls[0].Y2}), std::vector({0, 0, 86, 74}));
    EXPECT_EQ(calls[0].Pen, platform::TPen{});
    EXPECT_EQ(calls[0].Brush.Color, platform::clWhite);
    const auto texts = Texts(Host.Image);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2. T2"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "1. T1"), texts.end());
    // The axis at the bottom of the one band.
    const auto lines = CallsOf(calls, TKind::Line);
    ASSERT_GE(lines.size(), 2u);
    // The time axis runs at y 36, the 10 px margin plus the one 26 px band, from the margin to the
    // right edge.
    EXPECT_EQ(std::vector({lines[1].X1, lines[1].Y1, lines[1].X2, lines[1].Y2}),
              std::vector({10, 36, 86, 36}));
}

// Each case refills, copies the whole range and reselects trace 2 before its own setup, so only
// that setup stops the copy; none of them shows a box.
TEST_F(GraphCopyTest, NothingToCopy) {
    struct Case {
        const char* What;
        std::function<void()> Setup;
    };
    const Case cases[] = {
        {"nothing selected", [&] { Graph.UnselectAll(); }},
        {"cursors at one value",
         [&] {
             Graph.CopyWholeRange = false;
             // Both cursors on the same value leave an empty span to copy.
             Graph.CursorOne.Position = Graph.CursorTwo.Position = 1;
         }},
        {"only a hidden trace selected", [&] { Hide(2); }},
    };
    for (const Case& c : cases) {
        Fill(3, 2);
        Graph.CopyWholeRange = true;
        Graph.SetSelected(2, 1);
        c.Setup();
        Graph.CopyToClipboard();
        EXPECT_EQ(Host.Copies, 0) << c.What;
    }
    EXPECT_TRUE(Prompts.Log.empty());
}

// The cursors are set in reverse order; the copy still spans 1 s, which at 2 s a division is 5 mm,
// or 19 px.
TEST_F(GraphCopyTest, BetweenTheCursorsTheirValuesAsTheyAre) {
    Graph.CopyWholeRange = false;
    Graph.ValuePerDivision = 2;
    Graph.CursorOne.Position = 1.5;
    Graph.CursorTwo.Position = 0.5;
    Graph.CopyToClipboard();
    ASSERT_EQ(Host.Copies, 1);
    // One second at 2 s a division is 5 mm: 19 pixels.
    EXPECT_EQ(Host.ImageWidth, 10 + 19);
}

// At 192 pixels an inch vertically the 7 mm band is 53 px and the 38 px bottom becomes 76, while
// the 10 px top stays the same.
TEST_F(GraphCopyTest, HeightsAtTheVerticalResolutionAndSidesCapped) {
    Graph.ScreenPixelsPerInchY = 192;
    Graph.CopyToClipboard();
    EXPECT_EQ(Host.ImageHeight, 10 + 53 + 76);
    Fill(3, 1e6);
    Graph.SelectAll();
    // 4 m bands of 15118 pixels: two fit.
    Graph.TraceHeightMM = 4000;
    Graph.CopyToClipboard();
    // Both sides are capped at 32767 px; 32757 px of width after the margin is 866,696 s, written
    // with a decimal comma.
    EXPECT_EQ(Host.ImageWidth, 32767);
    EXPECT_EQ(Host.ImageHeight, 32767);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text,
              "The chart was copied in part: an image of the whole selection would be wider and higher than "
              "the 32767 pixels an image may be. The copy holds 0,000 to 866,696 [s] of 0,000 to "
              "1000000,000 [s] and the first 2 of the 3 selected traces.");
    const auto texts = Texts(Host.Image);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2. T2"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "3. T3"), texts.end());
}

// An image side may be 32767 pixels: a copy of more keeps the start of the range and
// the first traces, and one box says what it holds; up to the limit a copy says nothing.
TEST_F(GraphCopyTest, ACopyTooLargeForAnImageSaysWhatItHolds) {
    // 96 pixels an inch, 10 mm a second: 32757 pixels after the margin are 866,696 s.
    const double fullWidth = 32757 * 25.4 / 96 / 10;
    struct Case {
        const char* What;
        int Traces;
        double Seconds;
        std::function<void()> Setup;
        int Width, Height;
        std::string Text;  // empty: no box
    };
    // Adding 0.027 s is 0.27 mm, or about 1.02 px, which is enough to go over the limit and bring
    // up a box.
    const Case cases[] = {
        {"as wide as an image may be", 3, fullWidth, {}, 32767, 126, ""},
        {"a pixel wider",
         3,
         fullWidth + 0.027,
         {},
         32767,
         126,
         "The chart was copied in part: an image of the whole selection would be wider than the 32767 pixels "
         "an image may be. The copy holds 0,000 to 866,696 [s] of 0,000 to 866,723 [s]."},
        {"1000 s",
         3,
         1000,
         {},
         32767,
         126,
         "The chart was copied in part: an image of the whole selection would be wider than the 32767 pixels "
         "an image may be. The copy holds 0,000 to 866,696 [s] of 0,000 to 1000,000 [s]."},
        {"between the cursors, in minutes", 3, 5000,
         [&] {
             Graph.CopyWholeRange = false;
             Graph.CursorOne.Position = 1100;
             Graph.CursorTwo.Position = 100;
             // A data interval of 5 switches the units to minutes; the copy keeps the lower
             // cursor, 100, as its start.
             Graph.SetDataTimeInterval(5);
         },
         32767, 126,
         "The chart was copied in part: an image of the whole selection would be wider than the 32767 pixels "
         "an image may be. The copy holds 100,000 to 966,696 [min] of 100,000 to 1100,000 [min]."},
        // 10 + 1258 bands of 26 pixels + 38 fit in 32767.
        {"1258 traces", 1258, 2, {}, 86, 32756, ""},
        {"1300 traces",
         1300,
         2,
         {},
         86,
         32767,
         "The chart was copied in part: an image of the whole selection would be higher than the 32767 "
         "pixels an image may be. The copy holds the first 1258 of the 1300 selected traces."},
        // Hidden traces take no band, and are no traces the copy could not hold.
        {"1300 traces, 42 hidden", 1300, 2,
         [&] {
             // Every 30th row up to 1260 is hidden, leaving 1258 visible traces: 10 + 1258 × 26 +
             // 38 is 32756 px, under the limit, so no box.
             for (int row = 1; row <= 42; ++row) Hide(row * 30);
         },
         86, 32756, ""},
    };
    for (const Case& c : cases) {
        Fill(c.Traces, c.Seconds);
        Graph.CopyWholeRange = true;
        Graph.SetDataTimeInterval(1);
        Graph.SelectAll();
        if (c.Setup) c.Setup();
        Prompts.Log.clear();
        // Host.Copies only ever counts up, so each case checks for one copy more than before.
        const int copies = Host.Copies;
        Graph.CopyToClipboard();
        EXPECT_EQ(Host.Copies, copies + 1) << c.What;
        EXPECT_EQ(Host.ImageWidth, c.Width) << c.What;
        EXPECT_EQ(Host.ImageHeight, c.Height) << c.What;
        if (c.Text.empty()) {
            EXPECT_TRUE(Prompts.Log.empty()) << c.What;
            continue;
        }
        ASSERT_EQ(Prompts.Log.size(), 1u) << c.What;
        EXPECT_EQ(Prompts.Log[0].Text, c.Text) << c.What;
        EXPECT_EQ(Prompts.Log[0].Caption, "Copy") << c.What;
        EXPECT_EQ(Prompts.Log[0].Kind, "MessageBox") << c.What;
    }
}

// Each case resets the image failure flag and the 7 mm band height first, so the cases do not
// affect each other.
TEST_F(GraphCopyTest, ACopyThatCannotBeMadeSaysWhy) {
    struct Case {
        const char* What;
        std::function<void()> Setup;
        std::string Text;
    };
    const Case cases[] = {
        {"no memory for the image", [&] { Host.ImageFails = true; },
         "The chart was not copied: there is not enough memory for an image 86 pixels wide and 74 pixels "
         "high."},
        // An image of the axis alone would be no copy of the chart.
        {"one band higher than an image", [&] { Graph.TraceHeightMM = 9000; },
         "The chart was not copied: an image of one trace would be higher than the 32767 pixels an image may "
         "be."},
    };
    for (const Case& c : cases) {
        Prompts.Log.clear();
        Host.ImageFails = false;
        // At 9000 mm a single band is about 34016 px at 96 pixels an inch, already above the
        // limit, so nothing is copied.
        Graph.TraceHeightMM = 7;
        c.Setup();
        Graph.CopyToClipboard();
        EXPECT_EQ(Host.Copies, 0) << c.What;
        ASSERT_EQ(Prompts.Log.size(), 1u) << c.What;
        EXPECT_EQ(Prompts.Log[0].Text, c.Text) << c.What;
        EXPECT_EQ(Prompts.Log[0].Caption, "Copy") << c.What;
    }
}

}  // namespace
}  // namespace chart::test
