// `cmake --install` into a temporary prefix lays out the program, the companion library,
// the help pages, the icons and the desktop data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AudioFileTypes.h"

namespace {

// Without TW_BUILD_DIR the test binary must lie one level below the build folder.
QString BuildDir() {
    const QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : dir;
}

// Runs a tool; returns its exit code, or -1 when it did not finish.
int RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    // Error output is merged in, so a caller that wants empty output also rejects warnings written
    // to standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits up to five minutes. A tool that cannot start, runs out of time or crashes gives -1,
    // which fails the callers' comparison with 0.
    const bool done = p.waitForFinished(300000);
    if (output) *output = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The install runs once for the suite and its tests share the tree. DesktopDataValidates adds
// generated files under share/mime, so a test that lists that folder cannot count on its being as
// installed.
class InstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        QString out;
        // The outcome is only recorded here; SetUp then fails each test with the tool's log before
        // its body runs.
        installed_ = RunTool(TW_CMAKE_COMMAND,
                             {"--install", BuildDir(), "--prefix", prefix_->path()}, &out) == 0;
        log_ = out.toStdString();
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the installed tree from the disk.
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << log_; }

    static QString At(const QString& rel) { return prefix_->path() + "/" + rel; }

    static inline QTemporaryDir* prefix_ = nullptr;
    static inline bool installed_ = false;
    static inline std::string log_;
};

TEST_F(InstallTest, ProgramsAndCompanionLibrary) {
    for (const char* program : {"tunewick", "tunewick-query"}) {
        // A program is installed exactly when the build made it.
        const QFileInfo built(BuildDir() + "/" + program);
        const QFileInfo installed(At(QString("bin/") + program));
        EXPECT_EQ(installed.isFile(), built.isFile()) << program;
        if (built.isFile()) {
            EXPECT_TRUE(installed.isExecutable()) << program;
        }
    }
    // The same rule holds for the libraries: one that the build did not make must be absent from
    // the install too, so false on both sides passes.
    for (const char* library : {"TNWK.dll", "libtunewick-gst.so"}) {
        EXPECT_EQ(QFileInfo(At(QString("lib/tunewick/") + library)).isFile(),
                  QFileInfo(BuildDir() + "/" + library).isFile())
            << library;
    }
}

TEST_F(InstallTest, ManualPages) {
    for (const char* page : {"tunewick.1.gz", "tunewick-query.1.gz"}) {
        QFile file(At(QString("share/man/man1/") + page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        // A page copied under the .gz name without being compressed would fail on these two bytes.
        EXPECT_TRUE(file.read(2) == QByteArray("\x1f\x8b", 2)) << page;  // gzip
    }
}

TEST_F(InstallTest, HelpPages) {
    for (const char* page : {"index.htm", "faq.htm", "general.htm", "quick_keys.htm",
                             "wm_appcommand.htm", "latest.htm", "style.css"}) {
        // An empty page counts as missing.
        const QFileInfo info(At(QString("share/tunewick/help/") + page));
        EXPECT_TRUE(info.isFile() && info.size() > 0) << page;
    }
}

TEST_F(InstallTest, IconsInEverySize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // One arg call replaces both %1 marks, so 16 gives 16x16.
        const QImage icon(At(QString("share/icons/hicolor/%1x%1/apps/tunewick.png").arg(size)));
        // Fatal, because the pixel reads below need a loaded image.
        ASSERT_FALSE(icon.isNull()) << size;
        EXPECT_EQ(icon.size(), QSize(size, size));
        // Drawn, not blank: the centre is opaque and the corner transparent.
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
    }
    EXPECT_TRUE(QFileInfo(At("share/icons/hicolor/scalable/apps/tunewick.svg")).isFile());
}

TEST_F(InstallTest, DesktopEntryOffersThePlayerForEveryAudioType) {
    const QStringList entries =
        QDir(At("share/applications")).entryList({"*.desktop"}, QDir::Files);
    // Fatal, because first() below needs an entry and takes whichever one is there.
    ASSERT_EQ(entries.size(), 1);
    QFile file(At("share/applications/" + entries.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList types;
    // mid(9) skips the nine characters of "MimeType=", and SkipEmptyParts drops the empty piece
    // after a closing semicolon.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            types = QString::fromUtf8(line.mid(9)).split(';', Qt::SkipEmptyParts);
    // A type added to AudioMimeTypes but not to the desktop entry fails here. The size is passed
    // along because a string_view need not end in a null character.
    for (std::string_view type : AudioMimeTypes())
        EXPECT_TRUE(types.contains(QString::fromLatin1(type.data(), qsizetype(type.size()))))
            << type;
}

TEST_F(InstallTest, DesktopDataValidates) {
    const QString desktop = At("share/applications/org.tunewick.Tunewick.desktop");
    const QString mime = At("share/mime/packages/tunewick-twk.xml");
    const QString metainfo = At("share/metainfo/org.tunewick.Tunewick.metainfo.xml");
    for (const QString& f : {desktop, mime, metainfo}) {
        ASSERT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    }

    // The entry offers the player for its own playlists, M3U and PLS.
    QFile entry(desktop);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The semicolon is part of the search, so a longer type with the same beginning does not
    // match.
    for (const char* type : {"application/x-tunewick-playlist;", "audio/x-mpegurl;",
                             "application/vnd.apple.mpegurl;", "audio/x-scpls;"})
        EXPECT_TRUE(text.contains(type)) << type;

    // Both validators pass without a warning.
    QString out;
    // The three tools below may not be installed; each check is then skipped and the test can
    // still pass.
    const QString desktopValidate = QStandardPaths::findExecutable("desktop-file-validate");
    if (!desktopValidate.isEmpty()) {
        EXPECT_EQ(RunTool(desktopValidate, {desktop}, &out), 0) << out.toStdString();
        // The validator can exit with 0 and still print warnings, so its output must be empty as
        // well.
        EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();
    }
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (!appstream.isEmpty()) {
        // With --no-net the links in the metadata are not fetched, so the result does not depend
        // on a network.
        EXPECT_EQ(RunTool(appstream, {"validate", "--no-net", metainfo}, &out), 0)
            << out.toStdString();
        // This tool also prints text on success, so warnings and errors are looked for by their
        // prefixes.
        EXPECT_FALSE(out.contains("W: ") || out.contains("E: ")) << out.toStdString();
    }

    // The MIME package compiles into a database that knows the playlist glob.
    const QString updateMime = QStandardPaths::findExecutable("update-mime-database");
    if (!updateMime.isEmpty()) {
        // The argument is the folder above packages; the tool writes globs2 into it, which is read
        // next.
        ASSERT_EQ(RunTool(updateMime, {At("share/mime")}, &out), 0) << out.toStdString();
        QFile globs(At("share/mime/globs2"));
        ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
        // A globs2 line is weight, type and glob with colons between them; the search leaves out
        // the weight.
        EXPECT_TRUE(globs.readAll().contains("application/x-tunewick-playlist:*.twk"));
    }
}

}  // namespace
