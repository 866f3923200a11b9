// One QApplication for every test binary, on the offscreen platform with private XDG
// folders, so widget tests run real widgets without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
void EnsurePrivateFolder(const char* var, QTemporaryDir& base, const char* sub,
                         bool evenIfSet = false) {
    const char* v = std::getenv(var);
    if (v && *v && !evenIfSet) return;
    const QString path = base.path() + "/" + sub;
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(var, path.toLocal8Bit());
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QTemporaryDir base;
    EnsurePrivateFolder("XDG_CONFIG_HOME", base, "config");
    EnsurePrivateFolder("XDG_DATA_HOME", base, "data");
    // The query socket lives here: test binaries that run at once must not meet.
    EnsurePrivateFolder("XDG_RUNTIME_DIR", base, "runtime", true);
    EnsurePrivateFolder("XDG_CACHE_HOME", base, "cache");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
