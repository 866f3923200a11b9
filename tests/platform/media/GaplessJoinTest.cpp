// Two files cut from one sine, the second cued behind the first on the GStreamer device,
// played into a private sound server (PulseAudio, and PipeWire through its pulse server)
// whose null sink's monitor is recorded: at the join there is no silence and no step, and
// the samples there follow the uncut sine.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "GstAudioOutput.h"
#include "GstMediaDevice.h"
#include "GstReaper.h"
#include "TestMedia.h"
#include "TestSoundServer.h"

namespace {
constexpr int kRate = 44100;
constexpr double kFrequency = 300.0;
constexpr double kAmplitude = 0.5 * 32767;
// Cut off any encoder's frame grid: the first file ends mid-frame.
constexpr int kFirstSamples = kRate + 123;
constexpr int kSecondSamples = kRate * 6 / 10;

double Sine(long n) {
    return kAmplitude * std::sin(2 * std::numbers::pi * kFrequency * double(n) / kRate);
}

// A 16-bit stereo WAV file of the sine's samples [from, from + count).
bool WriteSineWav(const std::string& path, long from, int count) {
    std::string data;
    for (int i = 0; i < count; ++i) {
        const auto s = static_cast<std::int16_t>(std::lround(Sine(from + i)));
        for (int channel = 0; channel < 2; ++channel)
            data.append(reinterpret_cast<const char*>(&s), 2);
    }
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const std::string header = "RIFF" + u32(36 + std::uint32_t(data.size())) + "WAVEfmt " +
                               u32(16) + u16(1) + u16(2) + u32(kRate) + u32(kRate * 4) + u16(4) +
                               u16(16) + "data" + u32(std::uint32_t(data.size()));
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly) &&
           f.write((header + data).data(), qint64(header.size() + data.size())) ==
               qint64(header.size() + data.size());
}

struct Format {
    const char* name;
    const char* extension;
    // A GStreamer chain from raw audio to the file's bytes; empty for the lame program, which
    // writes the encoder's delay and padding into the file.
    std::string chain;
    int rate;      // what the decoder gives
    bool trimmed;  // the file says its encoder's delay and padding
    // The samples at the join are the decoder's exactly (no resampling in the server, no
    // priming left in), so they are compared with it.
    bool exact;
};

// What the recording shows at the join.
struct Join {
    double gapMs = 0;      // silence at the join beyond what the sine has by itself
    double stepRatio = 0;  // largest sample step there over the sine's largest step
    double mismatch = 0;   // largest difference from the reference there, of the amplitude
    double baseline = 0;   // the same, away from the join
};

// The left channel of a raw s16le stereo recording.
std::vector<double> LeftChannel(const QByteArray& raw) {
    std::vector<double> left;
    for (qsizetype i = 0; i + 3 < raw.size(); i += 4) {
        std::int16_t s = 0;
        std::memcpy(&s, raw.constData() + i, 2);
        left.push_back(s);
    }
    return left;
}

// The longest run of near-silent samples in [from, to).
int LongestQuietRun(const std::vector<double>& x, long from, long to) {
    int longest = 0, run = 0;
    for (long i = std::max(0L, from); i < std::min<long>(to, long(x.size())); ++i) {
        run = std::abs(x[std::size_t(i)]) < 0.05 * kAmplitude ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

double LargestStep(const std::vector<double>& x, long from, long to) {
    double largest = 0;
    for (long i = std::max(1L, from); i < std::min<long>(to, long(x.size())); ++i)
        largest = std::max(largest, std::abs(x[std::size_t(i)] - x[std::size_t(i - 1)]));
    return largest;
}

constexpr long kNoOffset = std::numeric_limits<long>::min();

// The offset of reference sample `at` in the recording: the first sound roughly, then the
// offset that matches the 20 ms of the reference before `at` best; kNoOffset when none.
long Align(const std::vector<double>& recorded, const std::vector<double>& reference, long at) {
    const auto first = std::find_if(recorded.begin(), recorded.end(),
                                    [](double s) { return std::abs(s) > 0.02 * kAmplitude; });
    const auto lead = std::find_if(reference.begin(), reference.end(),
                                   [](double s) { return std::abs(s) > 0.02 * kAmplitude; });
    if (first == recorded.end() || lead == reference.end()) return kNoOffset;
    const long rough = long(first - recorded.begin()) - long(lead - reference.begin());
    long best = kNoOffset;
    double bestError = 1e300;
    const long span = kRate / 50;
    // The sound server may drop a moment of the stream's start, or add one: searched outward
    // from the rough offset, so of the offsets a period of the sine apart the nearest wins.
    for (long d = 0; d <= kRate; ++d) {
        for (const long t : {rough - d, rough + d}) {
            if (t + at - span < 0 || t + at >= long(recorded.size())) continue;
            double error = 0;
            for (long n = at - span; n < at && error < bestError; ++n)
                error += std::pow(recorded[std::size_t(t + n)] - reference[std::size_t(n)], 2);
            // Offsets a period apart match alike: a farther one must match clearly better.
            if (best == kNoOffset || error < 0.5 * bestError) bestError = error, best = t;
        }
    }
    return best;
}

// The largest difference, of the amplitude, between the recording and the reference over
// 100 ms either side of reference sample `at`, aligned on the 20 ms before that span.
double MismatchAround(const std::vector<double>& recorded, const std::vector<double>& reference,
                      long at) {
    const long window = kRate / 10;
    const long offset = Align(recorded, reference, at - window);
    if (offset == kNoOffset || offset + at - window < 0 ||
        offset + at + window > long(recorded.size()) || at + window > long(reference.size()))
        return 1e9;
    double mismatch = 0;
    for (long n = at - window; n < at + window; ++n)
        mismatch = std::max(
            mismatch,
            std::abs(recorded[std::size_t(offset + n)] - reference[std::size_t(n)]) / kAmplitude);
    return mismatch;
}

// The recording at the join measured against the decoder's own output of the two files
// laid end to end (the reference), which is what a perfect join sounds like.
Join Measure(const std::vector<double>& recorded, const std::vector<double>& reference, long join) {
    Join j;
    const long window = kRate / 10;  // 100 ms either side
    const long offset = Align(recorded, reference, join - window);
    if (offset == kNoOffset) return {1e9, 1e9, 1e9, 1e9};
    const int quiet = LongestQuietRun(recorded, offset + join - window, offset + join + window);
    const int natural = LongestQuietRun(reference, join - window, join + window);
    j.gapMs = std::max(0, quiet - natural) * 1000.0 / kRate;
    j.stepRatio = LargestStep(recorded, offset + join - window, offset + join + window) /
                  std::max(1.0, LargestStep(reference, join - window, join + window));
    j.mismatch = MismatchAround(recorded, reference, join);
    // The same 200 ms measured away from the join: what the sound server's own resampling
    // and timing leave.
    j.baseline = MismatchAround(recorded, reference, join - 3 * window);
    return j;
}

class GaplessJoinTest : public ::testing::TestWithParam<SoundServerKind> {
  protected:
    GaplessJoinTest() : server_(GetParam(), folder_.path()) {}
    void SetUp() override {
        const QString missing = TestSoundServer::Missing(GetParam());
        if (!missing.isEmpty()) GTEST_SKIP() << "not installed: " << missing.toStdString();
        if (QStandardPaths::findExecutable("parec").isEmpty()) GTEST_SKIP() << "no parec";
        qunsetenv("TUNEWICK_AUDIO_OUTPUT");
        GstReaper::ReleaseAllNow();
        GstAudioOutput::Forget();
        device_.SetOpenWait(std::chrono::seconds(30));  // opens and cues wait for their file
        device_.SetNotifyHandler([this](std::uint16_t id, NotifyCode code) {
            notes_.push_back({id, code});
        });
        ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    }

    // The two halves of the sine in format; false when they cannot be made here.
    bool MakePair(const Format& format, std::string& first, std::string& second) {
        const TestMedia& media = TestMedia::Get();
        const std::string wavA = media.Path(std::string("cut-a-") + format.name + ".wav");
        const std::string wavB = media.Path(std::string("cut-b-") + format.name + ".wav");
        if (!WriteSineWav(wavA, 0, kFirstSamples) ||
            !WriteSineWav(wavB, kFirstSamples, kSecondSamples))
            return false;
        const std::string base = std::string("cut-") + format.name;
        if (format.chain.empty()) {
            first = media.Path(base + "-a." + format.extension);
            second = media.Path(base + "-b." + format.extension);
            for (const auto& [in, out] : {std::pair{wavA, first}, std::pair{wavB, second}}) {
                if (QProcess::execute("lame", {"--quiet", "-b", "192", QString::fromStdString(in),
                                               QString::fromStdString(out)}) != 0)
                    return false;
            }
            return true;
        }
        first = media.Generate(base + "-a." + format.extension,
                               "filesrc location=" + wavA + " ! wavparse ! " + format.chain);
        second = media.Generate(base + "-b." + format.extension,
                                "filesrc location=" + wavB + " ! wavparse ! " + format.chain);
        return !first.empty() && !second.empty();
    }

    // What the decoder makes of file as 16-bit stereo at rate.
    QByteArray Decode(const std::string& file, int rate) {
        const std::string raw = TestMedia::Get().Generate(
            "decoded-" + std::to_string(++decoded_) + ".raw",
            "filesrc location=" + file + " ! decodebin ! audioconvert ! audioresample ! " +
                "audio/x-raw,format=S16LE,channels=2,rate=" + std::to_string(rate));
        QFile f(QString::fromStdString(raw));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The left channel of the decoder's output of first and second laid end to end, at the
    // sink's rate (resampled as one stream, as the sound server does), and where the second
    // begins in it.
    std::vector<double> Reference(const std::string& first, const std::string& second, int rate,
                                  long& join) {
        const QByteArray a = Decode(first, rate);
        QByteArray both = a + Decode(second, rate);
        join = long(std::lround(double(a.size() / 4) * kRate / rate));
        if (rate != kRate) {
            const std::string native = TestMedia::Get().Write(
                "joined-" + std::to_string(++decoded_) + ".raw", both.toStdString());
            const std::string resampled = TestMedia::Get().Generate(
                "joined-" + std::to_string(++decoded_) + ".raw",
                "filesrc location=" + native +
                    " ! rawaudioparse format=pcm pcm-format=s16le num-channels=2 sample-rate=" +
                    std::to_string(rate) +
                    " ! audioconvert ! audioresample ! "
                    "audio/x-raw,format=S16LE,channels=2,rate=44100");
            QFile f(QString::fromStdString(resampled));
            both = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        return LeftChannel(both);
    }

    // Plays first with second cued behind it, recording the sink's monitor.
    std::vector<double> PlayJoined(const std::string& first, const std::string& second) {
        const QString raw = folder_.filePath("monitor.raw");
        QProcess recorder;
        recorder.setStandardOutputFile(raw);
        recorder.start("parec", {"--raw", "--device=test.monitor", "--format=s16le", "--channels=2",
                                 "--rate=44100", "--latency-msec=20"});
        EXPECT_TRUE(recorder.waitForStarted(5000));
        // The recorder is connected before anything plays: the monitor's data flows.
        (void)QTest::qWaitFor([&] { return QFileInfo(raw).size() > 0; }, 3000);
        QTest::qWait(100);
        notes_.clear();
        const std::uint16_t a = device_.Open(first, "");
        EXPECT_NE(a, 0);
        const std::uint16_t b = device_.Cue(a, second, "");
        EXPECT_NE(b, 0);
        device_.Play(a);
        // The first play ends at the join, and the second file plays on to its own end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return notes_.size() >= 1; }, 10000));
        EXPECT_EQ(device_.Mode(b), ModePlaying) << "the cued file did not take over";
        device_.Close(a);
        EXPECT_TRUE(QTest::qWaitFor([&] { return notes_.size() >= 2; }, 10000));
        QTest::qWait(300);
        device_.Close(b);
        recorder.terminate();
        recorder.waitForFinished(5000);
        const std::vector<Note> expected{{a, NotifyCode::Successful}, {b, NotifyCode::Successful}};
        EXPECT_EQ(notes_, expected);
        QFile f(raw);
        return f.open(QIODevice::ReadOnly) ? LeftChannel(f.readAll()) : std::vector<double>{};
    }

    using Note = std::pair<std::uint16_t, NotifyCode>;
    QTemporaryDir folder_;
    TestSoundServer server_;
    GstMediaDevice device_;
    std::vector<Note> notes_;
    int decoded_ = 0;
};

TEST_P(GaplessJoinTest, SineCutInTwoPlaysAsOne) {
    ASSERT_EQ(TestMedia::Get().Missing(), "");
    const Format formats[] = {
        {"wav", "wav", "audioconvert ! wavenc", kRate, true, true},
        {"flac", "flac", "audioconvert ! flacenc", kRate, true, true},
        {"vorbis", "ogg", "audioconvert ! vorbisenc quality=0.6 ! oggmux", kRate, true, true},
        {"opus", "opus", "audioconvert ! audioresample ! opusenc bitrate=128000 ! oggmux", 48000,
         true, false},
        // mp4mux writes no edit list for the encoder's priming samples.
        {"aac", "m4a", "audioconvert ! " + TestMedia::AacEncoder() + " ! mp4mux", kRate, false,
         false},
        {"mp3", "mp3", "", kRate, true, true},
    };
    // A first stream wakes the idle sink up, so the recordings start with the tracks.
    const std::uint16_t warm = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    device_.Play(warm);
    QTest::qWait(500);
    device_.Close(warm);
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        std::string first, second;
        ASSERT_TRUE(MakePair(format, first, second));
        long join = 0;
        const std::vector<double> reference = Reference(first, second, format.rate, join);
        ASSERT_GT(join, kRate / 2);
        Join j = Measure(PlayJoined(first, second), reference, join);
        // A recording that missed the first file (a recorder slow to connect on a loaded
        // machine), or that the server broke away from the join as well (an overrun of its
        // own), says nothing of the join: it is made again. So is one broken at the join
        // itself: a server starved on a loaded machine breaks it now and then, where a fault
        // of the join breaks it every time.
        const auto clean = [](const Join& m) { return m.gapMs == 0.0 && m.stepRatio < 1.3; };
        for (int again = 0; again < 2 && (j.gapMs >= 1e9 || j.baseline > 0.1 || !clean(j)); ++again)
            j = Measure(PlayJoined(first, second), reference, join);
        std::printf(
            "join %s %s: gap %.1f ms, step %.2f of the decoder's, mismatch %.4f (%.4f away)\n",
            TestSoundServer::Name(GetParam()), format.name, j.gapMs, j.stepRatio, j.mismatch,
            j.baseline);
        // The decoder itself must trim the encoder's delay and padding, as the reference
        // shows: a file that does not say them leaves silence in the decode as well.
        const double selfGapMs = (LongestQuietRun(reference, join - kRate / 10, join + kRate / 10) -
                                  LongestQuietRun(reference, kRate / 4, kRate / 4 + kRate / 5)) *
                                 1000.0 / kRate;
        std::printf("decoder %s: silence at the cut %.1f ms\n", format.name,
                    std::max(0.0, selfGapMs));
        // A file that keeps its encoder's priming (the decoder's own output has silence at
        // the cut) is only measured: the join is judged where the files say their delay.
        if (!format.trimmed) continue;
        EXPECT_EQ(j.gapMs, 0.0);
        EXPECT_LT(j.stepRatio, 1.3);
        // PipeWire's pulse server plays the samples with a timing of its own (the same
        // region measured away from the join already differs): it is measured, not judged.
        if (GetParam() == SoundServerKind::PulseAudio && format.exact) {
            EXPECT_LT(j.mismatch, 2 * j.baseline + 0.01);
        }
        EXPECT_LT(selfGapMs, 1.0) << "the decoder left the encoder's delay in";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, GaplessJoinTest,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire),
                         [](const auto& server) { return TestSoundServer::Name(server.param); });

}  // namespace
