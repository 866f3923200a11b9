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
#include "DescriptorLimit.h"
#include "DisplayWatch.h"
#include "FontPrewarm.h"
#include "HeapArenas.h"
#include "InstanceHandover.h"
#include "TFrmMain.h"
#include "TerminationSignals.h"
#include "WindowSystem.h"

namespace {
constexpr int kHandoverTimeoutMs = 5000;
constexpr int kModalRetryMs = 20;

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
            if (form_) form_->FormClose();
        });
    }

    // The form exists from here on; a signal that came while it was being made closes it.
    void Attach(TFrmMain* form) {
        form_ = form;
        if (pending_) CloseForm();
    }
    void Detach() { form_ = nullptr; }

  private:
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

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerWithoutPlayer(CommandLine::Parse(Arguments(argc, argv)));
    if (answered >= 0) return answered;

    RaiseDescriptorLimit();
    ShareOneHeapArena();  // before the first thread (the font warm-up's)
    FontPrewarm fonts;
    DisplayWatch::BeginOpening("tunewick", CommandLine::kExitNoDisplay);
    PrepareWindowSystem();
    QApplication app(argc, argv);
    CloseOnEnd ending(app);
    QApplication::setApplicationName(QStringLiteral("tunewick"));
    QApplication::setDesktopFileName(QStringLiteral(TW_APP_ID));
    // The player ends only through its own close paths, never because the last visible
    // window (a box shown while the form is in the tray) closed.
    QApplication::setQuitOnLastWindowClosed(false);

    // The application object took its own options out of argv.
    CommandLine line = CommandLine::Parse(Arguments(argc, argv));
    line.MakeFilesAbsolute(WorkingFolder());
    if (!line.newInstance) {
        const std::optional<std::string> playlist =
            line.files.empty() ? std::nullopt : std::optional<std::string>(line.files.back());
        switch (HandToRunningPlayer(playlist, kHandoverTimeoutMs)) {
            case HandoverResult::Delivered:
                return CommandLine::kExitOk;
            case HandoverResult::NoAnswer:
                std::fputs("tunewick: the running player does not answer; starting another\n",
                           stderr);
                break;
            case HandoverResult::NoPlayer:
                break;
        }
    }
    fonts.Wait();
    TFrmMain form(nullptr, line.files);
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
    }
    const int status = form.Closed() && !form.isVisible() ? 0 : app.exec();
    ending.Detach();
    return status;
}
