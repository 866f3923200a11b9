// One QApplication for every test binary, on the offscreen platform with private XDG
// folders, so widget tests run real widgets without a display.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {
void EnsurePrivateFolder(const char* var, QTemporaryDir& base, const char* sub) {
    const char* v = std::getenv(var);
    if (v && *v) return;
    const QString path = base.path() + "/" + sub;
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(var, path.toLocal8Bit());
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QTemporaryDir base;
    EnsurePrivateFolder("XDG_CONFIG_HOME", base, "config");
    EnsurePrivateFolder("XDG_DATA_HOME", base, "data");
    EnsurePrivateFolder("XDG_RUNTIME_DIR", base, "runtime");
    EnsurePrivateFolder("XDG_CACHE_HOME", base, "cache");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
