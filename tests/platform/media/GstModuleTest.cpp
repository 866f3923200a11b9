// The program's way to GStreamer: nothing of it is loaded until the first open, which
// loads the module. This binary links neither GStreamer nor the linked-in backend.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "GstBackend.h"
#include "GstMediaDevice.h"

namespace {

bool GstreamerLoaded() {
    void* handle = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// One second of a 440 Hz tone, 8 kHz mono 16-bit PCM.
QByteArray ToneWav() {
    constexpr int kRate = 8000;
    QByteArray pcm;
    for (int i = 0; i < kRate; ++i) {
        const auto s = qint16(8000 * std::sin(2 * M_PI * 440 * i / kRate));
        pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
    }
    auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    return "RIFF" + le(36 + pcm.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(pcm.size(), 4) +
           pcm;
}

TEST(GstModule, LoadedByTheFirstOpenOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("tone.wav");
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToneWav());
    f.close();

    GstMediaDevice device;
    device.SetAudioSinkDescription("fakesink sync=true");
    device.SetOpenWait(std::chrono::seconds(30));
    std::vector<NotifyCode> notes;
    device.SetNotifyHandler([&](std::uint16_t, NotifyCode code) { notes.push_back(code); });

    // Without the module nothing plays, and nothing breaks.
    GstBackend::SetModulePathsForTesting({dir.filePath("missing.so").toStdString()});
    EXPECT_EQ(device.Open(wav.toStdString(), ""), 0);
    EXPECT_FALSE(GstreamerLoaded());

    GstBackend::SetModulePathsForTesting({TW_GST_MODULE});
    const std::uint16_t id = device.Open(wav.toStdString(), "");
    ASSERT_NE(id, 0);
    EXPECT_TRUE(GstreamerLoaded());
    EXPECT_NEAR(double(device.Length(id)), 1000.0, 50.0);
    device.Play(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notes.empty(); }, 5000));
    EXPECT_EQ(notes, std::vector<NotifyCode>{NotifyCode::Successful});
    device.Close(id);
}

}  // namespace
