// Prints the one table of `make bench`: for each figure its median over the runs, the
// spread (min-max), a bare GStreamer player's median and the ratio where the figure has
// one, the target and whether the median holds it.
// Figures measured on a second sound server carry its name ahead of their keys
// ("pipewire:process/next_sound_ms"); each is printed under the figure it repeats.
// Usage: bench_report [--json results.json]... [--json-on SERVER results.json]...
//                     [--samples samples.tsv]...
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchFigures.h"

namespace {
// One figure's collected runs: the values in the order read, and the last error message met under
// the same key. The report shows the error only when there are no values.
struct Samples {
    std::vector<double> values;
    QString error;
};

using SampleMap = QMap<QString, Samples>;

// Goes through nanoseconds: 2500 us to ms is 2500 * 1e3 / 1e6 = 2.5. A unit other than s, ms or us
// counts as nanoseconds.
double ToUnit(double value, const QString& from, const QString& to) {
    auto ns = [](const QString& u) {
        if (u == "s") return 1e9;
        if (u == "ms") return 1e6;
        if (u == "us") return 1e3;
        return 1.0;
    };
    return value * ns(from) / ns(to);
}

// "playlist/load_m3u/10000/iterations:1/repeats:15/manual_time" -> "playlist/load_m3u/10000"
QString BaseName(const QString& runName) {
    // Option parts are known by their prefix up to the colon, but the time kinds must match the
    // whole part, so a figure's own part that merely contains such a word stays in the name.
    static const QRegularExpression option(
        "^(iterations|repeats|min_time|threads|min_warmup_time):|^(manual_time|real_time|process_"
        "time)$");
    QStringList kept;
    for (const QString& part : runName.split('/'))
        if (!option.match(part).hasMatch()) kept << part;
    return kept.join('/');
}

// Takes the key without a server prefix, as the figure table has it. A key the table lacks reads
// as ms.
QString UnitOf(const QString& key) {
    for (const BenchFigure& f : BenchFigures::All())
        if (f.key == key) return f.unit;
    return QStringLiteral("ms");
}

// Adds the runs of one JSON result to `samples`, so several files with the same figure pool their
// runs. A file that cannot be opened is reported on stderr and adds nothing; the report still goes
// on with the others.
void ReadJson(const QString& path, SampleMap& samples, const QString& prefix = {}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_report: cannot read %s\n", qPrintable(path));
        return;
    }
    // Text that does not parse gives an empty document and so an empty array: no samples and no
    // message.
    const QJsonArray runs =
        QJsonDocument::fromJson(file.readAll()).object()["benchmarks"].toArray();
    // The fields that are not user counters. A numeric field missing from this list would be taken
    // for a counter and get a key of its own.
    static const QStringList known{"name",
                                   "family_index",
                                   "per_family_instance_index",
                                   "run_name",
                                   "run_type",
                                   "repetitions",
                                   "repetition_index",
                                   "threads",
                                   "iterations",
                                   "real_time",
                                   "cpu_time",
                                   "time_unit",
                                   "label",
                                   "error_occurred",
                                   "error_message",
                                   "aggregate_name",
                                   "aggregate_unit"};
    for (const QJsonValue& v : runs) {
        const QJsonObject run = v.toObject();
        // Aggregate rows (mean, median, deviation) are left out, since the report works out its
        // own median and spread from the single runs.
        if (run["run_type"].toString() != "iteration") continue;
        const QString figure = BaseName(run["run_name"].toString());
        // The prefix goes into the key only. The unit below is looked up by the bare figure,
        // because the table knows no server names.
        const QString key = prefix + figure;
        if (run["error_occurred"].toBool()) {
            // A failed run gives neither a time nor counters, and a later failure of the same
            // figure replaces this message.
            samples[key].error = run["error_message"].toString();
            continue;
        }
        samples[key].values.push_back(
            ToUnit(run["real_time"].toDouble(), run["time_unit"].toString(), UnitOf(figure)));
        // User counters sit beside the fixed fields.
        for (auto it = run.begin(); it != run.end(); ++it) {
            // A counter is stored as it stands, without unit conversion, under the figure's key, a
            // '#' and its name: the rows counter of a 10,000-entry load lands in
            // "playlist/load_m3u/10000#rows".
            if (!known.contains(it.key()) && it.value().isDouble())
                samples[key + "#" + it.key()].values.push_back(it.value().toDouble());
        }
    }
}

// Reads lines of key, tab, value. The key is used as written, so it may already carry a server
// name, and the value is taken to be in the figure's unit.
void ReadTsv(const QString& path, SampleMap& samples) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_report: cannot read %s\n", qPrintable(path));
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Trimming also drops a carriage return. A line with a key but an empty value loses its
        // tab this way, leaving one field, and is skipped below.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() < 2) continue;
        bool ok = false;
        // A second field that is not a number is kept as the figure's error text.
        const double value = fields[1].toDouble(&ok);
        if (ok)
            samples[QString::fromUtf8(fields[0])].values.push_back(value);
        else
            samples[QString::fromUtf8(fields[0])].error = QString::fromUtf8(fields[1]);
    }
}

QString Number(double v) {
    const double a = std::abs(v);
    // Keeps about three significant digits: 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23 and
    // 0.1234 as 0.123.
    return QString::number(v, 'f', a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3);
}

// Sorts its own copy, so the caller's order is untouched. `v` must not be empty: the even branch
// would index before the start. For 1, 2, 3, 10 the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
    SampleMap samples;
    QStringList servers;
    // Arguments are taken in pairs, and a lone last one is ignored. --json-on has a third, stepped
    // over by the extra increment, and there `path` holds the server's name.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString flag = QString::fromLocal8Bit(argv[i]);
        const QString path = QString::fromLocal8Bit(argv[i + 1]);
        if (flag == "--json") ReadJson(path, samples);
        if (flag == "--samples") ReadTsv(path, samples);
        if (flag == "--json-on" && i + 2 < argc) {
            servers << path;
            ReadJson(QString::fromLocal8Bit(argv[i + 2]), samples, path + ":");
            ++i;
        }
    }
    for (const QString& key : samples.keys()) {
        // Keys from sample files can name servers that no --json-on did. The text before the first
        // colon is a server only if it holds no slash: "pipewire:process/x" names one,
        // "process/x:1" does not.
        const int colon = key.indexOf(':');
        if (colon > 0 && !key.left(colon).contains('/') && !servers.contains(key.left(colon)))
            servers << key.left(colon);
    }

    const char* row = "%-62s %10s  %-24s %10s %7s  %-24s %s\n";
    std::printf(row, "figure", "median", "spread (min-max, runs)", "reference", "ratio", "target",
                "holds");
    std::printf("%s\n", QString(150, '-').toLatin1().constData());
    int failed = 0;
    // Prints one row. A negative limit means the figure has no target and shows "-"; "?" stays
    // when there is a target but nothing was measured.
    auto print = [&](const BenchFigure& f, const QString& label, const QString& prefix) {
        const Samples s = samples.value(prefix + f.key);
        QString median = "-", spread, holds = f.limit < 0 ? "-" : "?", reference, ratio;
        double m = 0;
        if (!s.values.empty()) {
            m = Median(s.values);
            const auto [lo, hi] = std::minmax_element(s.values.begin(), s.values.end());
            median = Number(m) + ' ' + f.unit;
            spread =
                Number(*lo) + "-" + Number(*hi) + " (n=" + QString::number(s.values.size()) + ")";
            // The limit itself still holds: a median equal to it is "yes".
            if (f.limit >= 0) holds = m <= f.limit ? "yes" : "NO";
        } else {
            spread = s.error.isEmpty() ? "not measured" : "error: " + s.error;
        }
        // The reference is looked up under the same prefix, so a figure from a second server is
        // compared with the reference measured on that server.
        const Samples ref = f.reference.isEmpty() ? Samples{} : samples.value(prefix + f.reference);
        if (!ref.values.empty()) {
            const double r = Median(ref.values);
            reference = Number(r) + ' ' + f.unit;
            // Needs both medians and a reference above zero to divide by: 30 against 20 prints as
            // 1.50x.
            if (!s.values.empty() && r > 0) ratio = Number(m / r) + "x";
        }
        // Rows of second servers count too, while a figure without a median is never counted as
        // missed.
        if (holds == "NO") ++failed;
        std::printf(row, qPrintable(label), qPrintable(median), qPrintable(spread),
                    qPrintable(reference), qPrintable(ratio), qPrintable(f.target),
                    qPrintable(holds));
    };
    for (const BenchFigure& f : BenchFigures::All()) {
        print(f, f.label, {});
        for (const QString& server : servers) {
            const QString prefix = server + ":";
            // A server gets a row only for keys it has. A key with nothing but an error qualifies,
            // so the failure is seen.
            if (samples.contains(prefix + f.key)) print(f, "  the same on " + server, prefix);
        }
    }
    std::printf("\n%d target(s) missed.\n", failed);
    // Missed targets show in the text only; the exit status stays 0.
    return 0;
}
