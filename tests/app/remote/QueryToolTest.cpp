// tunewick-query end to end, against a small in-test player that answers like the real one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <optional>
#include <string>

#include "CopyDataChannel.h"
#include "RemoteQuery.h"

namespace {

// A set, non-empty TW_BUILD_DIR wins; otherwise the tool is expected one folder above the test
// program's own.
QString ToolPath() {
    QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + "/..";
    return dir + "/tunewick-query";
}

struct ToolRun {
    // Stays -1 when the tool does not start or crashes, so it cannot be confused with the 0, 1 and
    // 2 that the tests expect.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 pid = 0;
};

// Runs the tool while this thread keeps serving the in-test player.
ToolRun RunTool(const QStringList& args) {
    QProcess process;
    process.start(ToolPath(), args);
    ToolRun run;
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << ToolPath().toStdString();
        return run;
    }
    // Taken while the tool runs, because QProcess reports 0 once the process has ended, and
    // PrintsThePlayersReply needs it to work out the reply title.
    run.pid = process.processId();
    // qWaitFor keeps the event loop turning. A blocking waitForFinished would leave the request
    // unserved, and the tool would get no reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// SetUp installs the handler but does not call Listen, so each test decides whether and when a
// player can be found. The handler notes the request, then sends the reply to the class and title
// named in it, as long as answer_ is true.
class QueryTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(ToolPath()).isExecutable()) << ToolPath().toStdString();
        player_.OnCopyData = [this](const QByteArray& data) {
            // Stored before answer_ is looked at, so a test with a silent player can still prove
            // that the request arrived.
            lastRequest_ = ParseQueryRequest(std::string_view(data.constData(), data.size()));
            if (!lastRequest_ || !answer_) return;
            const std::string text = QueryReplyText(lastRequest_->word, " My Song", path_, mode_);
            // The extra byte sends the terminating NUL, which c_str() guarantees, along with the
            // text.
            const QByteArray reply(text.c_str(), qsizetype(text.size() + 1));
            replyFound_ = SendCopyData(lastRequest_->className, lastRequest_->title, reply, 2000);
        };
    }

    CopyDataServer player_{kPlayerWindowClass, kPlayerWindowTitle};
    // Spaces and two-byte UTF-8 characters have to reach the tool's output byte for byte.
    std::string path_ = "/music/a b/\xc3\xa9t\xc3\xa9.ogg";
    // Mode 5 is the one reported as "Paused" in the PLAYER_STATUS case.
    uint8_t mode_ = 5;
    bool answer_ = true;
    std::optional<QueryRequest> lastRequest_;
    bool replyFound_ = false;
};

TEST_F(QueryTool, PrintsThePlayersReply) {
    ASSERT_TRUE(player_.Listen());
    const struct {
        const char* word;
        QueryWord parsed;
        QByteArray expected;
    } cases[] = {
        {"TRACK_NAME", QueryWord::TrackName, "REQUESTED::_TRACK_NAME  My Song\n"},
        {"TRACK_PATH", QueryWord::TrackPath,
         "REQUESTED::_TRACK_PATH /music/a b/\xc3\xa9t\xc3\xa9.ogg\n"},
        {"PLAYER_STATUS", QueryWord::PlayerStatus, "REQUESTED::_PLAYER_STATUS Paused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Without this, the request left by the previous word could satisfy the has_value check
        // below.
        lastRequest_.reset();
        const ToolRun run = RunTool({c.word});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.expected);
        ASSERT_TRUE(lastRequest_.has_value());
        EXPECT_EQ(lastRequest_->word, c.parsed);
        EXPECT_EQ(lastRequest_->className, "TunewickQuery");
        EXPECT_EQ(lastRequest_->title, "tunewick-query-" + std::to_string(run.pid));
        EXPECT_TRUE(replyFound_);
        // The tool took its reply endpoint away with it.
        EXPECT_FALSE(
            QFileInfo::exists(CopyDataEndpoint(lastRequest_->className, lastRequest_->title)));
    }
}

TEST_F(QueryTool, NoPlayerOrNoReplyFails) {
    // Nothing listens yet, which gives "not running". The second half listens but stays silent,
    // which gives "no reply"; both end with exit code 1.
    ToolRun run = RunTool({"PLAYER_STATUS"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("not running")) << run.err.toStdString();

    ASSERT_TRUE(player_.Listen());
    answer_ = false;
    run = RunTool({"PLAYER_STATUS"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no reply")) << run.err.toStdString();
    EXPECT_TRUE(lastRequest_.has_value());
}

TEST_F(QueryTool, UsageAndHelp) {
    // No player listens here, so exit code 2 instead of 1 shows that the arguments are refused
    // before a player is looked for. Words are case-sensitive and must match in full.
    const QStringList bad[] = {{}, {"track_name"}, {"TRACK"}, {"TRACK_NAME", "extra"}, {"-x"}};
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("Usage: tunewick-query"));
    }
    for (const char* option : {"--help", "-h"}) {
        const ToolRun help = RunTool({option});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_TRUE(help.out.startsWith("Usage: tunewick-query")) << option;
        EXPECT_TRUE(help.err.isEmpty()) << option;
    }
}

}  // namespace
