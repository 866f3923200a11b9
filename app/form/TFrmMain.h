#pragma once
// The main window: one fixed 197 x 288 client area with the designed controls and both
// popup menus. Its handlers live beside it, one file per subsystem (FrmPlayback.cpp,
// FrmPlaylists.cpp, ...); its state is one FormState.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "FormState.h"
#include "TrackOrder.h"

class TSkinButton;
class TSkinTrackBar;
class TSkinProgressBar;
class TSkinListBox;
class MediaDevice;
class CopyDataServer;
class MprisService;
class THintController;
class TSkinHint;
class TAccessibleLabel;
class TTitleStrip;

class TFrmMain : public QWidget {
    Q_OBJECT
  public:
    // Builds the designed controls and menus, then runs the start-up sequence, loading the
    // playlist named last on the command line. A device may be handed in (tests use a
    // simulated or a sink-configured one).
    explicit TFrmMain(std::shared_ptr<MediaDevice> device = nullptr,
                      std::vector<std::string> commandLineArgs = {});
    ~TFrmMain() override;

    // Everything the handlers share, under its own names.
    FormState State;

    // Designed controls, in creation order.
    TSkinProgressBar* Progress = nullptr;
    TSkinButton* BtnStop = nullptr;
    TSkinButton* BtnPlay = nullptr;
    TSkinButton* BtnAdd = nullptr;
    TSkinButton* BtnRem = nullptr;
    TSkinButton* BtnRewind = nullptr;
    TSkinButton* BtnFForward = nullptr;
    TSkinButton* BtnSave = nullptr;
    TSkinButton* BtnLoad = nullptr;
    TSkinButton* BtnExit = nullptr;
    TSkinButton* BtnMinimize = nullptr;
    TSkinTrackBar* Volume = nullptr;
    TSkinButton* BtnPrev = nullptr;
    TSkinButton* BtnNext = nullptr;
    TSkinListBox* MP3_List = nullptr;
    // Reads the title strip (track and remaining time) to assistive technology.
    TAccessibleLabel* TitleLabel = nullptr;
    // The scrolling name and remaining time across the top.
    TTitleStrip* TitleStrip = nullptr;

    // Tray menu.
    QMenu* SPop = nullptr;
    QMenu* SPop_VolMenu = nullptr;
    QMenu* SPop_ActionsMenu = nullptr;
    QAction *SPop_Vol = nullptr, *Vol_High = nullptr, *Vol_Med = nullptr, *Vol_Low = nullptr,
            *Vol_Mute = nullptr;
    QAction *SPop_Actions = nullptr, *Act_Add = nullptr, *Act_Rem = nullptr, *Act_Save = nullptr,
            *Act_Load = nullptr;
    QAction *SPop_Play = nullptr, *SPop_Stop = nullptr, *SPop_Prev = nullptr, *SPop_Next = nullptr,
            *SPop_Show = nullptr, *SPop_Exit = nullptr;
    // Track-list menu.
    QMenu* PPop = nullptr;
    QMenu* PPop_OptionsMenu = nullptr;
    QMenu* PPop_CTMenu = nullptr;
    QMenu* PPop_HlpMenu = nullptr;
    QAction *PPop_Clear = nullptr, *PPop_Rem = nullptr, *PPop_Options = nullptr, *PPop_CT = nullptr;
    QAction *CT_0 = nullptr, *CT_1 = nullptr, *CT_2 = nullptr, *CT_3 = nullptr, *CT_4 = nullptr;
    QAction *PPop_Repeat = nullptr, *PPop_Shuf = nullptr, *PPop_RT = nullptr, *PPop_SH = nullptr,
            *PPop_MTT = nullptr;
    QAction *PPop_About = nullptr, *PPop_Hlp = nullptr, *PPop_FAQ = nullptr, *PPop_Gen = nullptr,
            *PPop_Quick = nullptr, *PPop_Ext = nullptr, *PPop_Changes = nullptr;

    // The form's colour and hint switch.
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);

    // Start-up and shutdown.
    void FormCreate();
    void FormClose();
    void BtnExitClick();
    bool Closed() const { return closed_; }

    // Track list.
    void AppendTrack(std::string_view name, std::string_view path);
    void BtnRemClick();
    void ClearTrackList();
    void MP3_ListMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The list menu at the row the keyboard stands on (the Menu key, Shift+F10).
    void OpenListMenu();
    int RowCount() const;

    // Playlists and adding tracks.
    void BtnLoadClick();
    // Replaces the list with the playlist at path (its catalogue messages shown on the way).
    void LoadPlaylist(const std::string& path);
    void BtnSaveClick();
    void BtnAddClick();
    void WMDropFiles(const std::vector<std::string>& paths);

    // Playback.
    void BtnPlayClick();
    void BtnStopClick();
    void BtnPrevClick();
    void BtnNextClick();
    void BtnRewindClick();
    void BtnFForwardClick();
    void MP3_ListDblClick();
    void TrackEndNotify();
    void VolumeChange();
    void SyncVolumeMenu();
    // Tells the device which ReplayGain to play at: the stored setting, auto meaning album
    // gain while the list plays in order and track gain in shuffle.
    void ApplyGainMode();
    // Reads the settings file (tunewick.conf) again and applies it.
    void LoadPlayerSettings();
    void Vol_AllClick(QAction* sender);
    void TimerTick();
    // What the title strip shows, as text: the track and its remaining time; empty idle.
    QString TitleStripText() const;

    // Configuration, keys, tray and menu commands.
    void LoadSaveConfig(const std::string& fileName, bool load);
    void FormKeyPress(char key);
    bool wmAppCommand(int command);
    void MP3_ListKeyDown(int key, Qt::KeyboardModifiers shift);
    void BtnMinimizeClick();
    void WMTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void SPop_AllClick(QAction* sender);
    void Act_AllClick(QAction* sender);
    void PPop_AllClick(QAction* sender);
    void QueueKeyPress(char key);
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    THintController* HintController() const { return hintController_; }

    // Themes.
    void SelectTheme(std::uint8_t k);

    // Owner drawing of the popup menus' items, in the current theme's colours.
    void SPop_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected);
    void Vol_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected);
    void Act_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected);
    void PPop_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected);
    void SPop_DrawCheckItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected);
    void DrawMenuBanner(Canvas& canvas);

    // Query protocol.
    void WMCopyData(const QByteArray& message);
    bool SendCopyDataReply(const std::string& reply, const std::string& className,
                           const std::string& title);
    // A second start of the program handed over its files (none: just show the window).
    // Hand-overs run one at a time in the order they came, each once no box, dialog or
    // menu is open: the window comes to the front and the files open as from the desktop.
    void TakeHandover(std::vector<std::string> files);
    // Files opened from the desktop (command line or a second start), told apart
    // case-blind: the last playlist among them loads, then the audio files join the list
    // in their order (one already there keeps its row) and the first of them that opens
    // plays. Any other name is refused with one message and changes nothing.
    void OpenFromDesktop(const std::vector<std::string>& paths);
    // Serves the query socket that start-up began listening on before the form was made.
    void AdoptCopyDataServer(std::unique_ptr<CopyDataServer> server);
    // Shows the window (from the tray too) and asks the window system to bring it forward.
    void RaiseWindow();

    // Hints.
    void MP3_ListMouseMove(Qt::KeyboardModifiers shift, int x, int y);

    // Title bar / taskbar text follows ApplicationTitle while hidden or minimised.
    void SetApplicationTitle(const QString& title);
    // The path of the configuration file.
    static std::string ConfigFilePath();
    // The program icon: the installed theme's, else the one built into the program.
    static QIcon ProgramIcon();
    // Start-up work the first paint does not wait for (the query socket, the desktop's
    // media-player interface, the window icon) has run.
    bool StartupFinished() const { return startupFinished_; }

  signals:
    void closedForGood();

  protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void hideEvent(QHideEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreateMenus();
    void SetUpAccessibility();
    void InstallHintWindow();
    void StartSequence(int record);
    // Starts row `first`, or when its file does not open the next by `step` from
    // `from`, trying each row at most once (`tried` flags the rows tried). Returns the
    // row that plays, or -1 with the device closed when none opens.
    int OpenPlayable(int first, int from, TrackStep step, std::vector<char>& tried);
    // Starts the first row by `step` after `from` whose file opens, makes it the current
    // track, started, re-applies the volume and marks the row. When none opens the player
    // is left idle on `from`; when the rule gives no row at all nothing changes. Returns
    // whether a track plays.
    bool StartPlayable(int from, TrackStep step);
    // StartPlayable from row `first` on, with `tried` already flagged.
    bool ContinuePlayable(int first, int from, TrackStep step, std::vector<char>& tried);
    // Every notification of the player: a file found unplayable after its open returned is
    // passed over, a finished open is shown, anything else may be the end of a track.
    void PlayerNotify();
    // The current row's file turned out unplayable: the next row by the rule that chose it
    // plays (State.Walk), or the player goes idle.
    void PassOverFailedRow();
    // Cues the row the end of the current track would start (the same rule, passing over
    // rows whose file does not open), unless the cue made for the same choice stands; drops
    // the cue when nothing plays. Cheap when nothing changed: every change may call it.
    void RefreshCue();
    // Whether the cue was made for the choice the rules make now and still holds its row.
    bool CueStands();
    // At the end of a track: when the cued track has joined it, it becomes the current
    // track, as a started one; false when there is none.
    bool AdoptCue();
    // Starts the first of rows whose file opens, in their order, each tried once; false,
    // with the player idle, when none opens.
    bool StartFirstOpening(const std::vector<int>& rows);
    // The row plays: it becomes the current track, started, with its volume and mark.
    void ShowStarted(int row);
    // Not started, the name restarts; the window shows it.
    void ShowIdle();
    // Derives what the window shows of the transport from the device's mode and the
    // form's state: the Play button's glyph and the tray's Play/Pause item, and the
    // taskbar title, which counts the remaining time down while a track plays out of
    // sight.
    void ShowTransport();
    // The remaining time of the open track as the strip and the taskbar show it.
    QString RemainingTimeText() const;
    // The chosen row, or, with none chosen, the marked row (row 0 when none is marked)
    // made the chosen one; -1 on an empty list.
    int ChosenOrMarkedRow();
    void UpdateTitleForVisibility();
    void StartRemoteServices();
    void FinishStartup();
    void NotifyStateChanged();
    void CenterAndReveal();
    void RunHandovers();
    void ScheduleHandovers(int delayMs);
    void CenterOuterFrame();

    std::shared_ptr<MediaDevice> device_;
    TColor color_ = clGradientInactiveCaption;
    bool showHint_ = true;
    bool closed_ = false;
    bool startupFinished_ = false;
    QSize centredOuter_;         // the outer size the window was last centred by
    bool frameCentred_ = false;  // centred again once a window manager framed it
    bool keptNormal_ = false;    // the window handle refuses maximised states
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::unique_ptr<CopyDataServer> copyDataServer_;
    std::unique_ptr<class HandoverAssembler> handoverAssembler_;
    std::deque<std::vector<std::string>> handovers_;  // waiting, oldest first
    bool handoverRunning_ = false;
    bool handoversScheduled_ = false;
    std::unique_ptr<MprisService> mpris_;
    std::unique_ptr<class FrmMprisBackend> mprisBackend_;
    THintController* hintController_ = nullptr;
    QAction* justChecked_ = nullptr;  // the radio item that the current click checked
    // One modal box per cause: the first-run action runs once per start, and a request
    // whose reply window is missing shows no box while that box is already up.
    bool firstRunDone_ = false;
    bool notFoundBoxUp_ = false;
    bool refreshingCue_ = false;
    // The key event the filter saw last and the widget it saw it at.
    const QEvent* lastPreviewedKey_ = nullptr;
    QPointer<QWidget> lastPreviewedAt_;

    friend class FrmMprisBackend;
};
