/*
 * A document window over one device image: it lays out three tab pages (events buffer, settings
 * grid, write/read commands), a side panel of three buttons whose captions and actions change with
 * the page, and the File and Graph menus. It owns a THalvo image whose callbacks refill the
 * settings grid and decode events as a read completes, and a TEvLister that turns the events into
 * the sequence list, the listing and the chart. Read options travel between the image and the
 * check boxes through OptionsToControls and ControlsToOptions. Reads, parameter-set writes and
 * prints are held to one at a time through Busy(), FWriting and TTransferGuard, and closing the
 * window waits for them.
 */
#include "app/forms/Child.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/device/HalvoFiles.h"
#include "app/device/TransferGuard.h"
#include "app/forms/ChildViews.h"
#include "app/forms/Fileprop.h"
#include "app/forms/FormParts.h"
#include "app/forms/GridPrn.h"
#include "app/forms/MainFrame.h"
#include "app/forms/Pagedlg.h"
#include "app/forms/PrintCommand.h"
#include "chart/qt/GraphWidget.h"
#include "chart/qt/Graphdlg.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/PrintTarget.h"
#include "platform/Prompts.h"
#include "platform/UpdateScope.h"

namespace app {

using forms::Caption;
using forms::Guarded;
using forms::Named;
using forms::Q;
using forms::S;

namespace {

// Width of the button panel; each button is placed 8 px in from both sides, so 96 - 16 = 80 px
// wide.
constexpr int kPanel2Width = 96;
// Help contexts that SetPageButtons stores on the notebook's "HelpContext" property, one per page.
constexpr int kHelpEvents = 10;
constexpr int kHelpSettings = 134;
constexpr int kHelpWriteRead = 6;
// Item data role holding a leaf's index into FCommands; the group item carries none.
constexpr int kRoleCommand = Qt::UserRole;

// The options panel has no layout, so every box gets a fixed 260 x 20 geometry at x, y.
QCheckBox* CheckBox(QWidget* parent, const char* text, const char* name, int x, int y) {
    auto* box = Named(new QCheckBox(text, parent), name);
    box->setGeometry(x, y, 260, 20);
    return box;
}

// Formats a read date with the application's format settings, for the read-date labels.
std::string ShortDate(platform::TDateTime date) {
    return platform::DateToStr(date, platform::AppFormatSettings());
}

// Looks for a dot only in the name part, so a dot in a directory ("C:/a.b/doc") does not count as
// an extension and SaveDocument still appends one.
bool HasExtension(const std::string& name) {
    return platform::ExtractFileName(name).find('.') != std::string::npos;
}

}  // namespace

TChildForm::TChildForm(IMainFrame& frame, QWidget* parent)
    : QWidget(parent), FFrame(frame), FServiceMode(frame.ServiceMode()) {
    setObjectName("ChildForm");
    // Closing does not delete the widget; its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildLayout();
    BuildMenus();

    // The wrappers bind to controls made in BuildLayout, so they must come after it.
    FMessageLog = std::make_unique<forms::TMemoLog>(*FMemoMessage);
    FListingView = std::make_unique<forms::TListingEdit>(*FMemo);
    FSequenceList = std::make_unique<forms::TSequenceList>(*FEventsListBox);
    // The sender is passed on: EventsListBoxClick changes the view mode only when it is the
    // sequence list.
    FSequenceList->OnClick = [this](const void* sender) { EventsListBoxClick(sender); };

    FDeviceImage = std::make_unique<THalvo>();
    FDeviceImage->SetMessageMemo(FMessageLog.get());
    // Starting a read and finishing it both refresh the buttons and the notebook's enabled state;
    // finishing either parameter set refills the grid; finishing the event register decodes the
    // events.
    FDeviceImage->OnBeginRead = [this] { UpdateReadingState(); };
    FDeviceImage->OnCompleteZestawNastaw1 = [this] { FillSettingsGrid(); };
    FDeviceImage->OnCompleteZestawNastaw2 = [this] { FillSettingsGrid(); };
    FDeviceImage->OnEvRegCompleted = [this] { EventsCompleted(); };
    FDeviceImage->OnCompleteAll = [this] { UpdateReadingState(); };
    FDeviceImage->SetDataDirectory(FFrame.DataDirectory());

    // The first call shows the image's options (forced outside service mode); the second writes
    // the controls back, so the image holds exactly what is shown, such as a device number clamped
    // to the spin box range.
    OptionsToControls();
    ControlsToOptions();
    // The trace box is shown only in service mode, and there tracing starts on.
    const bool service = FServiceMode;
    FChbTraceMessages->setVisible(service);
    FChbTraceMessages->setChecked(service);
    FDeviceImage->TraceMessages = service;

    Chart().SetDataTimeType(chart::TIntervalTimeType::Seconds);
    // The lister needs the listing, chart, sequence list and image before EventsCompleted or
    // EventsListBoxClick can use it.
    FEventLister = std::make_unique<TEvLister>();
    FEventLister->SetRichEdit(FListingView.get());
    FEventLister->SetGraph(&Chart());
    FEventLister->SetListBox(FSequenceList.get());
    FEventLister->SetHalvo(FDeviceImage.get());

    // Resizes of the events panel reach eventFilter, which re-splits its height in FormResize.
    FPanel3->installEventFilter(this);
    FormResize();
    SetPageButtons(FNotebook1->currentIndex());
    ShowGrid();
    FillSettingsGrid();
    BuildCommandOutline();

    // clicked fires only for the user, not for setChecked, so OptionsToControls does not loop back
    // here.
    for (QCheckBox* box :
         {FchbZestaw1, FchbZestaw2, FchbEventRegister, FchbcorrectIOtimes, FChBshowallEvents})
        connect(box, &QCheckBox::clicked, this, [this] { Guarded([this] { ControlsToOptions(); }); });
    connect(FSpinSlaveNo, &QSpinBox::editingFinished, this,
            [this] { Guarded([this] { ControlsToOptions(); }); });
    // While the spin box text is being cleared for retyping, its value is not taken as an option.
    connect(FSpinSlaveNo, &QSpinBox::valueChanged, this, [this] {
        if (!FSpinSlaveNo->text().isEmpty()) Guarded([this] { ControlsToOptions(); });
    });
    connect(FChbTraceMessages, &QCheckBox::clicked, this,
            [this](bool on) { FDeviceImage->TraceMessages = on; });
    // Whatever the setup above did to the image, a new window starts unmodified.
    FDeviceImage->SetModified(false);
}

TChildForm::~TChildForm() {
    // The decoder and the image point into the window's controls: they go first.
    FEventLister.reset();
    // The image stops holding the log wrapper before it is destroyed.
    if (FDeviceImage) FDeviceImage->SetMessageMemo(nullptr);
    FDeviceImage.reset();
}

// The graph belongs to the chart widget and lives as long as the window.
chart::TGraph& TChildForm::Chart() {
    return FChart->Graph();
}

void TChildForm::BuildLayout() {
    // The frame may give the window less room than its controls need (a tile, a small
    // frame): they scroll inside it, so the window never grows out of the frame.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The notebook takes all spare width; the button panel keeps its fixed width on the right.
    FNotebook1 = Named(new QTabWidget(content), "Notebook1");
    layout->addWidget(FNotebook1, 1);
    FPanel2 = Named(new QFrame(content), "Panel2");
    FPanel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FPanel2->setFixedWidth(kPanel2Width);
    layout->addWidget(FPanel2);
    const char* buttonNames[] = {"Btn1", "Btn2", "Btn3"};
    // The buttons stack 32 px apart (y = 8, 40, 72); a click runs whatever SetButton last set, and
    // an empty action does nothing.
    for (int i = 0; i < 3; ++i) {
        FButtons[i] = Named(new QPushButton(FPanel2), buttonNames[i]);
        FButtons[i]->setGeometry(8, 8 + 32 * i, kPanel2Width - 16, 25);
        connect(FButtons[i], &QPushButton::clicked, this, [this, i] {
            if (FButtonActions[i]) Guarded(FButtonActions[i]);
        });
    }

    // Events buffer: the sequence list, the listing and the chart.
    auto* eventsPage = new QWidget;
    auto* eventsLayout = new QVBoxLayout(eventsPage);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    FPanel3 = Named(new QFrame(eventsPage), "Panel3");
    eventsLayout->addWidget(FPanel3);
    auto* panel3Layout = new QVBoxLayout(FPanel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->setSpacing(2);
    FEventsListBox = Named(new QListWidget(FPanel3), "EventsListBox");
    FEventsListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A placeholder row until the lister fills the list.
    FEventsListBox->addItem("Not read");
    FMemo = Named(new QTextEdit(FPanel3), "FMemo");
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QTextEdit::NoWrap);
    FChart = Named(new chart::TGraphWidget(FPanel3), "Chart");
    panel3Layout->addWidget(FEventsListBox);
    panel3Layout->addWidget(FMemo);
    // The chart takes the height left over; in view mode 0, FormResize gives the list and the
    // listing a quarter of the panel each.
    panel3Layout->addWidget(FChart, 1);
    // itemClicked also catches a click on the row that is already current, which currentRowChanged
    // does not report; currentRowChanged covers keyboard moves.
    connect(FEventsListBox, &QListWidget::itemClicked, this,
            [this] { Guarded([this] { EventsListBoxClick(FSequenceList.get()); }); });
    connect(FEventsListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FEventsListBox->signalsBlocked()) Guarded([this] { EventsListBoxClick(FSequenceList.get()); });
    });
    FNotebook1->addTab(eventsPage, "Events buffer");

    // Settings: the grid and the tab set of the two parameter sets.
    auto* settingsPage = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settingsPage);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(0);
    // The table starts with the grid's own row and column counts; ShowGrid sets them again on each
    // fill.
    FZnsGrid = Named(new QTableWidget(FGrid.RowCount(), FGrid.ColCount(), settingsPage), "ZnsGrid");
    // The fixed top row is shown as the header: dragging a border there sizes the column,
    // a double-click on it fits the column to its longest text (the table's own), and the
    // print follows the widths.
    QHeaderView* header = FZnsGrid->horizontalHeader();
    // Lets a column be dragged down to 1 px.
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setDefaultSectionSize(FGrid.DefaultColWidth());
    // Only the user's drags are stored in the grid: ShowGrid's own setColumnWidth calls run with
    // FShowingGrid set.
    connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (!FShowingGrid) FGrid.SizeColumn(col, width);
    });
    // Row numbers are not shown; the grid's fixed rows are hidden in ShowGrid because the header
    // shows row 0.
    FZnsGrid->verticalHeader()->hide();
    FZnsGrid->verticalHeader()->setDefaultSectionSize(FGrid.DefaultRowHeight());
    FZnsGrid->verticalHeader()->setMinimumSectionSize(1);
    FZnsGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FZnsGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    settingsLayout->addWidget(FZnsGrid, 1);
    // Tab 0 shows parameter set 1 and tab 1 set 2 (SelectedParset 0 and 1).
    FTabSet1 = Named(new QTabBar(settingsPage), "TabSet1");
    FTabSet1->setShape(QTabBar::RoundedSouth);
    FTabSet1->addTab("Settings - parset  1");
    FTabSet1->addTab("Settings - parset  2");
    settingsLayout->addWidget(FTabSet1);
    // Only a committed edit reaches here: the program's own fills are blocked.
    connect(FZnsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Column, row and text are read before the edit runs, since the edit rewrites the cell.
        const int col = item->column();
        const int row = item->row();
        const std::string text = S(item->text());
        Guarded([&] { ZnsGridSetEditText(col, row, text); });
    });
    connect(FTabSet1, &QTabBar::currentChanged, this,
            [this](int tab) { Guarded([&] { TabSet1Change(tab); }); });
    FNotebook1->addTab(settingsPage, "Settings");

    // Write/Read: the reading options, the commands and the message log.
    auto* readPage = new QWidget;
    auto* readLayout = new QVBoxLayout(readPage);
    auto* options = new QWidget(readPage);
    // The options area has a fixed height; its children are placed by geometry.
    options->setFixedHeight(150);
    Caption(options, "Device number", 8, 10);
    FSpinSlaveNo = Named(new QSpinBox(options), "SpinSlaveNo");
    // Device numbers 0..247; ControlsToOptions stores the value as one byte, which this range
    // fits.
    FSpinSlaveNo->setRange(0, 247);
    FSpinSlaveNo->setGeometry(110, 6, 70, 24);
    Caption(options, "Reading:", 8, 40);
    FchbZestaw1 = CheckBox(options, "Settings - parset 1", "chbZestaw1", 8, 58);
    FchbZestaw2 = CheckBox(options, "Settings - parset 2", "chbZestaw2", 8, 80);
    FchbEventRegister = CheckBox(options, "Events register", "chbEventRegister", 8, 102);
    FchbcorrectIOtimes = CheckBox(options, "Correct time of start device", "chbcorrectIOtimes", 8, 124);
    Caption(options, "Date of reading by PC", 280, 40);
    FlbZns1LoadTime = Named(new QLabel("???", options), "lbZns1LoadTime");
    FlbZns2LoadTime = Named(new QLabel("???", options), "lbZns2LoadTime");
    FlbBufLoadTime = Named(new QLabel("???", options), "lbBufLoadTime");
    FlbZns1LoadTime->setGeometry(280, 58, 120, 20);
    FlbZns2LoadTime->setGeometry(280, 80, 120, 20);
    FlbBufLoadTime->setGeometry(280, 102, 120, 20);
    FChBshowallEvents = CheckBox(options, "Show all events", "ChBshowallEvents", 280, 124);
    FChbTraceMessages = CheckBox(options, "Follow data from RS", "ChbTraceMessages", 280, 6);
    // Hidden here; the constructor shows it in service mode only.
    FChbTraceMessages->hide();
    readLayout->addWidget(options);
    FcmdOutline = Named(new QTreeWidget(readPage), "cmdOutline");
    FcmdOutline->setHeaderHidden(true);
    readLayout->addWidget(FcmdOutline, 1);
    connect(FcmdOutline, &QTreeWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { cmdOutlineDblClick(); }); });
    FMemoMessage = Named(new QPlainTextEdit(readPage), "MemoMessage");
    FMemoMessage->setReadOnly(true);
    readLayout->addWidget(FMemoMessage, 1);
    FNotebook1->addTab(readPage, "Write/Read");

    // Each page change sets the side panel's buttons and help context for that page.
    connect(FNotebook1, &QTabWidget::currentChanged, this, [this](int page) { SetPageButtons(page); });
    scroll->setWidget(content);
    resize(760, 520);
}

// Each item runs through Guarded, so an exception from a menu action is handled there and does not
// leave the slot.
void TChildForm::BuildMenus() {
    FFileMenu = new QMenu("&File", this);
    struct TItem {
        const char* Text;
        const char* Hint;
        QKeySequence Keys;
        std::function<void()> Action;
    };
    const TItem items[] = {
        {"&New", "New registration", QKeySequence("Ctrl+N"), [this] { FFrame.FileNew(); }},
        {"&Open", "Open file", QKeySequence("Ctrl+O"), [this] { FFrame.FileOpen(); }},
        {"Close", "Close active window", {}, [this] { FileCloseClick(); }},
        {"&Save", "Save file", QKeySequence("Ctrl+S"), [this] { FileSaveClick(); }},
        {"Save As...", "Save file ass other name", {}, [this] { SaveAsClick(); }},
        {"Properties", "Information about automation", {}, [this] { Waciwoci1Click(); }},
        {"Print", "Print registered courses", QKeySequence("Ctrl+P"), [this] { FilePrintClick(); }},
        {"Print preview", "Change the printer options", {}, [this] { PrintSetupClick(); }},
        {"Close", "Close programme", {}, [this] { FFrame.Exit(); }},
    };
    for (const TItem& item : items) {
        QAction* action = FFileMenu->addAction(item.Text);
        action->setShortcut(item.Keys);
        action->setStatusTip(item.Hint);
        connect(action, &QAction::triggered, this, [action = item.Action] { Guarded(action); });
    }
    // The last item, which would close the program, stays disabled.
    FFileMenu->actions().back()->setEnabled(false);

    FGraphMenu = new QMenu("&Graph", this);
    const std::pair<const char*, std::function<void()>> graphItems[] = {
        {"Select All", [this] { Chart().SelectAll(); }},
        {"Copy", [this] { Chart().CopyToClipboard(); }},
        {"Deselect All", [this] { Chart().UnselectAll(); }},
        {"Options", [this] { chart::SetupGraph(Chart(), this); }},
    };
    // Copy, selection and chart setup all act on this window's graph.
    for (const auto& [text, action] : graphItems)
        connect(FGraphMenu->addAction(text), &QAction::triggered, this, [action] { Guarded(action); });
}

// Clears both the tree and FCommands so every leaf's stored index points into the new list.
void TChildForm::BuildCommandOutline() {
    FcmdOutline->clear();
    FCommands.clear();
    auto* top = new QTreeWidgetItem(FcmdOutline, QStringList("Save parset"));
    const std::pair<const char*, const char*> commands[] = {{"Save settings - parset 1", "ZNS1_1"},
                                                            {"Save settings - parset 2", "ZNS2_2"},
                                                            {"Save settings - parset 1 to 2", "ZNS1_2"},
                                                            {"Save settings - parset 2 to 1", "ZNS2_1"}};
    // Each leaf's handler is RunWriteCommand with its word, such as "ZNS1_2" to copy set 1 into
    // set 2.
    for (const auto& [text, word] : commands) {
        FCommands.push_back({[this](const std::string& w) { RunWriteCommand(w); }, word});
        auto* item = new QTreeWidgetItem(top, QStringList(text));
        item->setData(0, kRoleCommand, static_cast<int>(FCommands.size() - 1));
    }
    top->setExpanded(true);
}

// This window is busy while its image reads, while it writes a parameter set, or while its image
// holds the transfer guard (as during a print).
bool TChildForm::Busy() const {
    return FDeviceImage->IsReading() || FWriting || TTransferGuard::Holder() == FDeviceImage.get();
}

// True only for a print that this window's image holds, not one run by another window.
bool TChildForm::Printing() const {
    return TTransferGuard::Printing() && TTransferGuard::Holder() == FDeviceImage.get();
}

// Each setChecked and setValue runs under a QSignalBlocker, so showing the options does not write
// them back.
void TChildForm::OptionsToControls() {
    TReadOptions options = FDeviceImage->GetReadOptions();
    if (!FServiceMode) {
        // A document saved with the corrections off was decoded without them.
        const bool decodeAgain = options.CorrectStartTimes != 1 && FDeviceImage->GetEventsLength() > 0;
        // Outside service mode the start-time correction is always on and all-events display
        // always off, and their boxes are hidden.
        options.CorrectStartTimes = 1;
        options.ShowAllEvents = 0;
        FDeviceImage->SetReadOptions(options);
        FchbcorrectIOtimes->hide();
        FChBshowallEvents->hide();
        if (decodeAgain) EventsCompleted();
    }
    const QSignalBlocker blockSpin(FSpinSlaveNo);
    FSpinSlaveNo->setValue(options.DeviceNumber);
    const std::pair<QCheckBox*, uint8_t> boxes[] = {{FchbZestaw1, options.ReadParset1},
                                                    {FchbZestaw2, options.ReadParset2},
                                                    {FchbEventRegister, options.ReadEvents},
                                                    {FchbcorrectIOtimes, options.CorrectStartTimes},
                                                    {FChBshowallEvents, options.ShowAllEvents}};
    for (const auto& [box, flag] : boxes) {
        const QSignalBlocker block(box);
        box->setChecked(flag != 0);
    }
}

// Every field is rebuilt from the controls, hidden boxes included, which OptionsToControls has
// already set.
void TChildForm::ControlsToOptions() {
    const TReadOptions before = FDeviceImage->GetReadOptions();
    TReadOptions options;
    options.DeviceNumber = static_cast<uint8_t>(FSpinSlaveNo->value());
    options.ReadParset1 = FchbZestaw1->isChecked();
    options.ReadParset2 = FchbZestaw2->isChecked();
    options.ReadEvents = FchbEventRegister->isChecked();
    options.CorrectStartTimes = FchbcorrectIOtimes->isChecked();
    options.ShowAllEvents = FChBshowallEvents->isChecked();
    FDeviceImage->SetReadOptions(options);
    // A change of the start-time correction re-decodes the events; the lister check matters
    // because the constructor calls this before the lister exists.
    if (options.CorrectStartTimes != before.CorrectStartTimes && FEventLister) FEventLister->Refresh(nullptr);
}

// Sets caption, hint, action and enabled state of one side button and makes it visible again after
// a page hid it.
void TChildForm::SetButton(int index, const char* caption, const std::string& hint,
                           std::function<void()> action, bool enabled) {
    FButtons[index]->setText(caption);
    forms::SetHint(*FButtons[index], hint);
    FButtonActions[index] = std::move(action);
    FButtons[index]->setEnabled(enabled);
    FButtons[index]->setVisible(true);
}

// anyTransfer covers every window's transfer and this window's own, so Reading and Execute stay
// disabled while anything runs.
void TChildForm::SetPageButtons(int page) {
    const bool service = FServiceMode;
    const bool anyTransfer = TTransferGuard::Busy() || Busy();
    switch (page) {
        // Events page: the panel shows only in service mode, with HexList and Save Buf; the third
        // button is hidden.
        case 0:
            FPanel2->setVisible(service);
            FNotebook1->setProperty("HelpContext", kHelpEvents);
            if (service) {
                SetButton(
                    0, "HexList", "Display buffer of events (sort ascendingly)", [this] { ShowHexList(); },
                    true);
                SetButton(
                    1, "Save Buf", "Save events buffer to file", [this] { SaveEventsBuffer(); }, true);
            }
            FButtons[2]->setVisible(false);
            break;
        case 1:
            // The settings page has no side buttons.
            FPanel2->setVisible(false);
            FNotebook1->setProperty("HelpContext", kHelpSettings);
            break;
        case 2:
            FNotebook1->setProperty("HelpContext", kHelpWriteRead);
            FPanel2->setVisible(true);
            SetButton(
                0, "Reading", "Read data from automation|Read selected position from automation",
                [this] { ReadDevice(); }, !anyTransfer);
            SetButton(
                1, "Execute", "Execute recommendation", [this] { cmdOutlineDblClick(); }, !anyTransfer);
            // Cancel is enabled only while this window is busy and not printing, since a print
            // holds the window to its end.
            SetButton(
                2, "Cancel", "Break reading", [this] { CancelReadClick(); }, Busy() && !Printing());
            break;
        default:
            break;
    }
}

void TChildForm::UpdatePageButtons() {
    SetPageButtons(FNotebook1->currentIndex());
}

// The notebook is disabled while this window reads, writes or holds the guard, so no page can be
// changed under the transfer.
void TChildForm::UpdateReadingState() {
    FFrame.UpdateControls();
    FNotebook1->setEnabled(!Busy());
    // The chart's setup would change the pages still to print.
    FGraphMenu->setEnabled(!Printing());
    SetPageButtons(FNotebook1->currentIndex());
}

void TChildForm::AddLogLine(const std::string& line) {
    app::AddLogLine(*FMessageLog, line);
}

// A read starts only when no transfer runs anywhere; a failure to start is logged rather than
// raised, and the buttons are refreshed either way.
void TChildForm::ReadDevice() {
    if (Busy() || TTransferGuard::Busy()) return;
    try {
        FDeviceImage->ReadFromHALVO();
    } catch (const platform::Exception& e) {
        AddLogLine("Exception in ReadFromHALVO: " + e.Message());
    }
    UpdateReadingState();
}

void TChildForm::CancelReadClick() {
    // Stopped between frames, a write would leave the device's set half new, half old.
    if (FWriting) {
        // Through the image, which keeps count of the lines added during its transfer.
        FDeviceImage->AddMessage("Writing to device runs to its end - Cancel refused");
        return;
    }
    FDeviceImage->CancelReading();
    UpdateReadingState();
}

// Nothing happens with no current item or on the group item, which has no command index.
void TChildForm::cmdOutlineDblClick() {
    const QTreeWidgetItem* item = FcmdOutline->currentItem();
    if (!item) return;
    const QVariant index = item->data(0, kRoleCommand);
    if (!index.isValid()) return;
    const TOutlineCommand& command = FCommands.at(static_cast<std::size_t>(index.toInt()));
    if (command.Handler) command.Handler(command.Word);
}

// The confirmation shows the chosen item's text, or the command word when no item is current.
void TChildForm::RunWriteCommand(const std::string& word) {
    if (Busy() || TTransferGuard::Busy()) return;
    const QTreeWidgetItem* item = FcmdOutline->currentItem();
    const std::string text = item ? S(item->text(0)) : word;
    if (platform::Prompts().MessageBox(text, "Confirm realization of recommendation",
                                       platform::mbYes | platform::mbNo) != platform::mrYes)
        return;
    // The word names source then target: "ZNS2_1" gives source 2, target 1; "ZNS1_1" gives 1, 1.
    const int source = word == "ZNS2_1" || word == "ZNS2_2" ? 2 : 1;
    const int target = word == "ZNS1_2" || word == "ZNS2_2" ? 2 : 1;
    // Set before the write so Cancel and closing refuse; the scope exit clears it and refreshes
    // the buttons even if WriteParset throws.
    FWriting = true;
    UpdateReadingState();
    const platform::TScopeExit end([this] {
        FWriting = false;
        UpdateReadingState();
    });
    FDeviceImage->WriteParset(source, target);
}

void TChildForm::EventsCompleted() {
    // A zero date means the buffer was never read, so the label keeps its old text.
    if (FDeviceImage->GetEventsReadDate() != 0)
        FlbBufLoadTime->setText(Q(ShortDate(FDeviceImage->GetEventsReadDate())));
    try {
        FEventLister->Refresh(nullptr);
    } catch (const platform::Exception& e) {
        // While a file opens, decoder errors are collected and shown once at the end of OpenFile;
        // otherwise they propagate to the caller.
        if (!FOpening) throw;
        DecoderError(e.Message());
    }
    // With sequences decoded but none selected, the first is selected and shown.
    if (FSequenceList->LineCount() > 0 && FSequenceList->ItemIndex() < 0) {
        FSequenceList->SetSelected(0, true);
        EventsListBoxClick(this);
    }
}

// Only the first error of an open is kept.
void TChildForm::DecoderError(const std::string& message) {
    if (FOpenError.empty()) FOpenError = message;
}

void TChildForm::EventsListBoxClick(const void* sender) {
    // Callbacks fired while the image loads a file do not select sequences on a half-loaded
    // document.
    if (FLoadingFile) return;
    Chart().UnselectAll();
    try {
        // The lister numbers sequences from 1; with no selection ItemIndex is -1, which passes 0.
        FEventLister->SelectSequence(FSequenceList->ItemIndex() + 1);
    } catch (const platform::Exception& e) {
        if (!FOpening) throw;
        DecoderError(e.Message());
    }
    // Only a click in the list itself, when the list is shown alone (mode 1), switches to the
    // listing alone (mode 3) and keeps focus on the list if it is visible.
    if (sender == FSequenceList.get()) {
        if (ViewMode == 1) SetViewMode(3);
        if (FEventsListBox->isVisible()) FEventsListBox->setFocus();
    }
}

// Mode 0 shows list, listing and chart; 1 the list alone; 2 the chart alone; 3 the listing alone.
void TChildForm::SetViewMode(uint8_t mode) {
    ViewMode = mode;
    switch (mode) {
        case 0:
            FEventsListBox->show();
            FMemo->show();
            FChart->show();
            FormResize();
            break;
        case 1:
            FMemo->hide();
            FChart->hide();
            FEventsListBox->show();
            // The fixed quarter height from FormResize is lifted so the one shown part fills the
            // panel.
            FEventsListBox->setMaximumHeight(QWIDGETSIZE_MAX);
            FEventsListBox->setMinimumHeight(0);
            break;
        case 2:
            FChart->show();
            FMemo->hide();
            FEventsListBox->hide();
            break;
        case 3:
            FChart->hide();
            FEventsListBox->hide();
            FMemo->show();
            FMemo->setMaximumHeight(QWIDGETSIZE_MAX);
            FMemo->setMinimumHeight(0);
            break;
        default:
            break;
    }
    // Reselects the current sequence with the window as sender, so the mode is not switched again.
    EventsListBoxClick(this);
}

// Only in mode 0: a 400 px panel gives the list and the listing 100 px each and the chart the
// rest; the floor of 1 covers a panel under 4 px.
void TChildForm::FormResize() {
    if (ViewMode != 0) return;
    // The floor of 1 px covers a panel under 4 px tall.
    const int quarter = std::max(FPanel3->height() / 4, 1);
    FEventsListBox->setFixedHeight(quarter);
    FMemo->setFixedHeight(quarter);
}

bool TChildForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPanel3 && event->type() == QEvent::Resize) FormResize();
    return QWidget::eventFilter(watched, event);
}

void TChildForm::FillSettingsGrid() {
    // Device type 0 means no image content yet, so the grid is left as it is.
    if (FDeviceImage->DeviceType() == 0) return;
    if (FDeviceImage->GetParset1ReadDate() != 0)
        FlbZns1LoadTime->setText(Q(ShortDate(FDeviceImage->GetParset1ReadDate())));
    if (FDeviceImage->GetParset2ReadDate() != 0)
        FlbZns2LoadTime->setText(Q(ShortDate(FDeviceImage->GetParset2ReadDate())));
    // Fills the grid model for the selected set from the image, then copies it to the table.
    app::FillSettingsGrid(FGrid, *FDeviceImage, SelectedParset);
    ShowGrid();
}

void TChildForm::ShowGrid() {
    // Signals are blocked and FShowingGrid set, so neither the cell texts nor the widths set here
    // reach ZnsGridSetEditText or SizeColumn.
    const QSignalBlocker block(FZnsGrid);
    FShowingGrid = true;
    const platform::TScopeExit shown([this] { FShowingGrid = false; });
    // The grid gets the screen's DPI before its widths and heights are read.
    FGrid.ScreenDpiX = FZnsGrid->logicalDpiX();
    FGrid.ScreenDpiY = FZnsGrid->logicalDpiY();
    FZnsGrid->setRowCount(FGrid.RowCount());
    FZnsGrid->setColumnCount(FGrid.ColCount());
    QStringList header;
    for (int c = 0; c < FGrid.ColCount(); ++c) header.push_back(Q(FGrid.Cell(c, 0)));
    FZnsGrid->setHorizontalHeaderLabels(header);
    for (int c = 0; c < FGrid.ColCount(); ++c) FZnsGrid->setColumnWidth(c, FGrid.ColWidth(c));
    for (int r = 0; r < FGrid.RowCount(); ++r) FZnsGrid->setRowHeight(r, FGrid.RowHeight(r));
    // The fixed rows are hidden since the header already shows row 0.
    for (int r = 0; r < FGrid.FixedRows; ++r) FZnsGrid->setRowHidden(r, true);
    for (int r = 0; r < FGrid.RowCount(); ++r)
        for (int c = 0; c < FGrid.ColCount(); ++c) ShowGridCell(c, r);
    // The names are read whole from the first look, on the screen and on paper.
    FitNameColumns(FGrid, [this](int col) {
        FZnsGrid->resizeColumnToContents(col);
        return FZnsGrid->columnWidth(col);
    });
}

// Creates the item on first use; blocked signals keep setText from looking like an edit.
void TChildForm::ShowGridCell(int col, int row) {
    const QSignalBlocker block(FZnsGrid);
    QTableWidgetItem* item = FZnsGrid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        FZnsGrid->setItem(row, col, item);
    }
    item->setText(Q(FGrid.Cell(col, row)));
    const bool fixed = col < FGrid.FixedCols || row < FGrid.FixedRows;
    // Fixed cells are not selectable; editability comes only from IsValueCell, and fixed cells get
    // the button background.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!fixed) flags |= Qt::ItemIsSelectable;
    if (IsValueCell(FDeviceImage->Defs(), FGrid, col, row)) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (fixed) item->setBackground(palette().button());
}

void TChildForm::ZnsGridSetEditText(int col, int row, const std::string& text) {
    // The typed text goes to the image's selected set; the cell is then redrawn from the grid's
    // text for it.
    ApplyCellEdit(FGrid, *FDeviceImage, SelectedParset, col, row, text);
    ShowGridCell(col, row);
}

void TChildForm::TabSet1Change(int tab) {
    // Tab 1 selects set index 1; any other tab index selects 0.
    SelectedParset = static_cast<uint8_t>(tab == 1 ? 1 : 0);
    FillSettingsGrid();
}

bool TChildForm::OpenFile(const std::string& name, bool create) {
    // The name is set before loading so the image and its messages work under it.
    FileName = name;
    // The ".set" files lie in the frame's data directory, as for a new window.
    FDeviceImage->SetDataDirectory(FFrame.DataDirectory());
    // FOpening collects decoder errors; the scope exit clears it on the early return too.
    FOpening = true;
    FOpenError.clear();
    const platform::TScopeExit end([this] { FOpening = false; });
    // With create set and no such file, the window opens empty under that name and Save writes
    // there.
    const bool missing = create && !platform::FileExists(name);
    bool loaded = false;
    if (!missing) {
        bool readFailed = false;
        FLoadingFile = true;
        const platform::TScopeExit loadEnd([this] { FLoadingFile = false; });
        loaded = FDeviceImage->LoadFromFile(name, &readFailed);
        // The image said why; a window of no content must not pass for the document.
        if (readFailed) return false;
    }
    setWindowTitle(Q(name));
    OptionsToControls();
    ControlsToOptions();
    // The first sequence is selected with list signals blocked, then shown once by the click
    // below.
    if (FSequenceList->LineCount() > 0) {
        const QSignalBlocker block(FEventsListBox);
        FEventsListBox->clearSelection();
        FEventsListBox->setCurrentRow(0);
        FSequenceList->SetSelected(0, true);
    }
    EventsListBoxClick(nullptr);
    FillSettingsGrid();
    // A file of another format is not this document: saving must not overwrite it.
    HasFileName = loaded || missing;
    FDeviceImage->SetModified(false);
    // Cleared already before the error box, which runs its own event loop.
    FOpening = false;
    if (!FOpenError.empty()) platform::Prompts().MessageBox(FOpenError, "Error", platform::mbOK);
    return true;
}

bool TChildForm::SaveDocument(std::string name) {
    // "report" becomes "report.halvo"; a name with a dot in its file part is kept as given.
    if (!HasExtension(name)) name += ".halvo";
    // The window takes the name only once the file holds the document: after a failed
    // save its caption and its next Save still name what is really on disk.
    if (!FDeviceImage->SaveToFile(name)) return false;
    FileName = name;
    HasFileName = true;
    setWindowTitle(Q(FileName));
    return true;
}

void TChildForm::FileSaveClick() {
    // Without a confirmed file name, Save asks for one.
    if (!HasFileName) {
        SaveAsClick();
        return;
    }
    SaveDocument(FileName);
}

void TChildForm::SaveAsClick() {
    // No chooses another name, Yes replaces the file, and Cancel or closing the box ends without
    // saving.
    for (;;) {
        const std::optional<std::string> chosen = FFrame.ExecuteSaveDialog(FileName, 1);
        if (!chosen) return;
        if (platform::FileExists(*chosen)) {
            const int answer = platform::Prompts().MessageDlg(
                "File :" + *chosen + " file already exists\nReplace existing file?",
                platform::TMsgDlgType::Warning, platform::mbYes | platform::mbNo | platform::mbCancel);
            if (answer == platform::mrNo) continue;
            if (answer != platform::mrYes) return;
        }
        SaveDocument(*chosen);
        return;
    }
}

void TChildForm::SaveEventsBuffer() {
    const std::optional<std::string> chosen = FFrame.ExecuteSaveDialog(FileName, 2);
    if (!chosen) return;
    // Saves the raw events buffer with the image's current events length.
    SaveBufferToFile(*chosen, FDeviceImage->EventsBuffer(), FDeviceImage->GetEventsLength());
}

void TChildForm::ShowHexList() {
    FEventLister->HexList();
}

void TChildForm::Waciwoci1Click() {
    TFileInfoDlg dialog(this);
    dialog.Execute(*FDeviceImage);
}

void TChildForm::PrintSetupClick() {
    // The printer is not set up again under a running print.
    if (TTransferGuard::Printing()) return;
    FFrame.PrinterSetup();
    // The chart's page size follows the printer just set up.
    Chart().UpdatePageSize(FFrame.PrintTarget());
}

void TChildForm::FilePrintClick(bool fromToolBar) {
    // One print or transfer at a time: each pumps the event loop, and a second print
    // would add its pages to the running job.
    if (TTransferGuard::Busy()) return;
    // From the tool bar the page dialog is skipped and the last print flags are reused.
    if (!fromToolBar) {
        TPageDlgFrm& dialog = FFrame.PageDialog();
        dialog.SetPrintFlags(PrintFlags);
        if (!dialog.Execute()) return;
        PrintFlags = dialog.PrintFlags();
    }
    platform::IPrintTarget& printer = FFrame.PrintTarget();
    // After the guard is released, so that the commands come back.
    const platform::TScopeExit refresh([this] { UpdateReadingState(); });
    TTransferGuard guard(*FDeviceImage, TBusyKind::Print);
    // Another holder has the guard, so nothing prints.
    if (!guard.Held()) return;
    UpdateReadingState();
    TPrintCommand command;
    AddPrintParts(command, printer);
    // Runs every part added below while the guard and the printer reference are alive.
    command.Run();
}

void TChildForm::AddPrintParts(TPrintCommand& command, platform::IPrintTarget& printer) {
    // Titles look like "doc.halvo-Sequence 2-Listing" for the second row of a window whose file is
    // doc.halvo.
    const std::string name = platform::ExtractFileName(FileName);
    // Each selected row i prints as sequence i + 1, listing first, then chart.
    for (int i = 0; i < FEventsListBox->count(); ++i) {
        if (!FEventsListBox->item(i)->isSelected()) continue;
        const int n = i + 1;
        const std::string sequence = name + "-" + "Sequence " + platform::IntToStr(n);
        const std::string of = " of sequence " + platform::IntToStr(n);
        if (PrintFlags & kPrintListing)
            command.Add("the listing" + of, [this, &printer, n, sequence] {
                FEventLister->SelectSequence(n);
                FEventLister->PrintTitle = sequence + "-Listing";
                FEventLister->PrintListing(n, printer);
                QApplication::processEvents();
                return true;
            });
        if (PrintFlags & kPrintGraph)
            command.Add("the chart" + of,
                        [this, &printer, n, sequence, listed = (PrintFlags & kPrintListing) != 0] {
                            // The listing's print has shown the sequence.
                            if (!listed) FEventLister->SelectSequence(n);
                            Chart().PrintTitle = sequence + "-Route";
                            // The chart's own box, which also names what was therefore not printed.
                            if (!printer.HasPrinter())
                                throw EPrintStopped(chart::kNoPrinterText, chart::kNoPrinterCaption);
                            // A chart too long for paper is told on its own, and the rest still prints.
                            if (!Chart().Print(1, Chart().GetPages(printer), printer)) return false;
                            QApplication::processEvents();
                            return true;
                        });
    }
    // Each settings part switches the tab (whose change refills the grid), lets the grid redraw,
    // prints it, and restores the tab.
    const auto addParset = [&](int tab, const std::string& title) {
        command.Add("the settings grid \"" + title + "\"", [this, &printer, tab, title] {
            const int previous = FTabSet1->currentIndex();
            if (previous != tab) FTabSet1->setCurrentIndex(tab);
            QApplication::processEvents();
            PrintGrid(FGrid, printer, title);
            if (FTabSet1->currentIndex() != previous) FTabSet1->setCurrentIndex(previous);
            return true;
        });
    };
    if (PrintFlags & kPrintParset1) addParset(0, "Settings - parset 1");
    if (PrintFlags & kPrintParset2) addParset(1, "Settings - parset 2");
}

void TChildForm::FormActivate() {
    FFrame.UpdateControls();
    // The scale box shows "Fit" under autoscale, else the chart's X scale as a number.
    FFrame.SetScaleBoxText(Chart().Autoscale() ? "Fit" : platform::IntToStr(Chart().ScaleX()));
}

void TChildForm::FileCloseClick() {
    // In the frame the window is the content of its sub-window, which closes with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Refuses while printing or writing; a running read is cancelled and the close refused, so the
// user closes again once it stops.
bool TChildForm::FormCloseQuery() {
    // The print uses the window to its end.
    if (Printing()) return false;
    if (FWriting) {
        FDeviceImage->AddMessage("Writing to device runs to its end - window not closed");
        return false;
    }
    if (Busy()) {
        FDeviceImage->CancelReading();
        return false;
    }
    if (!FDeviceImage->Modified()) return true;
    const int answer = platform::Prompts().MessageDlg("File " + FileName + " was modified\nSave changes?",
                                                      platform::TMsgDlgType::Warning,
                                                      platform::mbYes | platform::mbNo | platform::mbCancel);
    // No closes without saving; Cancel or closing the box keeps the window.
    if (answer == platform::mrNo) return true;
    if (answer != platform::mrYes) return false;
    FileSaveClick();
    // The window closes only if the image is no longer modified, so a cancelled Save As keeps it
    // open.
    return !FDeviceImage->Modified();
}

void TChildForm::closeEvent(QCloseEvent* event) {
    bool close = false;
    // An exception in the close query leaves close false, so the window stays open.
    Guarded([&] { close = FormCloseQuery(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

}  // namespace app
