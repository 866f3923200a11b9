/*
 * Builds the fixed table of benchmark figures, once, in the order the rows are pushed. A row
 * starts either with an upper limit or as plain information, and can then be given the key of a
 * reference sample to stand beside it. Rows for the audio kinds come from loops whose index goes
 * into the key, so the list of kind labels has to keep the order and length of
 * BenchMedia::Kinds(). Nothing is measured here: the keys are the only tie to the samples, and a
 * key changed on one side alone no longer finds its figure.
 */
#include "BenchFigures.h"

#include <QStringList>

namespace {
// The order of BenchMedia::Kinds(), which numbers the playback runs.
const QStringList kKinds{
    "mp3 (no header)", "mp3 (Xing)", "mp2", "wav", "wma", "ogg", "flac", "opus", "m4a", "mid"};

// The printed target is made from the same limit that is checked, so the two cannot drift apart:
// limit 1.5, unit "%" and note "of a core" give "<= 1.5 % (of a core)". QString::number keeps six
// significant digits, so a limit of 1000 prints in full but 1000000 would print as 1e+06.
BenchFigure AtMost(const QString& key, const QString& label, const QString& unit, double limit,
                   const QString& note = {}) {
    QString target = QStringLiteral("<= ") + QString::number(limit) + ' ' + unit;
    if (!note.isEmpty()) target += " (" + note + ")";
    return {key, label, unit, limit, target, {}};
}

// Works on its own copy of the figure and changes nothing but the reference, so it can wrap a row
// with a limit or one without.
BenchFigure Against(BenchFigure figure, const QString& reference) {
    figure.reference = reference;
    return figure;
}

// The limit of -1 marks a row without a target, which is why "-" is printed there. Zero would not
// do, since it is a real limit.
BenchFigure Info(const QString& key, const QString& label, const QString& unit) {
    return {key, label, unit, -1, QStringLiteral("-"), {}};
}
}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The lambda lets the vector be filled step by step and still be const.
const std::vector<BenchFigure>& BenchFigures::All() {
    static const std::vector<BenchFigure> figures = [] {
        std::vector<BenchFigure> f;
        f.push_back(AtMost("process/startup_mapped_ms", "start-up to window mapped [process, Xvfb]",
                           "ms", 80));
        f.push_back(
            AtMost("process/startup_ms", "start-up to first paint [process, Xvfb]", "ms", 80));
        f.push_back(Info("process/startup_rss_mb", "peak memory, start-up [process]", "MB"));
        // On a sound server: from the command to the first audible sample, beside a bare
        // gst-play-1.0 started on the same file (exec to sound) in the same run.
        const QString cold = QStringLiteral("process/reference_sound_ms");
        f.push_back(
            Against(AtMost("process/first_play_sound_ms",
                           "MPRIS Next after launch -> sound, mp3 [process, Xvfb]", "ms", 35),
                    cold));
        // The 1 in the key is the index of "mp3 (Xing)" in kKinds. The reference is a counter of
        // this same benchmark run, not a sample of its own as in the process rows.
        f.push_back(Against(
            AtMost("playback/stop_play/1", "stop, play again -> sound, mp3 (Xing)", "ms", 35),
            "playback/stop_play/1#reference_ms"));
        // Shares its reference with the first-play row above; the samples behind it also get a row
        // of their own below.
        f.push_back(Against(
            AtMost("process/next_sound_ms", "MPRIS Next -> sound, mp3 [process]", "ms", 35), cold));
        f.push_back(AtMost("process/seek_position_ms",
                           "MPRIS SetPosition -> position reached, mp3 [process]", "ms", 5));
        f.push_back(Info(cold, "reference: gst-play-1.0 exec -> sound, mp3", "ms"));
        // The index is both the run's number and the place of its label: i = 3 gives
        // "playback/double_click/3" with the label for wav. A kind put in the middle of the list
        // shifts the keys of all kinds after it.
        for (int i = 0; i < kKinds.size(); ++i) {
            const QString key = "playback/double_click/" + QString::number(i);
            const QString label = "double-click -> sound, " + kKinds[i];
            // The synthesiser loads its sound bank on every open.
            if (kKinds[i] == "mid")
                f.push_back(AtMost(key, label, "ms", 150));
            else
                f.push_back(Against(AtMost(key, label, "ms", 35), key + "#reference_ms"));
        }
        // Skipping "mid" inside the loop, rather than looping over a shorter list, keeps i equal
        // to the run's number wherever "mid" stands.
        for (int i = 0; i < kKinds.size(); ++i) {
            if (kKinds[i] == "mid") continue;
            // The encoder's own silence ahead of the tone (mp3, mp2, wma, m4a) taken off.
            f.push_back(Info("playback/double_click/" + QString::number(i) + "#net_ms",
                             "double-click -> sound less the file's leading silence, " + kKinds[i],
                             "ms"));
        }
        // Mode 2 is the device's playing state, so these rows show when the player reports
        // playing, beside the rows above for when sound is heard. "mid" is included here.
        for (int i = 0; i < kKinds.size(); ++i) {
            f.push_back(Info("playback/double_click/" + QString::number(i) + "#mode2_ms",
                             "double-click -> mode 2, " + kKinds[i], "ms"));
        }
        for (int i = 0; i < kKinds.size(); ++i) {
            if (kKinds[i] == "mid") continue;
            f.push_back(AtMost("playback/fast_forward/" + QString::number(i),
                               "seek (fast forward) -> position reached, " + kKinds[i], "ms", 5));
        }
        // Gapless: the silence where a pair cut from one sine joins, beside gst-play-1.0
        // --gapless on the same pair. mp4mux writes no edit list for the AAC encoder's
        // priming, so that pair keeps silence at the cut whoever plays it.
        for (const char* format : {"wav", "flac", "ogg", "opus", "m4a", "mp3"}) {
            // These keys end in the format's name, not an index, so the order of this list sets
            // only the order of the rows. For wav the pair is "process/join_gap_ms/wav" and
            // "process/reference_join_gap_ms/wav".
            const QString key = QStringLiteral("process/join_gap_ms/") + format;
            const QString label = QStringLiteral(
                                      "gap at the join, %1 pair cut from one sine "
                                      "[process]")
                                      .arg(format);
            const QString reference = QStringLiteral("process/reference_join_gap_ms/") + format;
            // A limit of 0 is a target in force: the row holds only when the median gap is nothing
            // at all. The m4a pair cannot meet that, so it is shown without a limit but still
            // beside its reference.
            f.push_back(Against(
                QString(format) == "m4a" ? Info(key, label, "ms") : AtMost(key, label, "ms", 0),
                reference));
        }
        // CPU: the player with the sound server and the X server it keeps busy, beside a bare
        // gst-play-1.0 with the sound server.
        f.push_back(Against(AtMost("process/cpu_shown_pct",
                                   "CPU, mp3 playing, window shown: player + sound server + Xvfb",
                                   "%", 1.5, "of a core"),
                            "process/reference_cpu_pct"));
        // The two leading blanks in the label indent this part under the sum it belongs to, so the
        // part rows have to follow directly after their sum.
        f.push_back(Info("process/player_cpu_shown_pct", "  the player's own", "%"));
        f.push_back(Info("process/server_cpu_shown_pct", "  the sound server's", "%"));
        f.push_back(Info("process/xvfb_cpu_shown_pct", "  Xvfb's", "%"));
        // Measured against the same reference as the shown window, since the bare player has no
        // window to minimise.
        f.push_back(
            Against(AtMost("process/cpu_hidden_pct",
                           "CPU, mp3 playing, window minimised: player + sound server + Xvfb", "%",
                           1.5, "of a core"),
                    "process/reference_cpu_pct"));
        f.push_back(Info("process/player_cpu_hidden_pct", "  the player's own", "%"));
        f.push_back(Info("process/reference_cpu_pct",
                         "reference: gst-play-1.0 + sound server CPU, same mp3", "%"));
        f.push_back(Info("process/reference_server_cpu_pct", "  the sound server's", "%"));
        f.push_back(
            Against(AtMost("process/play_rss_mb", "peak memory, mp3 playing [process]", "MB", 38),
                    "process/reference_rss_mb"));
        f.push_back(Info("process/reference_rss_mb",
                         "reference: gst-play-1.0 peak memory, same mp3", "MB"));
        f.push_back(Info("process/floor_rss_mb",
                         "yardstick: window + bus name + fixed mp3 chain, peak memory", "MB"));
        f.push_back(Info("process/play_mid_rss_mb", "peak memory, MIDI playing [process]", "MB"));
        // Limits only what MIDI adds: with mp3 peaking at 36 MB, MIDI may reach 66 MB. The
        // absolute MIDI peak above has no limit.
        f.push_back(AtMost("process/play_mid_extra_mb",
                           "peak memory, MIDI playing less mp3 playing [process]", "MB", 30));
        // 2 % of a 100 ms tick is 2 ms, or 2000 us, and a quarter of that is the 500 us allowed.
        // The unit here is us, not ms as in most timing rows.
        f.push_back(AtMost("playback/tick/0", "100 ms display tick, window shown", "us", 500,
                           "a quarter of the 2 % budget"));
        f.push_back(AtMost("playback/tick/1", "100 ms display tick, window minimised", "us", 500,
                           "a quarter of the 2 % budget"));
        // The shortest list is for information only; targets start at 10,000 entries. From there
        // to 100,000 the load limit grows from 30 to 100 ms, while the save limit grows tenfold,
        // in step with the entries.
        f.push_back(Info("playlist/load_m3u/1000", "load + show M3U, 1,000 entries", "ms"));
        f.push_back(AtMost("playlist/load_m3u/10000", "load + show M3U, 10,000 entries", "ms", 30));
        f.push_back(
            AtMost("playlist/load_m3u/100000", "load + show M3U, 100,000 entries", "ms", 100));
        f.push_back(Info("playlist/save_m3u/1000", "save M3U, 1,000 entries", "ms"));
        f.push_back(AtMost("playlist/save_m3u/10000", "save M3U, 10,000 entries", "ms", 30));
        f.push_back(AtMost("playlist/save_m3u/100000", "save M3U, 100,000 entries", "ms", 300));
        // The number at the end of the key is the count of rows already in the list. Both cases
        // have the same 50 ms, so the duplicate check must not slow down noticeably as the list
        // grows.
        f.push_back(
            AtMost("playlist/drop_1000/0", "add 1,000 files (drop, duplicate check)", "ms", 50));
        f.push_back(
            AtMost("playlist/drop_1000/10000", "add 1,000 files onto 10,000 rows", "ms", 50));
        // At 60 frames a second one frame lasts about 16.7 ms, so a step within 16 ms keeps up
        // with the display.
        f.push_back(AtMost("playlist/scroll_step_100000", "wheel step + paint, 100,000 rows", "ms",
                           16, "one frame"));
        f.push_back(AtMost("playlist/repaint_100000", "one repaint of the list, 100,000 rows", "ms",
                           16, "one frame"));
        f.push_back(Info("process/playlist_rss_mb/10000",
                         "peak memory, 10,000-entry list loaded [process]", "MB"));
        f.push_back(Info("process/playlist_rss_mb/100000",
                         "peak memory, 100,000-entry list loaded [process]", "MB"));
        f.push_back(Info("process/list_load_ms/100000",
                         "exec -> 100,000-entry M3U shown, command line [process, Xvfb]", "ms"));
        f.push_back(Info("process/list_rss_mb/100000",
                         "peak memory, 100,000-entry M3U from the command line [process]", "MB"));
        // 1000 ms for 1,000,000 entries leaves 1 us for each, process start included. The 150 MB
        // below comes to about 150 bytes an entry, with the program's own memory in that sum.
        f.push_back(AtMost("process/list_load_ms/1000000",
                           "exec -> 1,000,000-entry M3U shown, command line [process, Xvfb]", "ms",
                           1000));
        f.push_back(AtMost("process/list_rss_mb/1000000",
                           "peak memory, 1,000,000-entry M3U from the command line [process]", "MB",
                           150));
        return f;
    }();
    return figures;
}
