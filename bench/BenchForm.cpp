#include "BenchForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "GstMediaDevice.h"
#include "SoundProbe.h"
#include "TFrmMain.h"
#include "TNWK_DLL.h"

namespace {
BenchForm* instance = nullptr;
}  // namespace

BenchForm& BenchForm::Get() {
    if (!instance) instance = new BenchForm;
    return *instance;
}

void BenchForm::Release() {
    delete instance;
    instance = nullptr;
}

BenchForm::BenchForm() {
    PrepareEnvironment(home_);
    device_ = std::make_shared<GstMediaDevice>();
    // On a sound server (scripts/bench.sh starts one) the device plays through it, as the
    // program does; otherwise a fake sink keeps real time.
    if (SoundProbe::MonitorFromEnvironment().empty())
        device_->SetAudioSinkDescription("fakesink sync=true");
    form_ = std::make_unique<TFrmMain>(device_);
    form_->show();
    // Past the 500 ms reveal, so its repaints stay out of the figures.
    Pump(700);
}

BenchForm::~BenchForm() {
    form_.reset();
    SetCompanionLibrarySearchPathsForTesting({});
}

std::string BenchForm::Folder(const std::string& sub) const {
    const QString path = home_.filePath(QString::fromStdString(sub));
    QDir().mkpath(path);
    return path.toStdString();
}

void BenchForm::PrepareEnvironment(const QTemporaryDir& dir) {
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    QDir().mkpath(dir.filePath("config/tunewick"));
    QFile config(QString::fromStdString(TFrmMain::ConfigFilePath()));
    if (config.open(QIODevice::WriteOnly)) config.write("VOL=0\r\n");
    // The benchmarks sit in <build>/bench; the program's folder is <build>.
    const QString library = QCoreApplication::applicationDirPath() + "/../TNWK.dll";
    SetCompanionLibrarySearchPathsForTesting({QFile::encodeName(library).toStdString()});
}

void BenchForm::Pump(int ms) {
    QTest::qWait(ms);
}

long BenchForm::ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}
