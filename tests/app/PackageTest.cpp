// `make package`: the Debian package built from the build tree holds the installed layout
// under /usr, names its dependencies, passes lintian without errors or warnings, and its
// binaries carry the hardening Debian expects.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString BuildDir() {
    const QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : dir;
}

// Runs a tool; its exit code, or -1 when it did not finish. Output on stdout only.
int RunTool(const QString& program, const QStringList& args, QString* output,
            QString* errors = nullptr) {
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(300000);
    *output = QString::fromUtf8(p.readAllStandardOutput());
    if (errors) *errors = QString::fromUtf8(p.readAllStandardError());
    return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class PackageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("dpkg-deb").isEmpty()) return;
        out_ = new QTemporaryDir;
        const QString cpack = QFileInfo(TW_CMAKE_COMMAND).absolutePath() + "/cpack";
        QString out, err;
        const int status = RunTool(
            cpack, {"-G", "DEB", "--config", BuildDir() + "/CPackConfig.cmake", "-B", out_->path()},
            &out, &err);
        log_ = (out + err).toStdString();
        const QStringList debs = QDir(out_->path()).entryList({"tunewick_*.deb"}, QDir::Files);
        if (status == 0 && debs.size() == 1) deb_ = out_->filePath(debs.front());
    }
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
    }
    void SetUp() override {
        if (!out_) GTEST_SKIP() << "dpkg-deb is not installed (scripts/install-deps.sh)";
        ASSERT_FALSE(deb_.isEmpty()) << log_;
    }

    static QString Field(const QString& name) {
        QString out;
        RunTool("dpkg-deb", {"--field", deb_, name}, &out);
        return out.trimmed();
    }

    static inline QTemporaryDir* out_ = nullptr;
    static inline QString deb_;
    static inline std::string log_;
};

TEST_F(PackageTest, FileListIsTheInstalledLayoutUnderUsr) {
    QString listing;
    ASSERT_EQ(RunTool("dpkg-deb", {"--contents", deb_}, &listing), 0);
    QStringList files;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root  1234 2026-12-16 12:00 ./usr/bin/tunewick"
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(parts.size(), 6) << line.toStdString();
        EXPECT_EQ(parts[1], "root/root") << line.toStdString();
        const QString path = parts[5];
        EXPECT_TRUE(path == "./" || path.startsWith("./usr/")) << path.toStdString();
        if (!line.startsWith('d')) files << path.mid(1);
    }
    const char* expected[] = {
        "/usr/bin/tunewick",
        "/usr/bin/tunewick-query",
        "/usr/lib/tunewick/TNWK.dll",
        "/usr/lib/tunewick/libtunewick-gst.so",
        "/usr/share/tunewick/help/index.htm",
        "/usr/share/tunewick/help/quick_keys.htm",
        "/usr/share/applications/org.tunewick.Tunewick.desktop",
        "/usr/share/metainfo/org.tunewick.Tunewick.metainfo.xml",
        "/usr/share/mime/packages/tunewick-twk.xml",
        "/usr/share/icons/hicolor/48x48/apps/tunewick.png",
        "/usr/share/icons/hicolor/scalable/apps/tunewick.svg",
        "/usr/share/man/man1/tunewick.1.gz",
        "/usr/share/man/man1/tunewick-query.1.gz",
        "/usr/share/doc/tunewick/copyright",
        "/usr/share/doc/tunewick/changelog.gz",
    };
    for (const char* file : expected) EXPECT_TRUE(files.contains(file)) << file;
    // Nothing of the build tree or the tests travels along.
    for (const QString& file : files) {
        EXPECT_FALSE(file.contains("/tests/") || file.contains("CMake") || file.endsWith(".a"))
            << file.toStdString();
    }
}

TEST_F(PackageTest, ControlFieldsNameTheDependencies) {
    EXPECT_EQ(Field("Package"), "tunewick");
    EXPECT_EQ(Field("Version"), TW_VERSION);
    EXPECT_EQ(Field("Section"), "sound");
    QString arch;
    RunTool("dpkg", {"--print-architecture"}, &arch);
    EXPECT_EQ(Field("Architecture"), arch.trimmed());
    EXPECT_TRUE(Field("Maintainer").contains('@'));
    EXPECT_TRUE(Field("Description").startsWith("small skinned audio player\n"));
    const QString depends = Field("Depends");
    // Computed from the binaries, plus the plug-ins that playback loads at run time.
    for (const char* dependency : {"libc6", "libqt6widgets6", "libqt6dbus6", "libgstreamer1.0-0",
                                   "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good"})
        EXPECT_TRUE(depends.contains(dependency)) << dependency << " in " << depends.toStdString();
    EXPECT_TRUE(Field("Recommends").contains("qt6-wayland"));
}

TEST_F(PackageTest, LintianFindsNoErrorsOrWarnings) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build is no package to ship";
#endif
    const QString lintian = QStandardPaths::findExecutable("lintian");
    if (lintian.isEmpty()) GTEST_SKIP() << "lintian is not installed (scripts/install-deps.sh)";
    QString out, err;
    EXPECT_EQ(RunTool(lintian, {"--fail-on", "error,warning", "--no-tag-display-limit", deb_}, &out,
                      &err),
              0)
        << out.toStdString() << err.toStdString();
    for (const char* kind : {"E: ", "W: "})
        EXPECT_FALSE(out.contains(QString("\n") + kind) || out.startsWith(kind))
            << out.toStdString();
}

// Stack protector, fortified functions, read-only relocations bound at start, PIE: for
// the programs and for the libraries the program loads. Control-flow marking is left out:
// the linker drops it when any object it links lacks it. Every binary is built with
// fortification; only those that make a call of a size known when compiled get a
// checked one, which is what the tool looks for.
TEST_F(PackageTest, BinariesAreHardened) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build is no package to ship";
#endif
    const QString check = QStandardPaths::findExecutable("hardening-check");
    if (check.isEmpty())
        GTEST_SKIP() << "hardening-check is not installed (scripts/install-deps.sh)";
    QTemporaryDir root;
    QString out, err;
    ASSERT_EQ(RunTool("dpkg-deb", {"-x", deb_, root.path()}, &out, &err), 0) << err.toStdString();
    const struct {
        const char* file;
        bool fortifiedCalls;
    } binaries[] = {
        {"usr/bin/tunewick", true},
        {"usr/bin/tunewick-query", false},
        {"usr/lib/tunewick/TNWK.dll", true},
        {"usr/lib/tunewick/libtunewick-gst.so", false},
    };
    for (const auto& b : binaries) {
        SCOPED_TRACE(b.file);
        QStringList args{"--nocfprotection"};
        if (!b.fortifiedCalls) args << "--nofortify";
        // Its status fails any check that applies (PIE does not to a library).
        EXPECT_EQ(RunTool(check, args << root.filePath(b.file), &out, &err), 0)
            << out.toStdString() << err.toStdString();
    }
}

}  // namespace
