// Program entry: the command line, the hand-over to a running player, the application
// titled "TNWK", the main form, the message loop, and the ways the program ends.
#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CommandLine.h"
#include "CopyDataChannel.h"
#include "DescriptorLimit.h"
#include "DisplayWatch.h"
#include "FontPrewarm.h"
#include "HeapArenas.h"
#include "InstanceHandover.h"
#include "PlayerSettings.h"
#include "TFrmMain.h"
#include "TerminationSignals.h"
#include "WindowSystem.h"

namespace {
constexpr int kHandoverTimeoutMs = 10000;
constexpr int kModalRetryMs = 20;
// Hand-over pieces held for the form while it is being made (a box of its start-up may
// be up): more than any sane burst of second starts, few enough to bound the memory.
constexpr std::size_t kMaxEarlyMessages = 1024;

// Benchmark hook (scripts/bench.sh): prints "mapped" when the window is first exposed on
// the screen and "painted" once its first paint is done, then quits.
class StartupProbe : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !mapped_) {
            mapped_ = true;
            std::puts("mapped");
            std::fflush(stdout);
        } else if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, [] {
                std::puts("painted");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool mapped_ = false;
    bool painted_ = false;
};

// Answers the command line that needs no player; -1 when the player is to run.
int AnswerWithoutPlayer(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::ShowHelp:
            std::fputs(CommandLine::HelpText().c_str(), stdout);
            return CommandLine::kExitOk;
        case CommandLine::Action::ShowVersion:
            std::fputs(CommandLine::VersionText().c_str(), stdout);
            return CommandLine::kExitOk;
        case CommandLine::Action::Fail:
            std::fputs(line.ErrorText().c_str(), stderr);
            return CommandLine::kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    return -1;
}

// Every way the session can end the program runs the form's normal close: a termination
// signal, the session manager, a lost display connection, the application quitting.
class CloseOnEnd {
  public:
    explicit CloseOnEnd(QApplication& app) : signals_([this](int) { CloseForm(); }) {
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [this](QSessionManager&) {
            // The session may still be cancelled: keep the settings, keep running.
            if (form_ && !form_->Closed()) form_->LoadSaveConfig(TFrmMain::ConfigFilePath(), false);
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [this] {
            if (form_) form_->FormClose();
        });
        DisplayWatch::Opened([this] {
            // A box of the form's start-up may be up while the form is still being made:
            // it closes, and writes the configuration, all the same.
            if (TFrmMain* form = form_ ? form_ : FormBeingMade()) form->FormClose();
        });
    }

    // The form exists from here on; a signal that came while it was being made closes it.
    void Attach(TFrmMain* form) {
        form_ = form;
        if (pending_) CloseForm();
    }
    void Detach() { form_ = nullptr; }

  private:
    static TFrmMain* FormBeingMade() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TFrmMain*>(widget)) return form;
        return nullptr;
    }

    void CloseForm() {
        if (!form_) {
            // A box the form opens while it is being made (the first start's, say) ends as
            // if cancelled, whether it is up yet or not: the making finishes and Attach
            // closes the form.
            pending_ = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            QTimer::singleShot(kModalRetryMs, qApp, [this] {
                if (!form_) CloseForm();
            });
            return;
        }
        // A box or dialog that is open ends first, as if cancelled, and the handler that
        // opened it finishes before the form closes under it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            QTimer::singleShot(kModalRetryMs, form_, [this] { CloseForm(); });
            return;
        }
        form_->close();
    }

    TerminationSignals signals_;
    TFrmMain* form_ = nullptr;
    bool pending_ = false;
};

std::string WorkingFolder() {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    return error ? std::string("/") : folder;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// The toolkit sees its own options only: the files stay this program's.
class ToolkitArguments {
  public:
    ToolkitArguments(const char* program, const std::vector<std::string>& options)
        : words_{std::string(program ? program : "tunewick")} {
        words_.insert(words_.end(), options.begin(), options.end());
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
        argc_ = int(words_.size());
    }
    int& Count() { return argc_; }
    char** Values() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

// Listens for second starts before the form exists, so that none of them, even while a
// box of the form's start-up is up, starts a player of its own. What they hand over waits
// here until the form takes it.
class EarlyListener {
  public:
    EarlyListener()
        : server_(std::make_unique<CopyDataServer>(kPlayerWindowClass, kPlayerWindowTitle)) {
        server_->OnCopyData = [this](const QByteArray& message) {
            const std::string_view bytes(message.constData(), std::size_t(message.size()));
            // Queries wait for no one: their requester gives up long before the form is up.
            if (held_.size() < kMaxEarlyMessages && ParseHandoverMessage(bytes))
                held_.push_back(message);
        };
        if (!server_->Listen()) server_.reset();
    }

    // The form serves the socket from here on and takes what came meanwhile.
    void HandTo(TFrmMain& form) {
        if (server_) form.AdoptCopyDataServer(std::move(server_));
        for (const QByteArray& message : held_) form.WMCopyData(message);
        held_.clear();
    }

  private:
    std::unique_ptr<CopyDataServer> server_;
    std::vector<QByteArray> held_;
};

}  // namespace

int main(int argc, char** argv) {
    CommandLine line = CommandLine::Parse(Arguments(argc, argv));
    const int answered = AnswerWithoutPlayer(line);
    if (answered >= 0) return answered;
    line.MakeFilesAbsolute(WorkingFolder());
    // Stored before anything else: the player that starts reads it, and a running one reads
    // it again when this start hands over.
    if (line.replayGain && !StoreReplayGainSetting(PlayerSettingsPath(), *line.replayGain))
        std::fprintf(stderr, "tunewick: the settings could not be saved to %s\n",
                     PlayerSettingsPath().c_str());

    // Who runs the player is settled first, before a display is opened: a second start
    // needs none to hand its files over.
    PlayerLock lock;
    if (!line.newInstance) {
        switch (ClaimOrHandOver(lock, line.files, kHandoverTimeoutMs)) {
            case StartRole::HandedOver:
                return CommandLine::kExitOk;
            case StartRole::NoAnswer:
                std::fputs("tunewick: the running player does not answer; starting another\n",
                           stderr);
                break;
            case StartRole::First:
                break;
        }
    }

    RaiseDescriptorLimit();
    ShareOneHeapArena();  // before the first thread (the font warm-up's)
    FontPrewarm fonts;
    DisplayWatch::BeginOpening("tunewick", CommandLine::kExitNoDisplay);
    PrepareWindowSystem();
    ToolkitArguments toolkit(argc > 0 ? argv[0] : nullptr, line.toolkitOptions);
    QApplication app(toolkit.Count(), toolkit.Values());
    CloseOnEnd ending(app);
    QApplication::setApplicationName(QStringLiteral("tunewick"));
    QApplication::setDesktopFileName(QStringLiteral(TW_APP_ID));
    // The player ends only through its own close paths, never because the last visible
    // window (a box shown while the form is in the tray) closed.
    QApplication::setQuitOnLastWindowClosed(false);

    EarlyListener early;
    fonts.Wait();
    TFrmMain form(nullptr, line.files);
    early.HandTo(form);
    ending.Attach(&form);
    QObject::connect(&form, &TFrmMain::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Benchmark hooks: quit after the first paint; start minimised (CPU while hidden).
    StartupProbe probe;
    const bool probing = qEnvironmentVariableIsSet("TUNEWICK_EXIT_AFTER_FIRST_PAINT");
    if (probing) form.installEventFilter(&probe);
    if (!form.Closed()) {
        if (qEnvironmentVariableIsSet("TUNEWICK_START_MINIMIZED"))
            form.showMinimized();
        else
            form.show();
        if (probing && form.windowHandle()) form.windowHandle()->installEventFilter(&probe);
        // Test hook: asks for the maximised state once shown, as a title bar's button would.
        if (qEnvironmentVariableIsSet("TUNEWICK_ASK_MAXIMISED") && form.windowHandle())
            QTimer::singleShot(500, form.windowHandle(), [&form] {
                form.windowHandle()->setWindowStates(Qt::WindowMaximized);
            });
    }
    const int status = form.Closed() && !form.isVisible() ? 0 : app.exec();
    ending.Detach();
    return status;
}
