#pragma once
// The program's frame "HALVO service": the configuration of "halvo.ini", the one serial
// link, the tool bar and menus that work on the active document window, the logo on the
// empty client area, and the command line, run once after the first show.
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device/LinkSettings.h"
#include "app/forms/FrameSize.h"
#include "app/forms/MainConfig.h"
#include "app/forms/MainFrame.h"
#include "app/link/RsdUnit.h"
#include "platform/PrintTarget.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMdiSubWindow;
class QTimer;
class QToolButton;

namespace app {

class TChildForm;

// The client area: the MDI background with the logo composited on it.
class TMdiClient : public QMdiArea {
public:
    explicit TMdiClient(QWidget* frame);
    void SetLogo(QImage mask, QImage picture);
    const QImage& LogoMask() const { return FMask; }
    const QImage& LogoPicture() const { return FPicture; }
    // Brings every document window shown in its normal state inside the visible area; with
    // laidInside, only those that lay wholly inside it (one the user left partly outside
    // stays).
    void FitDocuments(const std::optional<QRect>& laidInside = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PaintLogo();
    QWidget* FFrame;
    QImage FMask, FPicture;
};

class TMainForm : public QMainWindow, public IMainFrame, public ILinkSettingsProvider {
public:
    // params: the command line without the program's name. A null printer takes the
    // program's (PDF files when $HALVO_PDF_DIR is set, else the default printer).
    TMainForm(std::vector<std::string> params, std::string executablePath,
              std::unique_ptr<platform::IPrintTarget> printer = nullptr);
    ~TMainForm() override;

    // What the document windows ask of the frame.
    bool ServiceMode() const override { return FServiceMode; }
    std::string DataDirectory() const override { return FDataDirectory; }
    void UpdateControls() override;
    std::optional<std::string> ExecuteSaveDialog(const std::string& fileName, int filterIndex) override;
    void FileNew() override { MF_NewClick(); }
    void FileOpen() override { MF_OpenClick(true); }
    void Exit() override { MF_ExitClick(); }
    void SetScaleBoxText(const std::string& text) override;
    void PrinterSetup() override;
    platform::IPrintTarget& PrintTarget() override { return *FPrinter; }

    // What every transfer takes at each transaction.
    TLinkSettings LinkSettings() override;

    // Commands.
    void MF_NewClick();
    // withSender: from the menu or the button (the dialog runs); without, the open
    // dialog's current name is opened (the command line).
    void MF_OpenClick(bool withSender);
    void MF_ExitClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void btnPrintClick();
    void btnNormViewClick();
    void btnEventsViewClick();
    void btnListViewClick();
    void btnGraphViewClick();
    void btnGraphLegendClick();
    void cbXScaleChange();
    void cbXScaleKeyPress();
    void CommSetupClick();
    void C1Click();
    void Oprogramie1Click();
    void ile1Click();

    void ApplyXScale();
    std::string NewFileName();
    TChildForm* NewChildWindow(const std::string& name);
    void ProcessCommandLine();
    TChildForm* NewFromParams(const std::string& options);

    // Ends as closing the frame does, but asks nothing: open dialogs are cancelled, a
    // reading stops as Cancel stops it, a write runs to its end first, and documents stay
    // as they are on disk. For a signal, which nobody can answer.
    void EndWithoutQuestions();
    bool EndingWithoutQuestions() const { return FEndingQuietly; }
    // The display is gone and the process ends where it stands: nothing may be drawn or
    // asked any more, but the port is given back and the settings written.
    void EndWithoutDisplay();

    TChildForm* ActiveChild() const;
    std::vector<TChildForm*> Children() const;
    TRsdHan& Link() { return *FLink; }
    const TMainConfig& Config() const { return FConfig; }
    const std::string& Section() const { return FSection; }
    // The name the open dialog keeps between runs.
    std::string OpenDialogFileName;
    TMdiClient& Client() { return *FClient; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildToolBar();
    void BuildMenus();
    // A document window in a sub-window of the designed size, deleted when closed.
    struct TChildWindow {
        TChildForm* Child;
        QMdiSubWindow* Sub;
    };
    TChildWindow AddChildWindow();
    void FormShow();
    // The designed size where the screen's available area holds it, else maximised.
    void FitToScreen();
    void Maximise();
    // Once the window system has framed the window: maximised where the frame with its
    // decorations does not lie inside the available area; the placing ends once the
    // window manager has sized it so.
    void CheckFrameOnScreen();
    // The first restore of a frame the program maximised: inside the available area.
    void CheckRestoredFrame();
    void SubWindowActivated();
    void MergeMenus();
    void FillWindowMenu();
    // A transfer or a print runs in any document window, or the busy guard is held.
    bool AnyTransfer() const;
    // A reading or a write runs (a print does not count).
    bool TransferRuns() const;
    // While no transfer runs: a port that hung up or failed is closed at once.
    void WatchPort();
    // One more try to end without questions: dialogs cancelled, then the frame closed
    // once no transfer runs.
    void TryEnd();
    void ShowAppHint(const QString& hint);
    // "halvo.ini" written back; a failure told in a box, or on stderr when `quietly`.
    void WriteConfigBack(bool quietly);

    std::vector<std::string> FParams;
    std::string FExecutablePath;
    std::string FSection;
    std::string FDataDirectory;
    TMainConfig FConfig;
    bool FServiceMode = false;
    bool FShown = false;
    // Shown, and not yet framed and sized by the window manager as the program asked.
    bool FPlacing = false;
    // Maximised by the program: the size it goes back to is the program's, not the user's.
    bool FRestoreFit = false;
    // That restore asked, from the maximised frame; its geometry not come yet.
    std::optional<QRect> FRestoringFrom;
    // The document area the program maximised the frame to; the size it then restores the
    // frame to, while the frame has not gone past it. A fractional scale may round it by
    // a pixel once reached.
    QRect FMaximisedArea;
    struct TRestoredSize {
        QSize Size;
        bool Reached = false;
    };
    std::optional<TRestoredSize> FRestoredSize;
    bool FDestroying = false;
    bool FCommandLinePending = true;
    bool FEndingQuietly = false;
    bool FBusyAsked = false;  // the busy documents were asked to end their transfers
    uint16_t FNewNameCounter = 0;
    std::unique_ptr<TRsdHan> FLink;
    std::unique_ptr<platform::IPrintTarget> FPrinter;
    std::unique_ptr<TLinkSettingsScope> FLinkScope;
    std::unique_ptr<platform::TPrinterScope> FPrinterScope;

    TMdiClient* FClient;
    QComboBox* FcbXScale;
    std::vector<QToolButton*> FDocumentButtons;
    QLabel* FStatusPanels[2];
    QMenu* FFileMenu;
    QMenu* FOptionsMenu;
    QMenu* FHelpMenu;
    QMenu* FWindowMenu;
    QAction* FCommSetup;
    QTimer* FPortWatch;
    QTimer* FEndRetry;
};

}  // namespace app
