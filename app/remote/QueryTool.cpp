// tunewick-query: asks the running player for its track name, track path or status and
// prints the reply.
#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "CopyDataChannel.h"

namespace {

constexpr int kReplyTimeoutMs = 10000;
constexpr const char* kReplyClass = "TunewickQuery";

const char* const kUsage =
    "Usage: tunewick-query TRACK_NAME|TRACK_PATH|PLAYER_STATUS\n"
    "Asks the running Tunewick player and prints its reply.\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n";

// The match is exact and case-sensitive, so each word let through is one ParseQueryRequest knows.
bool IsWord(const std::string& arg) {
    return arg == "TRACK_NAME" || arg == "TRACK_PATH" || arg == "PLAYER_STATUS";
}

}  // namespace

int main(int argc, char** argv) {
    // Options count only as the sole argument: with more, argc is not 2, option stays empty and
    // the usage error below returns 2.
    const std::string option = argc == 2 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (option == "--version" || option == "-V") {
        std::fputs("tunewick-query " TW_VERSION "\n", stdout);
        return 0;
    }
    if (argc != 2 || !IsWord(argv[1])) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);

    // The process id in the title keeps the replies of two queries running at once apart.
    const std::string title =
        "tunewick-query-" + std::to_string(QCoreApplication::applicationPid());
    CopyDataServer replyWindow(kReplyClass, title);
    bool replied = false;
    QByteArray reply;
    replyWindow.OnCopyData = [&](const QByteArray& data) {
        if (replied) return;
        replied = true;
        const auto nul = data.indexOf('\0');
        reply = nul < 0 ? data : data.left(nul);
    };
    // Has to listen before the request goes out, as the player answers to this class and title.
    if (!replyWindow.Listen()) {
        std::fputs("tunewick-query: cannot open a reply socket in the runtime folder\n", stderr);
        return 1;
    }

    // For TRACK_NAME and process 4242 this gives "REQUEST: TRACK_NAME,TunewickQuery
    // |tunewick-query-4242". The blank before the bar is needed: ParseQueryRequest drops the
    // character there when it cuts out the class.
    const std::string request =
        std::string("REQUEST: ") + argv[1] + "," + kReplyClass + " |" + title;
    const QByteArray data(request.c_str(), qsizetype(request.size() + 1));  // with its NUL
    bool found = false;
    const bool delivered =
        SendCopyData(kPlayerWindowClass, kPlayerWindowTitle, data, kReplyTimeoutMs, &found);
    if (!found) {
        std::fputs("tunewick-query: Tunewick is not running\n", stderr);
        return 1;
    }
    if (!delivered) {
        std::fputs("tunewick-query: the player did not answer in time\n", stderr);
        return 1;
    }
    // The flag, not the reply's length, tells silence from an empty reply. No event loop runs
    // after the send, so the reply has to come in while SendCopyData waits.
    if (!replied) {
        std::fputs("tunewick-query: the player sent no reply\n", stderr);
        return 1;
    }
    std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
