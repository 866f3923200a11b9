#pragma once
// Where the tests find the built companion library and its stand-in without exports.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <string>

inline QString BuildDir() {
    const QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    return dir.isEmpty() ? QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..") : dir;
}

inline std::string CompanionLibraryPath() {
    return QFile::encodeName(BuildDir() + "/TNWK.dll").toStdString();
}

inline std::string BareCompanionLibraryPath() {
    return QFile::encodeName(BuildDir() + "/tests/bare-companion/TNWK.dll").toStdString();
}
