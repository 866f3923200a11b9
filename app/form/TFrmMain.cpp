/*
 * Builds the main window and carries it from construction to closing. The constructor makes the
 * controls and menus, then FormCreate adds the player and the display timer, reads the settings
 * and opens any command-line files. Work that can wait sits in FinishStartup, which runs after the
 * first paint or a short timer, whichever comes first. The close event and the destructor both
 * lead to FormClose, which saves the configuration and releases the timer, the player and the
 * message server. The flag closed_ limits that to one pass and turns away callbacks that arrive
 * later.
 */
#include "TFrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <chrono>

#include "CopyDataChannel.h"
#include "FormState.h"
#include "FrmMprisBackend.h"
#include "Glyphs.h"
#include "InstanceHandover.h"
#include "MprisService.h"
#include "PlayList.h"
#include "Registry.h"
#include "SkinAccessibility.h"
#include "TAccessibleLabel.h"
#include "TMciPlayer.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTickTimer.h"
#include "TTitleStrip.h"
#include "WindowSystem.h"

namespace {
constexpr int kFinishStartupFallbackMs = 250;
// The title strip: rows 0 to 27 of the client area, above the volume bar.
constexpr int kStripHeight = 28;

TFont WebdingsFont(int height = -21, bool bold = false) {
    TFont f;
    f.Name = QStringLiteral("Webdings");
    f.Height = height;
    f.Bold = bold;
    f.Color = clBlack;
    return f;
}

TFont TextFont(const char* name, int height, bool bold) {
    TFont f;
    f.Name = QString::fromLatin1(name);
    f.Height = height;
    f.Bold = bold;
    f.Color = clBlack;
    return f;
}
}  // namespace

// The order of the calls matters: the accessibility names and tab order need the controls, and
// FormCreate comes last because the theme and the command-line files it handles act on those
// controls. The arguments are stored first since FormCreate reads them from State.
TFrmMain::TFrmMain(std::shared_ptr<MediaDevice> device, std::vector<std::string> commandLineArgs)
    : QWidget(nullptr), device_(std::move(device)) {
    State.CommandLineArgs = std::move(commandLineArgs);
    // CustomizeWindowHint switches off the default title-bar buttons, and only the title itself is
    // asked for again. Closing goes through BtnExit or the tray menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    setWindowTitle(QStringLiteral("Tunewick"));
    setFixedSize(197, 288);
    if (FixedWindowGoesFrameless()) {
        setWindowFlag(Qt::FramelessWindowHint);
        // A compositor may still size the window for a moment before the state is taken
        // back (KeepWindowNormal): the surface takes the size it is given meanwhile.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    InstallSkinAccessibility();
    CreateControls();
    CreateMenus();
    SetUpAccessibility();
    FormCreate();
}

TFrmMain::~TFrmMain() {
    if (!closed_) FormClose();
}

// Places everything in fixed pixels for the 197 x 288 window. Neighbours in the transport row
// overlap by one pixel: BtnPlay covers columns 2 to 36 and BtnStop starts at 36. The row ends at
// 163 + 32 = 195, level with the bars and the list (2 + 193).
void TFrmMain::CreateControls() {
    auto button = [this](int left, int top, int width, const QString& caption, const TFont& font,
                         const char* hint, void (TFrmMain::*handler)()) {
        auto* b = new TSkinButton(this);
        b->SetBounds(left, top, width, 20);
        b->SetCaption(caption);
        b->SetFont(font);
        b->SetHint(QString::fromLatin1(hint));
        b->SetColorScheme(csSky);
        // The callback holds its own copy of the member pointer, so it stays valid after this
        // helper has gone. The button is a child of the form and does not outlive it.
        b->OnClick = [this, handler] { (this->*handler)(); };
        return b;
    };

    Progress = new TSkinProgressBar(this);
    Progress->SetBounds(2, 51, 193, 10);
    Progress->SetHint(QStringLiteral("Displays current playing track progress."));
    Progress->SetMin(0);
    // A placeholder range until TimerTick sets the track's length in whole seconds.
    Progress->SetMax(1);
    Progress->SetPosition(0);
    Progress->SetStep(10);
    Progress->SetColorScheme(csSky);

    BtnStop = button(36, 64, 35, GlyphCaption(kGlyphStop), WebdingsFont(), "Stop a playing track.",
                     &TFrmMain::BtnStopClick);
    BtnPlay = button(2, 64, 35, GlyphCaption(kGlyphPlay), WebdingsFont(),
                     "Play or selected track or pause playing track.", &TFrmMain::BtnPlayClick);
    BtnAdd = button(2, 267, 32, "Add", TextFont("Trebuchet MS", -11, true),
                    "Add a/multiple track(s) to the list.", &TFrmMain::BtnAddClick);
    BtnRem = button(33, 267, 34, "Rem", TextFont("Teen", -11, true),
                    "Remove selected/a track from the list.", &TFrmMain::BtnRemClick);
    BtnRewind = button(101, 64, 32, GlyphCaption(kGlyphRewind), WebdingsFont(),
                       "Rewind track position.", &TFrmMain::BtnRewindClick);
    BtnFForward = button(132, 64, 32, GlyphCaption(kGlyphFastForward), WebdingsFont(),
                         "Fast Forward track position.", &TFrmMain::BtnFForwardClick);
    BtnSave =
        button(66, 267, 34, "Save", TextFont("Teen", -11, true),
               "Save list to file as 1 of 3 available playlist formats.", &TFrmMain::BtnSaveClick);
    BtnLoad = button(99, 267, 34, "Load", TextFont("Teen", -11, true),
                     "Load 1 of 3 available playlist format files.", &TFrmMain::BtnLoadClick);
    BtnExit = button(131, 267, 35, "&E&xit", TextFont("Teen", -11, true), "Shutdown application.",
                     &TFrmMain::BtnExitClick);
    BtnMinimize = button(165, 267, 30, GlyphCaption(kGlyphMinimize), WebdingsFont(-18, true),
                         "Minimize/Send To Tray.", &TFrmMain::BtnMinimizeClick);

    Volume = new TSkinTrackBar(this);
    Volume->SetBounds(2, 28, 193, 20);
    Volume->SetHint(
        QStringLiteral("Volume bar, far left is highest and far right is lowest volume."));
    Volume->SetMin(0);
    Volume->SetMax(10);
    Volume->SetFrequency(1);
    Volume->SetTickStyle(tsAuto);
    Volume->SetTickMarks(tmBottomRight);
    Volume->SetBackColor(clGradientInactiveCaption);
    Volume->SetTickColor(0xC88D2D);
    Volume->SetDisabledTickColor(clSilver);
    Volume->SetSlideBorderColor(0xF47A00);
    Volume->SetSlideFaceColor(0xFFBA75);
    Volume->SetSlideGradColor(0xFFE9D2);
    Volume->SetDisabledSlideBorderColor(0xBEBEBE);
    Volume->SetDisabledSlideFaceColor(0xD8D8D8);
    Volume->SetDisabledSlideGradColor(0xE8E8E8);
    Volume->SetThumbBorderColor(0xC66300);
    Volume->SetThumbFaceColor(0xFFD9B3);
    Volume->SetThumbGradColor(0xFF9224);
    Volume->SetOverThumbBorderColor(0xB35900);
    Volume->SetOverThumbFaceColor(0xFFCF9F);
    Volume->SetOverThumbGradColor(0xF97C00);
    Volume->SetDownThumbBorderColor(0xB35900);
    Volume->SetDownThumbFaceColor(0xFF8C1A);
    Volume->SetDownThumbGradColor(0xFFBF80);
    Volume->SetDisabledThumbBorderColor(0xB5B5B5);
    Volume->SetDisabledThumbFaceColor(0xEAEAEA);
    Volume->SetDisabledThumbGradColor(0xCFCFCF);
    Volume->SetColorScheme(csCustom);
    // Set before OnChange is attached, so this cannot reach VolumeChange while FormCreate has yet
    // to make the player.
    Volume->SetPosition(0);
    Volume->OnChange = [this] { VolumeChange(); };

    BtnPrev = button(70, 64, 32, GlyphCaption(kGlyphPrevious), WebdingsFont(),
                     "Skip to previous track.", &TFrmMain::BtnPrevClick);
    BtnNext = button(163, 64, 32, GlyphCaption(kGlyphNext), WebdingsFont(), "Skip to next track.",
                     &TFrmMain::BtnNextClick);

    MP3_List = new TSkinListBox(this);
    MP3_List->SetFont(TextFont("Trebuchet MS", -11, false));
    MP3_List->SetScrollBars(true);
    MP3_List->SetBounds(2, 88, 193, 176);
    MP3_List->SetColor(0xE9AD8D);
    MP3_List->SetColorBorder(clBlack);
    MP3_List->SetColorItemsRect(clInactiveCaptionText);
    MP3_List->SetColorItemsSelect(clGradientInactiveCaption);
    MP3_List->OnDblClick = [this] { MP3_ListDblClick(); };
    MP3_List->OnKeyDown = [this](int key, Qt::KeyboardModifiers shift) {
        MP3_ListKeyDown(key, shift);
    };
    MP3_List->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        MP3_ListMouseMove(shift, x, y);
    };
    MP3_List->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers shift, int x, int y) {
        MP3_ListMouseDown(b, shift, x, y);
    };
    // Marked rows (the playing track, the row clicked last) are drawn bold.
    MP3_List->OnDrawItem = [](TSkinListBox*, Canvas& canvas, int, const TRect&, bool selected) {
        // Assigned for unmarked rows too, so a bold font left on the canvas by one row cannot
        // carry over to the next.
        canvas.Font.Bold = selected;
        if (!selected) canvas.BrushClear = true;
    };

    // Across the top, clear of the designed controls below it.
    TitleStrip = new TTitleStrip(this);
    TitleStrip->SetBounds(0, 0, TTitleStrip::kBitmapWidth, TTitleStrip::kShownHeight);

    // The form previews every key its controls receive.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TFrmMain::SetUpAccessibility() {
    BtnAdd->setAccessibleName(QStringLiteral("Add tracks"));
    BtnRem->setAccessibleName(QStringLiteral("Remove track"));
    BtnSave->setAccessibleName(QStringLiteral("Save playlist"));
    BtnLoad->setAccessibleName(QStringLiteral("Load playlist"));
    Volume->setAccessibleName(QStringLiteral("Volume"));
    Progress->setAccessibleName(QStringLiteral("Position"));
    MP3_List->setAccessibleName(QStringLiteral("Track list"));
    // Only the current row gets a description, and only while it plays or is paused. The player is
    // tested because FormClose releases it while the list still exists.
    MP3_List->ItemDescription = [this](int index) {
        if (index != State.CurrentTrack || !State.MediaPlayer) return QString();
        const auto mode = State.MediaPlayer->Mode();
        if (mode == ModePlaying) return QStringLiteral("Playing");
        if (mode == ModePaused) return QStringLiteral("Paused");
        return QString();
    };
    TitleLabel = new TAccessibleLabel(this);
    // The volume bar's top is 28, so the label covers 197 x 28 pixels, just the title strip. This
    // relies on CreateControls having placed the bar.
    TitleLabel->setGeometry(0, 0, width(), Volume->y());
    TitleLabel->TextProvider = [this] { return TitleStripText(); };
    TAccessibleLabel::ReadsFor(TitleStrip);

    // Tab walks the transport row, the volume, the list, then the bottom row.
    QWidget* order[] = {BtnPlay,  BtnStop, BtnPrev, BtnRewind, BtnFForward, BtnNext, Volume,
                        MP3_List, BtnAdd,  BtnRem,  BtnSave,   BtnLoad,     BtnExit, BtnMinimize};
    // Links each control to the one before it, hence the start at 1: 14 controls give 13 links,
    // from Play to Stop up to Exit to Minimize.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // The window itself holds the focus at start, so the first Tab lands on Play.
    setFocus(Qt::OtherFocusReason);
}

void TFrmMain::SetColor(TColor c) {
    color_ = c;
    update();
}

void TFrmMain::SetShowHint(bool on) {
    showHint_ = on;
}

std::string TFrmMain::ConfigFilePath() {
    return RegistryFolder() + "/TNWK.config";
}

// The player is made first because ApplyGainMode, called by LoadPlayerSettings, does nothing
// without one. The configuration is read before SelectTheme takes State.ThemeIndex, and an index
// outside the themes leaves the colours as they were. The command-line files follow once all of
// this is in place.
void TFrmMain::FormCreate() {
    State.MediaPlayer = std::make_unique<TMciPlayer>(device_);
    State.MediaPlayer->DeviceType = dtAutoSelect;
    State.MediaPlayer->OnNotify = [this](TMciPlayer*) { PlayerNotify(); };

    // The generator uses the low 32 bits of the tick count, the part that changes fastest, so two
    // starts get different shuffles in practice.
    State.RandomGenerator.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));

    State.TickTimer = std::make_unique<TTickTimer>();
    State.TickTimer->SetOnTimer([this](TTickTimer*) { TimerTick(); });
    State.TickTimer->SetEnabled(true);
    State.TickTimer->SetInterval(100);

    InstallHintWindow();

    State.MenuFontName = QStringLiteral("Comic Sans MS");

    setAcceptDrops(true);

    State.TrackList.Reset(10);

    LoadSaveConfig(ConfigFilePath(), true);
    LoadPlayerSettings();
    SelectTheme(State.ThemeIndex);
    SyncVolumeMenu();

    if (!State.CommandLineArgs.empty()) OpenFromDesktop(State.CommandLineArgs);
    // What the first paint need not wait for runs after it, or after a moment when the
    // window starts hidden.
    QTimer::singleShot(kFinishStartupFallbackMs, this, &TFrmMain::FinishStartup);
    CenterAndReveal();
}

// Can be called several times, by the fallback timer and by every paint queued before the first
// run. The first call does the work and the rest return at once, as does a call that arrives after
// closing. The flag is set before the services start, so a nested call returns too.
void TFrmMain::FinishStartup() {
    if (startupFinished_ || closed_) return;
    startupFinished_ = true;
    StartRemoteServices();
    // The first play then finds GStreamer started and its plugins loaded.
    if (State.MediaPlayer) State.MediaPlayer->Prepare();
    QApplication::setWindowIcon(ProgramIcon());
}

// Centres on the whole primary screen by the frame's size, which is never taken as smaller than
// the window. On a 1920 x 1080 screen at the origin a bare 197 x 288 window goes to x = 1723 / 2 =
// 861 and y = 792 / 2 = 396. Adding the screen's left and top keeps this right for a screen that
// does not start at 0.
void TFrmMain::CenterOuterFrame() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        const QSize outer = frameGeometry().size().expandedTo(size());
        // Recorded before move(), whose moveEvent compares the frame with this size.
        centredOuter_ = outer;
        move(g.left() + (g.width() - outer.width()) / 2,
             g.top() + (g.height() - outer.height()) / 2);
    }
}

void TFrmMain::moveEvent(QMoveEvent* event) {
    // A window manager frames the window after it was centred by its bare size: centre
    // the frame once its size is known.
    if (!frameCentred_ && CanPlaceOwnWindow() && isVisible() &&
        frameGeometry().size() != centredOuter_ && frameGeometry().size() != size()) {
        // Set before the call, because the move in CenterOuterFrame raises another moveEvent. It
        // also keeps later moves by the user from being undone.
        frameCentred_ = true;
        CenterOuterFrame();
    }
    QWidget::moveEvent(event);
}

void TFrmMain::CenterAndReveal() {
    // Where the compositor places the window, it shows it as a whole, too.
    if (!CanPlaceOwnWindow()) return;
    CenterOuterFrame();
    // A 500 ms reveal from left to right once the window is shown.
    auto* reveal = new QVariantAnimation(this);
    // A width of 0 would make an empty region, so the reveal starts one pixel wide. It grows
    // evenly: halfway, at 250 ms, about 99 of the 197 columns show.
    reveal->setStartValue(1);
    reveal->setEndValue(width());
    reveal->setDuration(500);
    connect(reveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setMask(QRegion(0, 0, v.toInt(), height())); });
    // The mask has to go at the end, or the window would stay clipped to a fixed region. The
    // animation is still emitting its signal here, so its deletion is put off to the event loop.
    connect(reveal, &QVariantAnimation::finished, this, [this, reveal] {
        clearMask();
        reveal->deleteLater();
    });
    reveal->start();
}

// Sets closed_ before anything else, so that a tick or a late FinishStartup arriving during the
// shutdown returns at once. The configuration is saved while the player and the state are still
// whole, and the timer goes before the player it reads. closedForGood is emitted last, when these
// are released.
void TFrmMain::FormClose() {
    if (closed_) return;
    closed_ = true;
    LoadSaveConfig(ConfigFilePath(), false);

    State.TickTimer.reset();

    if (State.MediaPlayer) {
        const auto mode = State.MediaPlayer->Mode();
        if (mode == ModePlaying || mode == ModeSeeking) State.MediaPlayer->Stop();
        // The mode is read afresh, since Stop may have changed it.
        if (State.MediaPlayer->Mode() == ModePaused) State.MediaPlayer->Close();
        State.MediaPlayer.reset();
    }
    // No query or handover can reach the form through this server from here on.
    copyDataServer_.reset();
    if (trayIcon_) trayIcon_->hide();
    emit closedForGood();
}

// Takes the same path as any other close, through closeEvent to FormClose.
void TFrmMain::BtnExitClick() {
    close();
}

// The close is accepted whatever happens in FormClose: nothing here can keep the window open.
void TFrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFrmMain::paintEvent(QPaintEvent*) {
    // Queued, so this paint finishes before the slower start-up work begins. Paints that come
    // before it has run queue further calls, which FinishStartup ignores.
    if (!startupFinished_)
        QMetaObject::invokeMethod(this, &TFrmMain::FinishStartup, Qt::QueuedConnection);
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(color_));
}

// While the window is on screen a new title is only stored; it shows once the window is minimised
// or hidden.
void TFrmMain::SetApplicationTitle(const QString& title) {
    if (State.ApplicationTitle == title) return;
    State.ApplicationTitle = title;
    UpdateTitleForVisibility();
}

void TFrmMain::UpdateTitleForVisibility() {
    const bool shown = isVisible() && !isMinimized();
    setWindowTitle(shown ? QStringLiteral("Tunewick") : State.ApplicationTitle);
}

void TFrmMain::showEvent(QShowEvent* event) {
    // The native window may not exist yet; the flag then stays false and the next show tries
    // again. Once it has been set, later shows from the tray skip this.
    if (!keptNormal_ && windowHandle()) {
        keptNormal_ = true;
        KeepWindowNormal(windowHandle());
    }
    // Shown from hidden (the tray) without a window-state change.
    UpdateTitleForVisibility();
    QWidget::showEvent(event);
}

// A press at y = 27 starts a move and one at y = 28 does not. If the window has a frame, or the
// move cannot be started, the press is handled as an ordinary one.
void TFrmMain::mousePressEvent(QMouseEvent* event) {
    // Without a frame, the title strip moves the window.
    if (event->button() == Qt::LeftButton && event->position().y() < kStripHeight &&
        FixedWindowGoesFrameless() && StartWindowMove(windowHandle()))
        return;
    QWidget::mousePressEvent(event);
}

void TFrmMain::hideEvent(QHideEvent* event) {
    UpdateTitleForVisibility();
    QWidget::hideEvent(event);
}

void TFrmMain::changeEvent(QEvent* event) {
    // Minimising and restoring change the window's state and need not send a show or hide event,
    // so the title is also updated here.
    if (event->type() == QEvent::WindowStateChange) UpdateTitleForVisibility();
    QWidget::changeEvent(event);
}
