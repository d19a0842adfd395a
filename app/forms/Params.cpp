/*
 * Builds and runs the communication options dialog over the main window's link and settings. The
 * constructor lays out two stacked pages, port setup and times, switched by a tab set. It wires
 * the controls so that a confirmed port or a chosen speed goes to the link at once through
 * ApplyPortSelection, while the TCP fields write into the settings as they are typed. FormShow
 * fills the controls from the link and the settings with their signals blocked, then opens the
 * port unless Modbus TCP is in use. CommSetup wraps the dialog: OK commits the times, and Cancel
 * puts back port, speed and the TCP settings.
 */
#include "app/forms/Params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <vector>

#include "app/device/TransferGuard.h"
#include "app/forms/FormParts.h"
#include "app/forms/MainFrame.h"
#include "app/link/RsdUnit.h"
#include "platform/FormatSettings.h"
#include "platform/Prompts.h"

namespace app {

using forms::Caption;
using forms::Named;
using forms::Q;
using forms::S;

namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 260;
constexpr int kPanelWidth = 96;
constexpr int kTabHeight = 26;
// Used whenever the port field does not hold a number in 0..65535.
constexpr uint16_t kDefaultTcpPort = 502;
constexpr int kAddressLength = 15;
// The speeds the list offers, in the order of the link's speed index.
const char* const kSpeeds[] = {"110",  "300",  "600",   "1200",  "2400",
                               "4800", "9600", "14400", "19200", "38400"};

// The link opened; an error of its configuration is shown, the link then stays closed.
bool OpenLink(TRsdHan& link) {
    // An Open that returns anything but kOpenOk just reads as not connected with no box; only an
    // EComState thrown by Open is shown.
    try {
        return link.Open() == TRsdHan::kOpenOk;
    } catch (const EComState& e) {
        platform::Prompts().MessageBox(e.what(), "Error", platform::mbOK);
        return false;
    }
}

}  // namespace

// The link's own close handler is saved before the constructor replaces it at its end; the
// destructor puts it back.
TCommDlg::TCommDlg(TRsdHan& link, TCommSettings& settings, QWidget* parent)
    : QDialog(parent), FLink(link), FSettings(settings), FLinkOnClose(link.OnClose) {
    setObjectName("CommDlg");
    setWindowTitle("Options");
    setFixedSize(kClientWidth, kClientHeight);

    const forms::TDialogButtons buttons =
        forms::MakeDialogButtons(this, kPanelWidth, forms::TButtonPanel::Bare);
    connect(buttons.Ok, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The page stack and the tab set share the width left of the button panel: 420 - 96 = 324
    // pixels.
    const int bookWidth = kClientWidth - kPanelWidth;
    auto* notebook = Named(new QStackedWidget(this), "Notebook");
    notebook->setGeometry(0, 0, bookWidth, kClientHeight - kTabHeight);

    auto* portPage = new QWidget;
    portPage->setWindowTitle("Port setup");
    auto* com = new QGroupBox("Port COM", portPage);
    com->setGeometry(8, 8, 300, 110);
    Caption(com, "Port", 12, 26);
    Caption(com, "Speed", 12, 56);
    FPortComboBox = Named(new QComboBox(com), "PortComboBox");
    FPortComboBox->setGeometry(70, 22, 200, 24);
    FPortComboBox->setEditable(true);
    // A typed port name is used as typed but is never added to the list.
    FPortComboBox->setInsertPolicy(QComboBox::NoInsert);
    FPortComboBox->setMaxVisibleItems(4);
    forms::SetHint(*FPortComboBox, "Comm port selection");
    FSpeedComboBox = Named(new QComboBox(com), "SpeedComboBox");
    FSpeedComboBox->setGeometry(70, 52, 100, 24);
    for (const char* speed : kSpeeds) FSpeedComboBox->addItem(speed);
    forms::SetHint(*FSpeedComboBox, "Speed");
    FlbStatus = Named(new QLabel(com), "lbStatus");
    FlbStatus->setGeometry(12, 84, 260, 18);
    auto* tcp = new QGroupBox("Port TCP", portPage);
    tcp->setGeometry(8, 124, 300, 56);
    Caption(tcp, "IP:", 12, 26);
    FedtTALVOIP = Named(new QLineEdit(tcp), "edtTALVOIP");
    FedtTALVOIP->setGeometry(40, 22, 130, 22);
    FedtTALVOIP->setMaxLength(kAddressLength);
    Caption(tcp, "Port:", 180, 26);
    FedtTALVOPort = Named(new QLineEdit(tcp), "edtTALVOPort");
    FedtTALVOPort->setGeometry(220, 22, 60, 22);
    FcbxTALVOComm = Named(new QCheckBox("Use modbus over TCP", portPage), "cbxTALVOComm");
    FcbxTALVOComm->setGeometry(8, 186, 250, 22);
    notebook->addWidget(portPage);

    auto* timesPage = new QWidget;
    timesPage->setWindowTitle("Times");
    Caption(timesPage, "Wait time [ms]", 16, 20);
    FtbTimeOut = Named(new QSpinBox(timesPage), "tbTimeOut");
    FtbTimeOut->setGeometry(160, 16, 90, 24);
    // Both spin box ranges fit the uint16_t that OKBtnClick casts their values to.
    FtbTimeOut->setRange(1, 3000);
    FtbTimeOut->setSingleStep(10);
    Caption(timesPage, "Silence time [ms]", 16, 56);
    FtbTimeSilence = Named(new QSpinBox(timesPage), "tbTimeSilence");
    FtbTimeSilence->setGeometry(160, 52, 90, 24);
    FtbTimeSilence->setRange(1, 1000);
    FtbTimeSilence->setSingleStep(5);
    notebook->addWidget(timesPage);

    auto* tabs = forms::MakeTabSet(this, *notebook, "TabSet");
    tabs->setGeometry(0, kClientHeight - kTabHeight, bookWidth, kTabHeight);

    // A port typed into the box applies when it is confirmed or left, not at every
    // keystroke: "/dev/tty" on the way to "/dev/ttyS1" would be opened and configured.
    connect(FPortComboBox, &QComboBox::activated, this, [this] { forms::Guarded([this] { PortChosen(); }); });
    connect(FPortComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { forms::Guarded([this] { PortChosen(); }); });
    connect(FSpeedComboBox, &QComboBox::activated, this, [this] {
        forms::Guarded([this] {
            ApplyPortSelection();
            ShowStatus();
        });
    });
    connect(FcbxTALVOComm, &QCheckBox::clicked, this, [this] { cbxTALVOCommClick(); });
    connect(FedtTALVOIP, &QLineEdit::textChanged, this,
            [this](const QString& text) { FSettings.TcpAddress = S(text); });
    connect(FedtTALVOPort, &QLineEdit::textChanged, this, [this](const QString& text) {
        // "abc" parses to the default and so gives 502; "70000" and "-1" parse but fall outside
        // 0..65535 and also give 502.
        const int64_t port = platform::StrToIntDef(S(text), kDefaultTcpPort);
        FSettings.TcpPort = port >= 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : kDefaultTcpPort;
    });
    // A port that hangs up while the dialog is shown is told at once.
    FLink.OnClose = [this] {
        if (FLinkOnClose) FLinkOnClose();
        Connected = false;
        ShowStatus();
    };
}

TCommDlg::~TCommDlg() {
    // Without this the link would keep a handler that captures the destroyed dialog.
    FLink.OnClose = FLinkOnClose;
}

void TCommDlg::SetTimeOut(uint16_t ms) {
    // On OK, OKBtnClick overwrites this field from the spin box, so the box's value is the one
    // CommSetup takes.
    TimeOutMs = ms;
    FtbTimeOut->setValue(ms);
}

void TCommDlg::SetTimeSilence(uint16_t ms) {
    TimeSilenceMs = ms;
    FtbTimeSilence->setValue(ms);
}

bool TCommDlg::Execute() {
    FormShow();
    // Accepted is reached only through OK, whose handler runs OKBtnClick before accept.
    return ExecModal(*this) == QDialog::Accepted;
}

void TCommDlg::FillPortList() {
    std::vector<std::string> names;
    GetSerialPortNames(names);
    // The box emits no signals while its list is cleared and refilled.
    const QSignalBlocker block(FPortComboBox);
    FPortComboBox->clear();
    // "None" always comes first; ApplyPortSelection turns it into an empty port.
    FPortComboBox->addItem("None");
    for (const std::string& name : names) FPortComboBox->addItem(Q(name));
}

void TCommDlg::FormShow() {
    FillPortList();
    {
        const QSignalBlocker blockPort(FPortComboBox);
        const QSignalBlocker blockSpeed(FSpeedComboBox);
        // No list entry is selected; the edit text shows the link's port even when it is not among
        // the listed names.
        FPortComboBox->setCurrentIndex(-1);
        FPortComboBox->setEditText(Q(FLink.CommPort()));
        // A speed the list lacks selects nothing and stays the link's.
        const int speed = static_cast<int>(FLink.BaudRate());
        // The speed index is the TBaudRate value, matching kSpeeds: index 6 is "9600"; an index of
        // 10 or more selects nothing.
        FSpeedComboBox->setCurrentIndex(speed < FSpeedComboBox->count() ? speed : -1);
    }
    // Remembered so that PortChosen can skip reopening a port that is already open.
    FAppliedPort = FLink.CommPort();
    {
        const QSignalBlocker blockCheck(FcbxTALVOComm);
        const QSignalBlocker blockIp(FedtTALVOIP);
        const QSignalBlocker blockPort(FedtTALVOPort);
        FcbxTALVOComm->setChecked(FSettings.UseModbusTcp);
        FedtTALVOIP->setText(Q(FSettings.TcpAddress));
        FedtTALVOPort->setText(Q(platform::IntToStr(FSettings.TcpPort)));
    }
    EnableRoads();
    Connected = false;
    // With Modbus TCP the serial port is not opened and the status reads "Not connected".
    if (!FSettings.UseModbusTcp) Connected = OpenLink(FLink);
    ShowStatus();
}

void TCommDlg::PortChosen() {
    const std::string text = S(FPortComboBox->currentText());
    // editingFinished also fires when focus merely leaves the box; without this check an unchanged
    // port would be closed and reopened. A closed link with the same text is tried again.
    if (text == FAppliedPort && FLink.IsOpen()) return;
    ApplyPortSelection();
    ShowStatus();
}

void TCommDlg::ApplyPortSelection() {
    const int speed = FSpeedComboBox->currentIndex();
    // With no speed selected (index -1) the link keeps its speed.
    if (speed >= 0) FLink.SetBaudRate(static_cast<TBaudRate>(speed));
    const std::string text = S(FPortComboBox->currentText());
    FLink.SetCommPort(text == "None" ? std::string() : text);
    FAppliedPort = text;
    // Closed first so that the new port and speed are in force when it opens again.
    FLink.Close();
    Connected = OpenLink(FLink);
}

void TCommDlg::ShowStatus() {
    QString text = Connected ? "Connected" : "Not connected";
    // Why the chosen port did not open.
    if (!Connected && !FSettings.UseModbusTcp && !FLink.CommPort().empty() && !FLink.FailReason().empty())
        text += " (" + Q(FLink.FailReason()) + ")";
    FlbStatus->setText(text);
}

void TCommDlg::cbxTALVOCommClick() {
    // Written to the settings at once; Cancel in CommSetup restores it from the snapshot.
    FSettings.UseModbusTcp = FcbxTALVOComm->isChecked();
    EnableRoads();
}

void TCommDlg::EnableRoads() {
    // Only one route can be edited at a time: the serial controls without TCP, the TCP fields with
    // it.
    const bool tcp = FcbxTALVOComm->isChecked();
    FPortComboBox->setEnabled(!tcp);
    FSpeedComboBox->setEnabled(!tcp);
    FedtTALVOIP->setEnabled(tcp);
    FedtTALVOPort->setEnabled(tcp);
}

void TCommDlg::OKBtnClick() {
    TimeSilenceMs = static_cast<uint16_t>(FtbTimeSilence->value());
    TimeOutMs = static_cast<uint16_t>(FtbTimeOut->value());
}

void CommSetup(TRsdHan& link, TCommSettings& settings, QWidget* parent) {
    // The port a running transfer uses is not reopened under it.
    if (TTransferGuard::Busy()) return;
    const std::string port = link.CommPort();
    const TBaudRate speed = link.BaudRate();
    // The dialog changes the link and the settings as the user works, so this snapshot is what
    // Cancel restores.
    const TCommSettings before = settings;
    TCommDlg dialog(link, settings, parent);
    dialog.SetTimeOut(settings.TimeOutMs);
    dialog.SetTimeSilence(settings.TimeSilenceMs);
    if (dialog.Execute()) {
        settings.TimeOutMs = dialog.TimeOutMs;
        settings.TimeSilenceMs = dialog.TimeSilenceMs;
        // OK applies the times to the link; then the link reopens only in serial mode with a port,
        // and otherwise stays closed.
        link.SetReadTotalTimeoutConstant(settings.TimeOutMs);
        link.SetSilenceTime(settings.TimeSilenceMs);
        link.Close();
        if (!settings.UseModbusTcp && !link.CommPort().empty()) OpenLink(link);
        return;
    }
    // The times need no restoring: the dialog writes them only into its own fields.
    link.SetCommPort(port);
    link.SetBaudRate(speed);
    settings.UseModbusTcp = before.UseModbusTcp;
    settings.TcpAddress = before.TcpAddress;
    settings.TcpPort = before.TcpPort;
    // Closed and opened again, so the restored port and speed are the ones in force.
    link.Close();
    if (!settings.UseModbusTcp) OpenLink(link);
}

}  // namespace app
