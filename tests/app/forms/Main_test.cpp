// The main window offscreen: its controls with none, one and a busy document, the
// scale box, the tool bar, new and open, closing, the configuration, help, the about
// box, the logo, the command line; the port on a socat pty.
#include "app/forms/Main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/device/TransferGuard.h"
#include "app/forms/MainLogo.h"
#include "chart/Graph.h"
#include "platform/Profile.h"
#include "platform/UniqueFd.h"
#include "platform/qt/QtWaiter.h"
#include "tests/app/forms/MainFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/PeerProcess.h"

namespace app::test {
namespace {

using platform::TRecordingHelp;

// The tool buttons that need an active document. The test below expects all eight disabled with no
// document, enabled with one, and disabled again while a transfer runs.
const char* const kDocumentButtons[] = {"btnSave",       "btnSaveAs",   "btnPrint",     "btnNormView",
                                        "btnEventsView", "btnListView", "btnGraphView", "btnGraphLegend"};

// Looks the action up by object name anywhere under the form. A missing one records a non-fatal
// failure that names it and returns null, so the test goes on to its next line.
QAction* Action(QObject& form, const char* name) {
    auto* action = form.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Compares the action's text exactly, mnemonic ampersand included, so "&Save" matches and "Save"
// does not. The first match in the menu's order wins. No match records the text as a failure and
// returns null.
QAction* MenuItem(QMenu& menu, const char* text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    ADD_FAILURE() << text;
    return nullptr;
}

// The texts of the menu bar's top-level actions in bar order, mnemonics kept, e.g. "&File" and
// "Opt&ions".
std::vector<std::string> MenuTitles(QMainWindow& form) {
    std::vector<std::string> titles;
    for (QAction* action : form.menuBar()->actions()) titles.push_back(action->text().toStdString());
    return titles;
}

// Splits the document's log on '\n' and takes the last piece. A log that ends in a newline
// therefore gives an empty string.
std::string LastLogLine(TChildForm& child) {
    const QStringList lines = child.findChild<QPlainTextEdit*>("MemoMessage")->toPlainText().split('\n');
    return lines.back().toStdString();
}

// --- Layout, hints, menus -----------------------------------------------------------------

TEST_F(MainFormTest, TheFrameHasItsCaptionHintsAndMenus) {
    // MakeForm leaves the frame unshown. The caption, hints and menus are checked before any show.
    TMainForm& form = MakeForm();
    EXPECT_EQ(form.windowTitle(), "HALVO service");
    // A tool button's object name with the tool tip and status tip it must carry. All three
    // strings are compared exactly as they stand.
    struct THint {
        const char* Name;
        const char* Tip;
        const char* Status;
    };
    const THint hints[] = {{"btnLoad", "Open", "Load file"},
                           {"btnSave", "Save", "Save to file"},
                           {"btnSaveAs", "Save Ass...", "Save ass other name"},
                           {"btnPrint", "Print", "Print"},
                           {"btnGraphLegend", "Legend", "Legend"}};
    for (const THint& hint : hints) {
        auto* button = Find<QToolButton>(form, hint.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), hint.Tip) << hint.Name;
        EXPECT_EQ(button->statusTip(), hint.Status) << hint.Name;
    }
    // The scale box is editable but never inserts what is typed, so its list stays at ten items
    // from "Fit" to "5000" whatever the user enters.
    auto* box = Find<QComboBox>(form, "cbXScale");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    ASSERT_EQ(box->count(), 10);
    EXPECT_EQ(box->itemText(0), "Fit");
    EXPECT_EQ(box->itemText(9), "5000");
    // With no document the frame's own four menus, in this order.
    EXPECT_EQ(MenuTitles(form), (std::vector<std::string>{"&File", "Opt&ions", "Help", "Window"}));
    EXPECT_EQ(Action(form, "MF_New")->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(Action(form, "MF_Open")->statusTip(), "Open registration file");
    EXPECT_EQ(Action(form, "MF_Exit")->statusTip(), "Finish the programme");
    EXPECT_EQ(Action(form, "CommSetup")->text(), "Serial port");
    EXPECT_EQ(Action(form, "C1")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(Find<QStatusBar>(form, "StatusBar1")->findChild<QLabel*>("StatusPanel0")->width(), 200);

    // Each status tip goes to panel 0.
    QStatusTipEvent tip("Serial port configuration");
    // Sent straight to the form, as a hovered action would send it. The form puts the tip's text
    // into StatusPanel0.
    QApplication::sendEvent(&form, &tip);
    EXPECT_EQ(form.findChild<QLabel*>("StatusPanel0")->text(), "Serial port configuration");
}

TEST_F(MainFormTest, AnActiveDocumentsFileMenuReplacesTheFramesAndItsGraphMenuFollows) {
    TMainForm& form = ShowForm();
    // The new document becomes active, so its File menu takes the first place on the bar and
    // "&Graph" is put in after it.
    Action(form, "MF_New")->trigger();
    ASSERT_EQ(form.Children().size(), 1u);
    TChildForm& child = *form.Children().front();
    EXPECT_EQ(MenuTitles(form), (std::vector<std::string>{"&File", "&Graph", "Opt&ions", "Help", "Window"}));
    EXPECT_EQ(form.menuBar()->actions().front()->menu(), child.FileMenu());

    Form->Client().closeAllSubWindows();
    // Lets the closed windows' follow-up events run before the bar is read again. Without it the
    // titles could still be the document's.
    QApplication::processEvents();
    EXPECT_EQ(MenuTitles(form), (std::vector<std::string>{"&File", "Opt&ions", "Help", "Window"}));
    // The first menu is the frame's own again, recognised by its MF_Exit action.
    EXPECT_NE(form.menuBar()->actions().front()->menu()->findChild<QAction*>("MF_Exit"), nullptr);
}

// --- UpdateControls ------------------------------------------------------------------------

TEST_F(MainFormTest, TheDocumentCommandsFollowTheActiveDocumentAndItsTransfer) {
    TMainForm& form = ShowForm();
    // Looks the widget up by name on each call, so every check reads its current state.
    const auto enabled = [&](const char* name) { return Find<QWidget>(form, name)->isEnabled(); };
    auto* box = Find<QComboBox>(form, "cbXScale");
    // None: only opening is possible; the box is empty and keeps its items.
    for (const char* name : kDocumentButtons) EXPECT_FALSE(enabled(name)) << name;
    // Only the load button stays usable. The disabled box shows no text but keeps all ten items
    // for the next document.
    EXPECT_TRUE(enabled("btnLoad"));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->currentText(), "");
    EXPECT_EQ(box->count(), 10);

    // One.
    form.MF_NewClick();
    // ActiveChild is the window MF_NewClick just made.
    TChildForm& child = *form.ActiveChild();
    for (const char* name : kDocumentButtons) EXPECT_TRUE(enabled(name)) << name;
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->currentText(), "Fit");
    EXPECT_TRUE(MenuItem(*child.FileMenu(), "&Save")->isEnabled());
    EXPECT_TRUE(Action(form, "CommSetup")->isEnabled());

    // Its transfer runs: the commands rest, the port's options too.
    {
        // While the guard lives, the image counts as transferring. Held reports that it took the
        // transfer. The controls are refreshed by an explicit UpdateControls call, once after the
        // guard is taken and once after it goes.
        TTransferGuard transfer(child.DeviceImage());
        ASSERT_TRUE(transfer.Held());
        form.UpdateControls();
        for (const char* name : kDocumentButtons) EXPECT_FALSE(enabled(name)) << name;
        EXPECT_FALSE(box->isEnabled());
        for (const char* item : {"&Save", "Save As...", "Print"})
            EXPECT_FALSE(MenuItem(*child.FileMenu(), item)->isEnabled()) << item;
        EXPECT_FALSE(Action(form, "CommSetup")->isEnabled());
        // On page 2 the reading button rests, while Btn3, the cancel button, stays usable to stop
        // the transfer.
        EXPECT_FALSE(PageButton(child, 2, "Btn1")->isEnabled());
        EXPECT_TRUE(PageButton(child, 2, "Btn3")->isEnabled());
    }
    // The guard has gone at the end of its scope, so the same refresh turns the commands and the
    // port options back on.
    form.UpdateControls();
    EXPECT_TRUE(enabled("btnSave"));
    EXPECT_TRUE(Action(form, "CommSetup")->isEnabled());

    // A transfer of another image: the port is still in use.
    THalvo other;
    {
        // The image here belongs to no window. The port options and the reading button still rest,
        // because the port is shared by any image's transfer, not only the active one's.
        TTransferGuard transfer(other);
        form.UpdateControls();
        EXPECT_FALSE(Action(form, "CommSetup")->isEnabled());
        EXPECT_FALSE(PageButton(child, 2, "Btn1")->isEnabled());
    }
}

TEST_F(MainFormTest, WhileATransferRunsTheFrameStaysOpenAndAsksNoDocument) {
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    TChildForm& child = *form.ActiveChild();
    // Modified, so a close outside the transfer would ask about it. The block checks that during
    // the transfer nothing is asked at all.
    child.DeviceImage().SetModified(true);
    {
        TTransferGuard transfer(child.DeviceImage());
        // The close is refused outright: the frame and its one window stay, and no question is
        // logged.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Children().size(), 1u);
        EXPECT_TRUE(Prompts.Log.empty());
    }
    // Answers are taken in order, one per question. The single No lets the close go through once
    // the transfer is over, and exactly one question is logged.
    Prompts.Answers = {platform::mrNo};
    EXPECT_TRUE(form.close());
    EXPECT_EQ(Prompts.Log.size(), 1u);
}

// A reading with no port, under the Qt waiter: the windows stay alive meanwhile, so a
// timer can act on them while the reading waits.
class ReadingTest : public MainFormTest {
protected:
    // The configuration is written before ShowForm because the frame reads "halvo.ini" when it is
    // made. Its port is side B of the socat pair, and its timeouts are 300.
    void SetUp() override {
        MainFormTest::SetUp();
        // A port whose device never answers: the reading waits.
        Ptys = std::make_unique<peers::TSocatPtyPair>(FDir);
        ASSERT_TRUE(Ptys->Ready());
        Write("halvo.ini", "[Trevolan]\nPort=" + Ptys->B() + "\nTime_Out=300\nTimeSilence=300\n");
        ShowForm();
        Form->MF_NewClick();
        Child = Form->ActiveChild();
    }
    // Presses "Reading"; during the reading the timer runs action.
    void ReadWhile(std::function<void()> action) {
        // The timer has the form as its context, so it is dropped if the form goes first. It fires
        // from the event loop that the Qt waiter runs while the click below is still inside the
        // reading. The action is captured by copy.
        QTimer::singleShot(50, Form.get(), [this, action] {
            // Recorded at the moment the timer fires. A true value proves the action ran during
            // the reading and not after it.
            ReadingSeen = Child->DeviceImage().IsReading();
            action();
        });
        // Blocks until the reading ends, which here happens only through what the timer's action
        // does.
        QTest::mouseClick(PageButton(*Child, 2, "Btn1"), Qt::LeftButton);
        EXPECT_TRUE(ReadingSeen);
        EXPECT_FALSE(Child->DeviceImage().IsReading());
        // Every way of ending used by these tests must leave the same last log line.
        EXPECT_EQ(LastLogLine(*Child), "Reading canceled");
    }

    // The socat pair lives as long as the fixture, so the port named in the configuration stays
    // present for the whole test.
    std::unique_ptr<peers::TSocatPtyPair> Ptys;
    platform::TQtWaiter Waiter;
    // Declared after Waiter, so it is constructed after the waiter it refers to and destroyed
    // before it.
    platform::TWaiterScope WaiterScope{Waiter};
    TChildForm* Child = nullptr;
    bool ReadingSeen = false;
};

TEST_F(ReadingTest, ACancelClickedDuringAReadingEndsIt) {
    // Both start opposite to what is expected, so an action that never ran fails both checks.
    bool portOptionsEnabled = true, cancelEnabled = false;
    ReadWhile([&] {
        portOptionsEnabled = Action(*Form, "CommSetup")->isEnabled();
        auto* cancel = Child->findChild<QPushButton*>("Btn3");
        cancelEnabled = cancel->isEnabled();
        // The cancel is clicked from inside the reading's wait, as a user's click would be.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(portOptionsEnabled);
    EXPECT_TRUE(cancelEnabled);
    // Once the reading has ended, the port options are usable again.
    EXPECT_TRUE(Action(*Form, "CommSetup")->isEnabled());
}

// A signal's end: the reading stops as Cancel stops it, then the frame closes by itself,
// the modified document not asked about.
TEST_F(ReadingTest, EndingWithoutQuestionsCancelsTheReadingThenCloses) {
    Child->DeviceImage().SetModified(true);
    // The signal's ending is requested from inside the reading. ReadWhile already checks that the
    // reading stopped with "Reading canceled".
    ReadWhile([&] { Form->EndWithoutQuestions(); });
    EXPECT_TRUE(Form->EndingWithoutQuestions());
    // Polls for up to 200 × 10 ms, i.e. two seconds, for the frame to hide itself, running events
    // each time.
    for (int i = 0; i < 200 && Form->isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Prompts.Log.empty());
    // The document is still modified: it was neither saved nor asked about.
    EXPECT_TRUE(Child->DeviceImage().Modified());
}

TEST_F(ReadingTest, ClosingTheFrameDuringAReadingCancelsItAndTheFrameStays) {
    bool closed = true;
    // The close requested mid-reading returns false. ReadWhile checks that the reading was
    // cancelled all the same.
    ReadWhile([&] { closed = Form->close(); });
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Children().size(), 1u);
}

// --- Scale box -----------------------------------------------------------------------------

TEST_F(MainFormTest, ActivationPutsFitOrTheChartsScaleIntoTheBox) {
    // Two documents. The second is active, so "Fit" shows until the first is activated.
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    TChildForm& first = *form.ActiveChild();
    form.MF_NewClick();
    TChildForm& second = *form.ActiveChild();
    // Changing the first chart's scale does not touch the box. Only an activation reads the chart
    // into it.
    first.Chart().SetScaleX(200);
    first.Chart().SetAutoscale(false);
    auto* box = Find<QComboBox>(form, "cbXScale");
    EXPECT_EQ(box->currentText(), "Fit");

    // Activating the first window puts its manual scale, 200, into the box. Activating the second
    // puts "Fit", because its chart is automatic.
    form.Client().setActiveSubWindow(form.Client().subWindowList().front());
    EXPECT_EQ(form.ActiveChild(), &first);
    EXPECT_EQ(box->currentText(), "200");
    form.Client().setActiveSubWindow(form.Client().subWindowList().back());
    EXPECT_EQ(form.ActiveChild(), &second);
    EXPECT_EQ(box->currentText(), "Fit");
    // Putting the text in applies nothing.
    EXPECT_TRUE(second.Chart().Autoscale());
    EXPECT_EQ(first.Chart().ScaleX(), 200);
}

TEST_F(MainFormTest, ATypedScaleAppliesAtEnterAndAnItemAtOnce) {
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    chart::TGraph& chart = form.ActiveChild()->Chart();
    auto* box = Find<QComboBox>(form, "cbXScale");
    struct TRow {
        const char* Typed;
        bool Auto;
        int Scale;  // when not Auto
    };
    // Each row gives the text typed, whether Enter leaves the chart automatic, and the manual
    // scale otherwise. Here 20 and 30000 are applied as typed, while 5, 60000 and x all switch to
    // automatic and show "Fit".
    const TRow rows[] = {
        {"20", false, 20}, {"5", true, 0}, {"60000", true, 0}, {"x", true, 0}, {"30000", false, 30000}};
    for (const TRow& row : rows) {
        // Each row starts from a manual scale of 300 and an empty line, so a change after Enter
        // can only come from that row's text.
        chart.SetScaleX(300);
        chart.SetAutoscale(false);
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), row.Typed);
        // Still typing: nothing yet.
        EXPECT_FALSE(chart.Autoscale()) << row.Typed;
        EXPECT_EQ(chart.ScaleX(), 300) << row.Typed;
        // Only Enter applies the typed text. The keystrokes before it left the chart at 300.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(chart.Autoscale(), row.Auto) << row.Typed;
        if (row.Auto) {
            EXPECT_EQ(box->currentText(), "Fit") << row.Typed;
        } else {
            EXPECT_EQ(chart.ScaleX(), row.Scale) << row.Typed;
        }
    }
    // Emptied: nothing changes.
    box->lineEdit()->clear();
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(chart.ScaleX(), 30000);

    // An item chosen applies at once; "Fit" is the automatic scale.
    box->setCurrentIndex(box->findText("1000"));
    EXPECT_FALSE(chart.Autoscale());
    EXPECT_EQ(chart.ScaleX(), 1000);
    // Index 0 is "Fit", which turns the automatic scale back on.
    box->setCurrentIndex(0);
    EXPECT_TRUE(chart.Autoscale());
}

// --- Tool bar ------------------------------------------------------------------------------

TEST_F(MainFormTest, TheToolBarWorksOnTheActiveDocument) {
    TMainForm& form = ShowForm();
    form.OpenDialogFileName = Sample("a.halvo");
    // The sample a.halvo becomes the active document that every tool button below works on.
    form.MF_OpenClick(false);
    TChildForm& child = *form.ActiveChild();
    // Each view button with the ViewMode it sets. The normal view comes last and brings the mode
    // back to 0.
    const std::pair<const char*, int> views[] = {
        {"btnEventsView", 1}, {"btnListView", 3}, {"btnGraphView", 2}, {"btnNormView", 0}};
    for (const auto& [name, mode] : views) {
        QTest::mouseClick(Find<QToolButton>(form, name), Qt::LeftButton);
        EXPECT_EQ(child.ViewMode, mode) << name;
    }

    // Printing from the tool bar takes the document's flags and shows no dialog.
    int modals = 0;
    // Counts any modal dialog and rejects it, so a print dialog would show up as a count above
    // zero.
    OnModal = [&](QDialog&) { return ++modals, int(QDialog::Rejected); };
    QTest::mouseClick(Find<QToolButton>(form, "btnPrint"), Qt::LeftButton);
    EXPECT_EQ(modals, 0);
    EXPECT_FALSE(form.HasPageDialog());
    // One job per printed page, titled by the file name, the sequence and the page: "Listing" and
    // "Route" here.
    ASSERT_EQ(Printer->Jobs.size(), 2u);
    EXPECT_EQ(Printer->Jobs[0].Title, "a.halvo-Sequence 1-Listing");
    EXPECT_EQ(Printer->Jobs[1].Title, "a.halvo-Sequence 1-Route");

    // The legend button sets the chart's print title to "Legend".
    QTest::mouseClick(Find<QToolButton>(form, "btnGraphLegend"), Qt::LeftButton);
    EXPECT_EQ(child.Chart().PrintTitle, "Legend");

    // Save: the document's own name.
    child.DeviceImage().SetModified(true);
    // Saves under the document's own name with no dialog, which clears Modified.
    QTest::mouseClick(Find<QToolButton>(form, "btnSave"), Qt::LeftButton);
    EXPECT_FALSE(child.DeviceImage().Modified());
    // Save As: the frame's save dialog, on the document's name.
    Prompts.FileAnswers = {std::nullopt};
    QTest::mouseClick(Find<QToolButton>(form, "btnSaveAs"), Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Kind, "SaveFileName");
    EXPECT_EQ(Prompts.Log[0].Filter, "Registration file|*.halvo|All files|*.*");
    EXPECT_EQ(Prompts.Log[0].FilterIndex, 1);
    EXPECT_EQ(Prompts.Log[0].Initial, "a.halvo");
}

// --- New, open, close ----------------------------------------------------------------------

TEST_F(MainFormTest, NewDocumentsAreNumberedSkippingExistingFiles) {
    TMainForm& form = ShowForm();
    // Two new documents number from 1. The file name is the caption with ".halvo" added.
    Action(form, "MF_New")->trigger();
    Action(form, "MF_New")->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"File 1", "File 2"}));
    EXPECT_EQ(form.Children().back()->FileName, "File 2.halvo");

    // With every window closed counting starts again, past the files that exist.
    form.Client().closeAllSubWindows();
    QApplication::processEvents();
    ASSERT_TRUE(form.Children().empty());
    // A file named "File 1.halvo" now exists, so the next new document skips that number and
    // becomes "File 2".
    Write("File 1.halvo", "x");
    Action(form, "MF_New")->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"File 2"}));
}

TEST_F(MainFormTest, OpeningRunsTheOpenDialogOnTheLastName) {
    TMainForm& form = ShowForm();
    // Answers are taken one per dialog: the first opens a.halvo, the second cancels.
    Prompts.FileAnswers = {Path(Sample("a.halvo")), std::nullopt};
    QTest::mouseClick(Find<QToolButton>(form, "btnLoad"), Qt::LeftButton);
    ASSERT_EQ(Captions(), (std::vector<std::string>{Path("a.halvo")}));
    // a.halvo holds three sequences, which shows that the file was read and not merely named.
    EXPECT_EQ(form.ActiveChild()->EventLister().SequenceCount(), 3);
    Action(form, "MF_Open")->trigger();  // cancelled
    EXPECT_EQ(form.Children().size(), 1u);
    ASSERT_EQ(Prompts.Log.size(), 2u);
    EXPECT_EQ(Prompts.Log[0].Kind, "OpenFileName");
    EXPECT_EQ(Prompts.Log[0].Filter, "Registration file|*.halvo|All files|*.*");
    // The first dialog starts with no name, and the next starts on the path opened last.
    EXPECT_EQ(Prompts.Log[0].Initial, "");
    EXPECT_EQ(Prompts.Log[1].Initial, Path("a.halvo"));
}

// A document that cannot be read, from the dialog or from the command line: one box names
// the file and why, and no window is left that could pass for an empty document. The
// command line takes names in lower case; the dialog takes /dev/null itself.
TEST_F(MainFormTest, ADocumentThatCannotBeReadIsToldAndLeavesNoWindow) {
    ::chmod(FDir.c_str(), 0755);
    // Readable only by its owner: the case below reads it as an ordinary user, for whom it fails
    // with EACCES.
    Write("secret.halvo", "x");
    ::chmod(Path("secret.halvo").c_str(), 0600);
    Write("empty.halvo", "");
    // A fifo and a symlink to /dev/null carry the .halvo name, but neither is a regular file.
    ASSERT_EQ(::mkfifo(Path("fifo.halvo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", Path("device.halvo"));
    struct Case {
        std::string name;
        const char* reason;
        // Only the permission case drops privileges, since root would read a 0600 file.
        bool unprivileged;
    };
    const Case cases[] = {{"secret.halvo", "Permission denied", true},
                          {"empty.halvo", "the file is empty", false},
                          {"fifo.halvo", "not a regular file", false},
                          {"device.halvo", "not a regular file", false},
                          {"/dev/null", "not a regular file", false}};
    ShowForm();
    for (const Case& c : cases) {
        for (const bool fromDialog : {true, false}) {
            // /dev/null is tried from the dialog only.
            if (!fromDialog && c.name.starts_with("/")) continue;
            SCOPED_TRACE(c.name + (fromDialog ? " from the dialog" : " from the command line"));
            // Names starting with "/" are used as they are; the others lie in the test's folder.
            const std::string path = c.name.starts_with("/") ? c.name : Path(c.name);
            // The frame before goes as root: it writes "halvo.ini" as it ends.
            if (!fromDialog) Form.reset();
            Prompts.Log.clear();
            {
                // Held in an optional so that privileges are given back at the end of the block,
                // before the checks and before the next frame ends.
                std::optional<platform_test::TUnprivilegedScope> user;
                if (c.unprivileged) {
                    user.emplace();
                    ASSERT_TRUE(user->Dropped()) << user->Why();
                }
                if (fromDialog) {
                    Prompts.FileAnswers = {path};
                    Action(*Form, "MF_Open")->trigger();
                } else {
                    // The command line is processed only after the first show and a round of
                    // events, as TheCommandLineRunsOnceQueuedAfterTheFirstShow below checks.
                    MakeForm({c.name});
                    Form->show();
                    QApplication::processEvents();
                }
            }
            // No window is left behind for the unreadable file.
            EXPECT_TRUE(Form->Children().empty());
            std::vector<std::string> boxes;
            // The dialog's own entries are left out, so exactly one box remains. It names the
            // dialog's full path, or the command line's name as it was given, followed by the
            // reason.
            for (const auto& shown : Prompts.Log)
                if (shown.Kind != "OpenFileName") boxes.push_back(shown.Text);
            EXPECT_EQ(boxes, std::vector<std::string>{"File " + (fromDialog ? path : c.name) +
                                                      " could not be read: " + c.reason});
        }
    }
}

// A name the open dialog gives that does not exist: only a Yes makes an empty document of
// that name; No goes back to the dialog.
TEST_F(MainFormTest, TheOpenDialogOffersToCreateAMissingFile) {
    TMainForm& form = ShowForm();
    const std::string missing = Path("mistyped.halvo");
    // The first dialog gives the missing name. The second, which the No sends the user back to,
    // cancels.
    Prompts.FileAnswers = {missing, std::nullopt};
    Prompts.Answers = {platform::mrNo};
    Action(form, "MF_Open")->trigger();
    EXPECT_TRUE(form.Children().empty());
    // Three entries: the dialog, the Yes/No question, and the dialog again, which starts on the
    // missing name.
    ASSERT_EQ(Prompts.Log.size(), 3u);
    EXPECT_EQ(Prompts.Log[1].Text, "File " + missing + " does not exist.\nCreate it?");
    EXPECT_EQ(Prompts.Log[1].Buttons, platform::mbYes | platform::mbNo);
    EXPECT_EQ(Prompts.Log[2].Kind, "OpenFileName");
    EXPECT_EQ(Prompts.Log[2].Initial, missing);

    Prompts.Log.clear();
    Prompts.FileAnswers = {missing};
    Prompts.Answers = {platform::mrYes};
    Action(form, "MF_Open")->trigger();
    // With a Yes, a window of that name is made and only two entries are logged, since there is no
    // second dialog.
    ASSERT_EQ(Captions(), std::vector<std::string>{missing});
    EXPECT_EQ(Prompts.Log.size(), 2u);
    TChildForm& child = *form.Children().front();
    EXPECT_TRUE(child.HasFileName);
    EXPECT_EQ(child.FileName, missing);
    // The document exists only in memory until it is saved. Saving writes a whole image of
    // kImageSize bytes.
    EXPECT_FALSE(std::filesystem::exists(missing));
    child.FileSaveClick();
    EXPECT_EQ(std::filesystem::file_size(missing), THalvo::kImageSize);
}

TEST_F(MainFormTest, ClosingAsksEveryModifiedDocumentAndOneCancelKeepsThemAll) {
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    form.MF_NewClick();
    form.MF_NewClick();
    // Only the first and third of the three documents are modified.
    form.Children()[0]->DeviceImage().SetModified(true);
    form.Children()[2]->DeviceImage().SetModified(true);

    // The first question is answered No and the second Cancel. The one Cancel keeps the frame and
    // all three windows.
    Prompts.Answers = {platform::mrNo, platform::mrCancel};
    Action(form, "MF_Exit")->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Children().size(), 3u);
    // Only the modified documents are asked about, in window order, by file name.
    ASSERT_EQ(Prompts.Texts(), (std::vector<std::string>{"File File 1.halvo was modified\nSave changes?",
                                                         "File File 3.halvo was modified\nSave changes?"}));

    Prompts.Log.clear();
    // The second close gets a No for each modified document, two questions in all.
    Prompts.Answers = {platform::mrNo, platform::mrNo};
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Prompts.Log.size(), 2u);
    // The windows go with the frame without being asked again.
    Form.reset();
    EXPECT_EQ(Prompts.Log.size(), 2u);
}

// Nobody answers after a signal: each open dialog ends as its Cancel (or its safe button)
// ends it, and no document is asked about.
TEST_F(MainFormTest, EndingWithoutQuestionsCancelsOpenDialogsAndAsksNothing) {
    // Exec runs one kind of modal box on the frame and returns its result. Ended is the result the
    // box must end with once nobody answers.
    struct TCase {
        const char* Name;
        std::function<int(QWidget*)> Exec;
        int Ended;
    };
    // A plain dialog ends rejected, the Yes/No question with No, and the information box with its
    // only button, Ok.
    const TCase cases[] = {
        {"dialog", [](QWidget* p) { return QDialog(p).exec(); }, QDialog::Rejected},
        {"question",
         [](QWidget* p) {
             return QMessageBox(QMessageBox::Warning, "Confirm", "Save?", QMessageBox::Yes | QMessageBox::No,
                                p)
                 .exec();
         },
         QMessageBox::No},
        {"information",
         [](QWidget* p) {
             return QMessageBox(QMessageBox::Information, "Info", "Done", QMessageBox::Ok, p).exec();
         },
         QMessageBox::Ok},
    };
    for (const TCase& c : cases) {
        TMainForm& form = ShowForm();
        form.MF_NewClick();
        form.ActiveChild()->DeviceImage().SetModified(true);
        // Delayed to zero so that it runs from inside the modal loop that Exec starts.
        QTimer::singleShot(0, &form, [&form] { form.EndWithoutQuestions(); });
        // A dialog left open ends the test instead of blocking it.
        QTimer::singleShot(5000, [] {
            // Hiding the modal box ends its exec, so a case whose box is not ended fails its check
            // instead of hanging.
            if (QWidget* open = QApplication::activeModalWidget()) open->hide();
        });
        EXPECT_EQ(c.Exec(&form), c.Ended) << c.Name;
        // Polls for up to two seconds for the frame to close itself after the box has ended.
        for (int i = 0; i < 200 && form.isVisible(); ++i) QTest::qWait(10);
        EXPECT_FALSE(form.isVisible()) << c.Name;
        EXPECT_TRUE(Prompts.Log.empty()) << c.Name;
        // Each case needs a fresh frame, which the next ShowForm makes.
        Form.reset();
    }
}

// --- Configuration -------------------------------------------------------------------------

TEST_F(MainFormTest, TheConfigurationReachesTheLinkAtStartAndIsWrittenAtTheEnd) {
    Write("halvo.ini",
          "[Trevolan]\nPort=3\nSpeed=12\nTime_Out=700\nTimeSilence=40\nTALVOComm=1\n"
          "TALVOIP=192.168.100.200\nTALVOPort=1502\n");
    TMainForm& form = MakeForm();
    EXPECT_EQ(form.Section(), "Trevolan");
    // Port=3 is read as "COM3", and Speed=12 as br115200.
    EXPECT_EQ(form.Link().CommPort(), "COM3");
    EXPECT_EQ(form.Link().BaudRate(), br115200);
    // Before the options dialog was ever confirmed.
    EXPECT_EQ(form.Link().ReadTotalTimeoutConstant(), 700);
    EXPECT_EQ(form.Link().SilenceTime(), 40);
    const TLinkSettings s = CurrentLinkSettings();
    EXPECT_TRUE(s.TALVOComm);
    EXPECT_EQ(s.TALVOIP, "192.168.100.200");
    EXPECT_EQ(s.TALVOPort, 1502);
    EXPECT_EQ(s.TimeOut, 700);
    EXPECT_EQ(s.TimeSilence, 40);
    // The shared link settings point at this frame's link, and at nothing once the frame has gone,
    // as checked after the reset.
    EXPECT_EQ(s.SerialLink, &form.Link());
    EXPECT_EQ(form.DataDirectory(), HALVO_BIN_DIR);

    // Changed on the link itself. At the frame's end the link's port is written back, while the
    // other keys keep the values read from the file.
    form.Link().SetCommPort("/dev/ttyUSB0");
    Form.reset();
    EXPECT_EQ(CurrentLinkSettings().SerialLink, nullptr);
    const platform::TProfileFile ini(Path("halvo.ini"));
    EXPECT_EQ(ini.ReadString("Trevolan", "Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(ini.ReadString("Trevolan", "Speed", ""), "12");
    EXPECT_EQ(ini.ReadString("Trevolan", "Time_Out", ""), "700");
    EXPECT_EQ(ini.ReadString("Trevolan", "TimeSilence", ""), "40");
    EXPECT_EQ(ini.ReadString("Trevolan", "TALVOComm", ""), "1");
    EXPECT_EQ(ini.ReadString("Trevolan", "TALVOIP", ""), "192.168.100.200");
    EXPECT_EQ(ini.ReadString("Trevolan", "TALVOPort", ""), "1502");
}

// Options confirmed with Modbus TCP at 10.1.2.3, then the program ends where "halvo.ini"
// cannot be written: the old file stays whole and the user is told which file and why.
TEST_F(MainFormTest, SettingsThatCannotBeWrittenAtExitAreTold) {
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c :
         {Case{"read-only folder", "Permission denied"}, Case{"full disk", "No space left on device"}}) {
        SCOPED_TRACE(c.name);
        const std::string windir = Path(c.name);
        std::filesystem::create_directories(windir);
        ::setenv("HALVO_WINDIR", windir.c_str(), 1);
        const std::string old = "[Trevolan]\nPort=\nTALVOIP=127.0.0.1\n";
        // Written atomically, so the old file is whole when the test starts.
        ASSERT_TRUE(platform::WriteFileAtomic(windir + "/halvo.ini", old));
        std::optional<platform_test::TFullDisk> disk;
        if (std::string_view(c.name) == "full disk") {
            // If the full disk cannot be set up, the case is skipped.
            disk.emplace(windir);
            if (!disk->Mounted()) GTEST_SKIP() << disk->Why();
            // Written again once the disk is in place at the folder, so the old file is present on
            // that disk before it is filled.
            ASSERT_TRUE(platform::WriteFileAtomic(windir + "/halvo.ini", old));
            disk->Fill();
        } else {
            // The user's own file in a folder the user may not write.
            ::chmod(FDir.c_str(), 0755);
            if (::geteuid() == 0) {
                // As root, the file is given to uid and gid 65534, the ordinary user the scope
                // below switches to, so that the file is that user's own.
                ASSERT_EQ(::chown((windir + "/halvo.ini").c_str(), 65534, 65534), 0);
            }
            ::chmod(windir.c_str(), 0555);
        }
        TMainForm& form = ShowForm();
        OnModal = [](QDialog& d) {
            d.findChild<QCheckBox*>("cbxTALVOComm")->click();
            d.findChild<QLineEdit*>("edtTALVOIP")->setText("10.1.2.3");
            d.findChild<QPushButton*>("OKBtn")->click();
            return d.result();
        };
        Action(form, "CommSetup")->trigger();
        // Cleared so that only the box from the frame's end is counted.
        Prompts.Log.clear();
        if (disk) {
            Form.reset();
        } else {
            // As an ordinary user: root could write into the read-only folder.
            const platform_test::TUnprivilegedScope user;
            ASSERT_TRUE(user.Dropped()) << user.Why();
            Form.reset();
        }
        // Exactly one error box, with the full path of the file and the system's reason.
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text,
                  "The settings could not be saved to " + windir + "/halvo.ini: " + std::string(c.reason));
        EXPECT_EQ(Prompts.Log[0].Type, platform::TMsgDlgType::Error);
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(windir + "/halvo.ini", bytes));
        // The failed write left the old contents byte for byte.
        EXPECT_EQ(bytes, old);
        ::chmod(windir.c_str(), 0755);
    }
    ::setenv("HALVO_WINDIR", FDir.c_str(), 1);
}

TEST_F(MainFormTest, WithoutAnIniFileTheDefaultsAreUsedAndAllSevenKeysWritten) {
    std::filesystem::remove(Path("halvo.ini"));
    TMainForm& form = MakeForm();
    // The defaults: COM1, br9600, a 500 timeout, 300 silence, and TCP off.
    EXPECT_EQ(form.Link().CommPort(), "COM1");
    EXPECT_EQ(form.Link().BaudRate(), br9600);
    EXPECT_EQ(form.Link().ReadTotalTimeoutConstant(), 500);
    EXPECT_EQ(form.Link().SilenceTime(), 300);
    EXPECT_FALSE(CurrentLinkSettings().TALVOComm);
    Form.reset();
    // All seven keys are written with CRLF line ends, in this order, Speed 6 standing for br9600.
    EXPECT_EQ(Read("halvo.ini"),
              "[Trevolan]\r\nTALVOComm=0\r\nTALVOIP=127.0.0.1\r\nTALVOPort=502\r\nPort=COM1\r\n"
              "Speed=6\r\nTime_Out=500\r\nTimeSilence=300\r\n");
    // The frame's end sends help a single Quit, and nothing else.
    EXPECT_EQ(Help.Requests, (std::vector<TRecordingHelp::TRequest>{{TRecordingHelp::TKind::Quit}}));
}

// --- Help, about, tile ---------------------------------------------------------------------

TEST_F(MainFormTest, HelpAsksTheFocusedNotebookPagesContextOrTheContents) {
    TMainForm& form = ShowForm();
    QAction* help = Action(form, "C1");
    // Triggered with no document open, help is asked for its contents.
    help->trigger();
    form.MF_NewClick();
    TChildForm& child = *form.ActiveChild();
    auto* notebook = child.findChild<QTabWidget*>("Notebook1");
    const std::pair<int, const char*> pages[] = {{0, "EventsListBox"}, {1, "ZnsGrid"}, {2, "SpinSlaveNo"}};
    // Each page is shown and one of its controls focused, so every request asks for that page's
    // own context number.
    for (const auto& [page, control] : pages) {
        notebook->setCurrentIndex(page);
        child.findChild<QWidget*>(control)->setFocus();
        help->trigger();
    }
    // The focused page-2 button gives context 0.
    PageButton(child, 2, "Btn1")->setFocus();
    help->trigger();
    using K = TRecordingHelp::TKind;
    EXPECT_EQ(Help.Requests,
              (std::vector<TRecordingHelp::TRequest>{
                  {K::Contents}, {K::Context, 10}, {K::Context, 134}, {K::Context, 6}, {K::Context, 0}}));
}

TEST_F(MainFormTest, AboutShowsTheAboutBoxModally) {
    TMainForm& form = MakeForm();
    QString caption, line, button;
    // Reads the first label and the first push button found in the dialog, then accepts it.
    OnModal = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        line = dialog.findChild<QLabel*>()->text();
        button = dialog.findChild<QPushButton*>()->text();
        return int(QDialog::Accepted);
    };
    Action(form, "Oprogramie1")->trigger();
    EXPECT_EQ(caption, "Informacje");
    EXPECT_EQ(line, "Program for unit type VESK-2 i VESK-3 ");
    EXPECT_EQ(button, "OK");
}

TEST_F(MainFormTest, TileLaysTheDocumentsSideBySide) {
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    form.MF_NewClick();
    // Triggering ile1 with two windows leaves their rectangles not overlapping.
    Action(form, "ile1")->trigger();
    const QList<QMdiSubWindow*> windows = form.Client().subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_FALSE(windows[0]->geometry().intersects(windows[1]->geometry()));
}

// Every document window lies inside the visible client area; its document fills it.
void ExpectInsideTheArea(TMainForm& form) {
    // Lets pending layout run, so the geometries read below are the final ones.
    QApplication::processEvents();
    const QRect area = form.Client().viewport()->rect();
    for (QMdiSubWindow* sub : form.Client().subWindowList()) {
        EXPECT_TRUE(area.contains(sub->geometry()))
            << sub->windowTitle().toStdString() << " at " << sub->x() << "," << sub->y() << " "
            << sub->width() << "x" << sub->height() << " in " << area.width() << "x" << area.height();
        // The document widget fits inside its window's frame.
        EXPECT_TRUE(sub->contentsRect().contains(sub->widget()->geometry()))
            << sub->windowTitle().toStdString();
    }
}

TEST_F(MainFormTest, NewAndOpenedDocumentsCascadeFromTheTopLeftInsideTheArea) {
    TMainForm& form = ShowForm();
    form.OpenDialogFileName = Sample("a.halvo");
    form.MF_OpenClick(false);
    // Ten windows in all: the sample, eight new ones, and the sample again.
    for (int i = 0; i < 8; ++i) form.MF_NewClick();
    form.MF_OpenClick(false);
    ExpectInsideTheArea(form);
    const QList<QMdiSubWindow*> windows = form.Client().subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 10);
    // The first window sits in the area's top left corner.
    EXPECT_EQ(windows[0]->pos(), QPoint(0, 0));
    // Each one a step down and right of the one before, until the next would not fit.
    EXPECT_GT(windows[1]->x(), 0);
    // The second sits one step right and down, equal in x and y, and that step is the cascade's
    // offset.
    EXPECT_EQ(windows[1]->x(), windows[1]->y());
    for (int i = 2; i < windows.size(); ++i) {
        // A window at x 0 has started the cascade again from the left, so only the others are
        // checked as one step past the one before.
        if (windows[i]->x() != 0) {
            EXPECT_EQ(windows[i]->pos(), windows[i - 1]->pos() + windows[1]->pos()) << i;
        }
    }
    // No scroll bars: every window fits inside the area.
    EXPECT_FALSE(form.Client().horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form.Client().verticalScrollBar()->isVisible());

    // A frame smaller than a document window: the windows shrink to the area.
    form.Client().closeAllSubWindows();
    // A 500 by 400 frame is smaller than a document window, so the next ones are checked to shrink
    // into the area.
    form.resize(500, 400);
    QApplication::processEvents();
    form.MF_NewClick();
    form.MF_OpenClick(false);
    ExpectInsideTheArea(form);
}

TEST_F(MainFormTest, TileLaysEveryDocumentInsideTheArea) {
    TMainForm& form = ShowForm();
    form.OpenDialogFileName = Sample("a.halvo");
    for (const int count : {4, 9}) {
        form.Client().closeAllSubWindows();
        // Each count starts from the opened sample, with new documents added until there are 4 or
        // 9.
        form.MF_OpenClick(false);
        while (static_cast<int>(form.Children().size()) < count) form.MF_NewClick();
        Action(form, "ile1")->trigger();
        ExpectInsideTheArea(form);
        const QList<QMdiSubWindow*> windows = form.Client().subWindowList();
        // Checks every pair once for overlap, reporting the count and the pair.
        for (int i = 0; i < windows.size(); ++i)
            for (int j = i + 1; j < windows.size(); ++j)
                EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry()))
                    << count << ": " << i << "," << j;
    }
}

// A document dragged partly out at the right brings a horizontal scroll bar, which takes
// its height off the area: every other document stays where and as large as it was.
TEST_F(MainFormTest, ADocumentDraggedPartlyOutLeavesTheOthersAsTheyWere) {
    TMainForm& form = ShowForm();
    form.MF_NewClick();
    form.MF_NewClick();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> windows = form.Client().subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 2);
    // The first window fills the area's full height. Any height taken off the area later would
    // show in its geometry.
    const int height = form.Client().viewport()->height();
    QMdiSubWindow* full = windows[0];
    QMdiSubWindow* dragged = windows[1];
    full->setGeometry(0, 0, 400, height);
    dragged->setGeometry(450, 10, 300, 200);
    QApplication::processEvents();
    // Before the drag everything fits, so there is no horizontal scroll bar.
    ASSERT_FALSE(form.Client().horizontalScrollBar()->isVisible());

    // By its title bar, as the user drags it.
    const QPoint title(dragged->width() / 2,
                       dragged->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dragged) / 2);
    // Moves the window so that its left edge lands 100 px short of the viewport's right edge. For
    // example, a viewport 900 wide with x at 450 gives a move of 350, so the 300-wide window
    // reaches 1100 and sticks out by 200.
    const QPoint by(form.Client().viewport()->width() - dragged->x() - 100, 0);
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Built with both the local and the global position, since a drag by the title bar follows
        // the global one. The left button is the cause, and buttons is the state held.
        QMouseEvent event(type, at, dragged->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(dragged, &event);
    };
    // A move before the press, as the pointer comes over the title bar first.
    mouse(QEvent::MouseMove, title, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, title, Qt::LeftButton);
    // A move halfway, then the last move, as a real drag passes through points between.
    mouse(QEvent::MouseMove, title + by / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, title + by, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, title + by, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_GT(dragged->geometry().right(), form.Client().viewport()->width()) << "not dragged out";
    ASSERT_TRUE(form.Client().horizontalScrollBar()->isVisible());

    // The full-height window keeps its rectangle although the scroll bar now takes height off the
    // area.
    EXPECT_EQ(full->geometry(), QRect(0, 0, 400, height));
    // The dragged window moved but kept its size.
    EXPECT_EQ(dragged->size(), QSize(300, 200));
}

// --- Logo ----------------------------------------------------------------------------------

// The client area's pixels at the logo: the background ANDed with the mask, ORed with
// the picture; near the bottom, following the frame's height.
TEST_F(MainFormTest, TheLogoIsCompositedOnTheBackgroundAndFollowsTheFramesHeight) {
    TMainForm& form = ShowForm();
    const QImage mask = form.Client().LogoMask();
    const QImage picture = form.Client().LogoPicture();
    ASSERT_FALSE(mask.isNull());
    // The mask and the picture cover the same pixels, one for one.
    ASSERT_EQ(mask.size(), picture.size());
    const QRgb background = form.Client().background().color().rgb();
    for (const int height : {640, 560}) {
        // Two heights, so the logo's place has to follow the frame's height.
        form.resize(900, height);
        QApplication::processEvents();
        // Grabbed as RGB32, so that the pixels compare with the QRgb values of the mask and the
        // picture.
        const QImage shown = form.Client().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Where the logo's top left is expected for this frame height and logo height.
        const TLogoOrigin at = LogoOrigin(form.height(), mask.height());
        ASSERT_LE(at.Y + mask.height(), shown.height());
        int differing = 0, picturePixels = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                // Where the mask pixel is white, the background shows through under the picture;
                // where it is black, only the picture's bits remain.
                const QRgb expected = (background & mask.pixel(x, y)) | picture.pixel(x, y);
                differing += shown.pixel(at.X + x, at.Y + y) != expected;
                // Counts the picture's non-black pixels. Over 100 of them means the comparison was
                // not passed by a blank picture.
                picturePixels += (picture.pixel(x, y) & 0xFFFFFF) != 0;
            }
        EXPECT_EQ(differing, 0) << height;
        EXPECT_GT(picturePixels, 100);
        // Above the logo, the background alone.
        EXPECT_EQ(shown.pixel(at.X + 5, at.Y - 5), background);
    }
}

// --- Command line --------------------------------------------------------------------------

struct TCommandRow {
    const char* Name;
    std::vector<std::string> Params;
    std::vector<std::string> Captions;
    // A box's text and caption. An empty text matches any text, while the caption is always
    // compared.
    std::vector<std::pair<std::string, std::string>> Boxes;  // text, caption ("" text: any)
};

// Prints only the row's name, so failures name the row and not its vectors.
void PrintTo(const TCommandRow& row, std::ostream* os) {
    *os << row.Name;
}

class CommandLineTest : public MainFormTest, public testing::WithParamInterface<TCommandRow> {};

TEST_P(CommandLineTest, TheWindowsAndBoxesOfTheCommandLine) {
    // The files every row may name: two documents in different case, an events buffer under a
    // mixed-case folder, a parameter set, and a lower-case copy of the buffer.
    Sample("a.halvo");
    Sample("B.HALVO");
    std::filesystem::create_directories(Path("Ev-Data"));
    std::filesystem::copy_file(std::string(HALVO_TEST_DATA) + "/../../../data/sample/events.bin",
                               Path("Ev-Data/EV.BIN"));
    std::filesystem::copy_file(std::string(HALVO_TEST_DATA) + "/../../../data/sample/parset1.bin",
                               Path("p1.bin"));
    std::filesystem::copy_file(Path("Ev-Data/EV.BIN"), Path("ev.bin"));
    ShowForm(GetParam().Params);
    EXPECT_EQ(Captions(), GetParam().Captions);
    std::vector<std::pair<std::string, std::string>> boxes;
    // Every logged prompt must be a message box, and their count must equal the row's.
    for (const auto& shown : Prompts.Log) {
        EXPECT_EQ(shown.Kind, "MessageBox");
        boxes.emplace_back(shown.Text, shown.Caption);
    }
    ASSERT_EQ(boxes.size(), GetParam().Boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!GetParam().Boxes[i].first.empty()) {
            EXPECT_EQ(boxes[i].first, GetParam().Boxes[i].first);
        }
        EXPECT_EQ(boxes[i].second, GetParam().Boxes[i].second);
    }
}

// Each row gives the command line, the captions of the windows it leaves, and its boxes. When a
// named document is missing, the windows named after it are not made.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineTest,
    testing::Values(
        TCommandRow{"TwoDocuments", {"a.halvo", "B.HALVO"}, {"a.halvo", "B.HALVO"}, {}},
        TCommandRow{"MissingDocumentEndsTheScan",
                    {"x.halvo", "-buffile", "ev.bin"},
                    {},
                    {{"file: x.halvodoes not exists", "Error"}}},
        TCommandRow{"MissingDocumentBetweenTwo",
                    {"a.halvo", "x.halvo", "b.halvo"},
                    {"a.halvo"},
                    {{"file: x.halvodoes not exists", "Error"}}},
        TCommandRow{"EventsBufferAndType", {"-buffile", "ev.bin", "-halvotype", "vesk3"}, {"ev.bin"}, {}},
        TCommandRow{"NameRunsToTheEnd", {"-halvotype", "vesk2", "-zns1file", "p1.bin"}, {"p1.bin"}, {}},
        TCommandRow{"NoFileOptionTakesANewName", {"-halvotype", "vesk2"}, {"File 1.halvo"}, {}},
        TCommandRow{"HelpText", {"-h"}, {"File 1.halvo"}, {{"", "Information:"}}},
        TCommandRow{"WordWithoutDash", {"word"}, {"File 1.halvo"}, {{"", "Error"}}},
        // Paths keep their case and a "-" inside them.
        TCommandRow{"MixedCasePathWithDash",
                    {"-BUFFILE", "Ev-Data/EV.BIN", "-HALVOTYPE", "VESK3"},
                    {"Ev-Data/EV.BIN"},
                    {}},
        TCommandRow{"UnreadableFile",
                    {"-buffile", "missing.bin", "-halvotype", "vesk3"},
                    {"missing.bin"},
                    {{"", "Error"}}}),
    [](const testing::TestParamInfo<TCommandRow>& i) { return std::string(i.param.Name); });

TEST_F(MainFormTest, TheCommandLineRunsOnceQueuedAfterTheFirstShow) {
    Sample("a.halvo");
    // Constructing the frame with a command line opens nothing, even after events are processed.
    TMainForm& form = MakeForm({"a.halvo"});
    QApplication::processEvents();
    EXPECT_TRUE(form.Children().empty());
    form.show();
    // Showing only queues the command line. It runs on the next round of events.
    EXPECT_TRUE(form.Children().empty());
    QApplication::processEvents();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.halvo"}));
    form.hide();
    form.show();
    QApplication::processEvents();
    // Neither showing again nor an explicit call runs the command line a second time: there is
    // still one window.
    form.ProcessCommandLine();
    EXPECT_EQ(form.Children().size(), 1u);
}

TEST_F(MainFormTest, ServiceInCapitalsSwitchesServiceModeForTheWindowsAfterIt) {
    Sample("a.halvo");
    Sample("b.halvo");
    // The mode is false after construction, because the check there takes only the lower-case
    // word.
    TMainForm& form = MakeForm({"a.halvo", "SERVICE", "b.halvo"});
    EXPECT_FALSE(form.ServiceMode());
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.Children().size(), 2u);
    EXPECT_TRUE(form.ServiceMode());
    // The window opened before "SERVICE" hides the trace box, and the one after it shows the box.
    EXPECT_TRUE(form.Children()[0]->findChild<QCheckBox*>("ChbTraceMessages")->isHidden());
    EXPECT_FALSE(form.Children()[1]->findChild<QCheckBox*>("ChbTraceMessages")->isHidden());
    // The creation-time check takes "service" exactly.
    Form.reset();
    // Lower-case "service" sets the mode as soon as the frame is made.
    EXPECT_TRUE(MakeForm({"service"}).ServiceMode());
}

// The frame refreshes every window's page buttons; each window shows the mode it was
// opened with, whatever the frame's is now.
TEST_F(MainFormTest, EachWindowKeepsTheServiceModeItWasOpenedWith) {
    Sample("a.halvo");
    Sample("b.halvo");
    TMainForm& form = ShowForm({"a.halvo", "SERVICE", "b.halvo"});
    ASSERT_EQ(form.Children().size(), 2u);
    TChildForm& a = *form.Children()[0];
    TChildForm& b = *form.Children()[1];
    // Returns whether Panel2 is shown, and the text of page 0's Btn1, for one window.
    const auto eventsPage = [](TChildForm& child) {
        PageButton(child, 2, "Btn1");
        const QPushButton* btn1 = PageButton(child, 0, "Btn1");
        return std::make_pair(!child.findChild<QFrame*>("Panel2")->isHidden(), btn1->text().toStdString());
    };
    for (int round = 0; round < 2; ++round) {
        // Each window keeps the state of the mode it was opened in, in both rounds.
        EXPECT_EQ(eventsPage(a), std::make_pair(false, std::string("Reading"))) << round;
        EXPECT_EQ(eventsPage(b), std::make_pair(true, std::string("HexList"))) << round;
        EXPECT_TRUE(a.findChild<QCheckBox*>("chbcorrectIOtimes")->isHidden());
        // Another window and its refresh of every window's buttons.
        form.MF_NewClick();
    }
    // The new window takes the frame's current service mode.
    EXPECT_EQ(eventsPage(*form.Children().back()), std::make_pair(true, std::string("HexList")));
}

TEST_F(MainFormTest, AMixedCasePathIsReadAsGiven) {
    std::filesystem::create_directories(Path("Ev-Data"));
    std::filesystem::copy_file(std::string(HALVO_TEST_DATA) + "/../../../data/sample/events.bin",
                               Path("Ev-Data/EV.BIN"));
    // Option names and the type in mixed case; the path is kept exactly as given.
    TMainForm& form = ShowForm({"-BufFile", "Ev-Data/EV.BIN", "-HalvoType", "Vesk3"});
    ASSERT_EQ(form.Children().size(), 1u);
    TChildForm& child = *form.Children().front();
    // "Vesk3" gives device type 2, and the buffer's three sequences are read.
    EXPECT_EQ(child.DeviceImage().DeviceType(), 2);
    EXPECT_EQ(child.EventLister().SequenceCount(), 3);
    // A document that was only read is not modified.
    EXPECT_FALSE(child.DeviceImage().Modified());
}

// --- The port ------------------------------------------------------------------------------

class MainPeers : public MainFormTest {};

// Qt shows the frame again after minimising; the port opened at the first show stays.
TEST_F(MainPeers, ThePortOpensAtTheFirstShowOnly) {
    peers::TSocatPtyPair ptys(FDir);
    ASSERT_TRUE(ptys.Ready());
    Write("halvo.ini", "[Trevolan]\nPort=" + ptys.B() + "\nSpeed=12\n");
    TMainForm& form = MakeForm();
    int opened = 0;
    // Counts every open of the link.
    form.Link().OnOpen = [&] { ++opened; };
    EXPECT_FALSE(form.Link().IsOpen());
    form.show();
    // The port is already open when show returns, with no events processed.
    EXPECT_TRUE(form.Link().IsOpen());
    form.showMinimized();
    QApplication::processEvents();
    form.showNormal();
    form.hide();
    form.show();
    QApplication::processEvents();
    // Minimising, restoring, hiding and showing again opened nothing more.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(form.Link().IsOpen());
}

// The port is given back when the program ends. A pty keeps the exclusive hold while
// its other side stays open, as socat keeps it for the simulator, so without that the
// next start finds its own port "busy, held by another program". As an ordinary user,
// whom the hold binds: socat runs as that user too, so that the user may open the pty.
TEST_F(MainPeers, ThePortIsFreeForTheNextStartOnceTheProgramHasEnded) {
    namespace fs = std::filesystem;
    // Full permissions, so that the ordinary user's socat and the program can reach the folder.
    fs::permissions(FDir, fs::perms::all);
    const std::string a = Path("a"), b = Path("b");
    std::vector<std::string> socat{"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b};
    // When run as root, socat runs as uid and gid 65534 with no extra groups, the same user the
    // scope below switches to.
    if (::geteuid() == 0)
        socat.insert(socat.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const peers::TPeerProcess pair(socat);
    // Both links must exist before the configuration names them.
    ASSERT_TRUE(peers::WaitForPath(a, pair) && peers::WaitForPath(b, pair)) << "socat made no pty pair";
    Write("halvo.ini", "[Trevolan]\nPort=" + b + "\n");
    fs::permissions(Path("halvo.ini"), fs::perms::all);  // written back at each end
    // The program runs as the ordinary user too, for whom the exclusive hold counts.
    const platform_test::TUnprivilegedScope user;
    ASSERT_TRUE(user.Why().empty()) << user.Why();
    // Two starts on the same port. The second one finds it free only if the first gave it back.
    for (int start = 1; start <= 2; ++start) {
        ShowForm();
        EXPECT_TRUE(Form->Link().IsOpen()) << "start " << start << ": " << Form->Link().FailReason();
        Form.reset();
    }
    // Opened non-blocking and without becoming the controlling terminal. It succeeds only if no
    // exclusive hold is left on the pty.
    const platform::TUniqueFd terminal(::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    EXPECT_TRUE(terminal) << std::strerror(errno);
    // Any box shown is a failure in itself, such as one about a busy port.
    for (const auto& shown : Prompts.Log) ADD_FAILURE() << shown.Text;
}

// A port that hangs up while no command runs is given up within a second, so a USB
// adapter plugged in again gets its name back; the next reading opens it by its name.
class MainPortWatch : public MainPeers {
protected:
    void SetUp() override {
        MainPeers::SetUp();
        // The pair and the simulator come first, so that the configured port exists. The
        // configuration is written before the test shows the frame.
        Start();
        Write("halvo.ini", "[Trevolan]\nPort=" + Path("pc") + "\nSpeed=12\nTime_Out=1000\nTimeSilence=20\n");
    }
    // The device side on a fresh pty under the same names.
    void Start() {
        // Removed so that the wait below is for the new pair's links and not for ones left by an
        // earlier pair.
        std::filesystem::remove(Path("device"));
        std::filesystem::remove(Path("pc"));
        Pair = std::make_unique<peers::TPeerProcess>(std::vector<std::string>{
            "socat", "pty,raw,echo=0,link=" + Path("device"), "pty,raw,echo=0,link=" + Path("pc")});
        ASSERT_TRUE(peers::WaitForPath(Path("device"), *Pair) && peers::WaitForPath(Path("pc"), *Pair));
        Sim = std::make_unique<peers::TPeerProcess>(
            std::vector<std::string>{HALVO_BIN_DIR "/vesk_sim", "--rtu", Path("device"), "--dump",
                                     Path("dump.bin"), "--ident", "V3SIM-0123456789", "--events",
                                     std::string(HALVO_TEST_DATA) + "/../../../data/sample/events.bin"});
        // The simulator's first line must be "READY" before anything talks to it.
        ASSERT_EQ(Sim->FirstLine(), "READY");
        // The pty that the "pc" link points to, which is what the process's descriptors name.
        Terminal = std::filesystem::canonical(Path("pc")).string();
    }
    // The device side goes, as a pulled adapter: the program's end of the pty hangs up.
    void Pull() {
        // The simulator goes first, then socat, closing the device side of the pty.
        Sim.reset();
        Pair.reset();
    }
    // Some descriptor of this process is open on the pty.
    bool Holds() const {
        // Each entry in /proc/self/fd is a symlink to what the descriptor has open. A suffix after
        // a space, such as Linux's " (deleted)", still counts as the same pty.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (target == Terminal || target.starts_with(Terminal + " ")) return true;
        }
        return false;
    }
    // Waits a second at most for the descriptor to go.
    bool GivenUpWithinASecond() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (Holds() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
        return !Holds();
    }
    std::string ReadNew() {
        Form->MF_NewClick();
        TChildForm& child = *Form->ActiveChild();
        // The page-2 reading button. The returned text is the new window's whole log.
        QTest::mouseClick(PageButton(child, 2, "Btn1"), Qt::LeftButton);
        return child.findChild<QPlainTextEdit*>("MemoMessage")->toPlainText().toStdString();
    }

    std::unique_ptr<peers::TPeerProcess> Pair;
    std::unique_ptr<peers::TPeerProcess> Sim;
    std::string Terminal;
    platform::TQtWaiter Waiter;
    // Declared after Waiter, so it is constructed after the waiter and destroyed before it.
    platform::TWaiterScope WaiterScope{Waiter};
};

TEST_F(MainPortWatch, APortThatHangsUpWhileIdleIsGivenUpAndOpenedAgainByItsName) {
    ShowForm();
    ASSERT_TRUE(Form->Link().IsOpen()) << Form->Link().FailReason();
    ASSERT_TRUE(Holds());
    Pull();
    EXPECT_TRUE(GivenUpWithinASecond());
    EXPECT_FALSE(Form->Link().IsOpen());
    // The reason kept is the error from the hang-up itself.
    EXPECT_EQ(Form->Link().FailReason(), "Input/output error");

    // The options dialog opens the port again: it is not there.
    std::string status;
    OnModal = [&](QDialog& dialog) {
        status = dialog.findChild<QLabel*>("lbStatus")->text().toStdString();
        return int(QDialog::Rejected);
    };
    // The dialog tries to open the port again, but the "pc" link is gone, so the status gives
    // ENOENT.
    Form->CommSetupClick();
    EXPECT_EQ(status, "Not connected (No such file or directory)");

    // A fresh pty under the same names. The next reading opens it by name, reads, and leaves it
    // open.
    Start();
    const std::string log = ReadNew();
    EXPECT_NE(log.find("Read parset 2 :OK"), std::string::npos) << log;
    EXPECT_EQ(log.find("cancel reading"), std::string::npos) << log;
    EXPECT_TRUE(Form->Link().IsOpen());
}

// The dialog shown while the port hangs up tells it at once.
TEST_F(MainPortWatch, TheOptionsDialogTellsAHangUpWhileItIsShown) {
    ShowForm();
    std::string before, after;
    OnModal = [&](QDialog& dialog) {
        auto* status = dialog.findChild<QLabel*>("lbStatus");
        before = status->text().toStdString();
        // Pulled while the dialog is showing. Waiting for the descriptor to go also runs the
        // events that update the label.
        Pull();
        GivenUpWithinASecond();
        after = status->text().toStdString();
        return int(QDialog::Rejected);
    };
    Form->CommSetupClick();
    EXPECT_EQ(before, "Connected");
    EXPECT_EQ(after, "Not connected (Input/output error)");
}

// A transfer sees its port's failures itself: the watch leaves the port alone meanwhile.
TEST_F(MainPortWatch, TheWatchWaitsWhileATransferHoldsThePort) {
    ShowForm();
    Form->MF_NewClick();
    {
        // The guard stands for a running transfer. While it lives, the pulled port stays open
        // after a 600 ms wait.
        const TTransferGuard transfer(Form->ActiveChild()->DeviceImage());
        Pull();
        QTest::qWait(600);
        EXPECT_TRUE(Form->Link().IsOpen());
    }
    // Once the guard has gone, the watch gives the port up within a second.
    EXPECT_TRUE(GivenUpWithinASecond());
}

TEST_F(MainFormTest, APortThatCannotOpenLeavesTheProgramRunning) {
    Write("halvo.ini", "[Trevolan]\nPort=" + Path("no-such-tty") + "\n");
    TMainForm& form = ShowForm();
    EXPECT_FALSE(form.Link().IsOpen());
    // The open failed and the status says so, yet a new document can still be made.
    EXPECT_EQ(form.Link().Status(), TRsdHan::kOpenFailed);
    form.MF_NewClick();
    EXPECT_EQ(form.Children().size(), 1u);
}

}  // namespace
}  // namespace app::test
