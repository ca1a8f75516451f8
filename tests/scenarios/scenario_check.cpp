// Runs one scenario through vevuza-run and checks the JSON it prints.
//   scenario_check VEVUZA_RUN SCENARIO_DIR OUTPUT_DIR
//   scenario_check VEVUZA_RUN SCENARIO.json OUTPUT_DIR
// A folder holds circuit.dps, maybe program.txt, and scenario.json. A scenario
// file on its own names its "circuit" and "program" (paths relative to the file),
// so the shipped examples are checked where they live.
// scenario.json: {"args": [...], "expect": [{"path": "a/b/0", "equals": v} |
// {"path": ..., "matches": "regex"} | {"path": ..., "above": n, "below": m} |
// {"events": "noteOn" | "clip" | ..., "equals": [...]} |
// {"file": "x", "sameAs": "y"}]}; "@OUT@" in an
// argument stands for OUTPUT_DIR.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {
// Follows the path one step per level: in the report, "events/0/tick" takes the key "events", then
// element 0, then the key "tick". A missing key gives Undefined, and a further step into that, or
// into a plain value, ends the walk with Undefined as well.
QJsonValue lookup(QJsonValue v, const QString &path) {
    // Keys may hold ':' but never '/'; array steps are numbers.
    for (const QString &step : path.split(u'/')) {
        if (v.isObject()) {
            v = v.toObject().value(step);
        } else if (v.isArray()) {
            bool ok = false;
            // A step that is not a number gives Undefined here, and so does an index outside the
            // array, because at() returns Undefined when out of bounds.
            const int i = step.toInt(&ok);
            v = ok ? v.toArray().at(i) : QJsonValue(QJsonValue::Undefined);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return v;
}

QString show(const QJsonValue &v) {
    if (v.isUndefined()) return QStringLiteral("(missing)");
    if (v.isString()) return v.toString();
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in an array
    // and the outer brackets are cut off again: 1.5 becomes [1.5] and then 1.5.
    QJsonArray wrap{v};
    QByteArray s = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(s.mid(1, s.size() - 2));
}

// What is wrong with the form of one expectation, empty when nothing is. A
// misspelt key must fail the scenario: otherwise the expectation it belongs
// to checks nothing and passes.
QString formError(const QJsonObject &e) {
    // The kind is the key that selects a form. It is repeated in required, so that the search for
    // unknown keys accepts it too.
    struct Form {
        const char *kind;
        QStringList required;
        QStringList optional;
    };
    static const Form forms[] = {
        {"file", {"file", "sameAs"}, {}},
        {"noteOns", {"noteOns"}, {}},
        {"clips", {"clips"}, {}},
        {"events", {"events", "equals"}, {}},
        {"path", {"path"}, {"equals", "matches", "above", "below"}},
    };
    // The first form whose kind is present decides, and its key list then rejects the rest: an
    // expectation with both "events" and "path" is read as "events", and "path" is reported as
    // unknown.
    for (const Form &f : forms) {
        if (!e.contains(QLatin1String(f.kind))) continue;
        for (const QString &k : f.required)
            if (!e.contains(k)) return QStringLiteral("\"%1\" needs \"%2\"").arg(f.kind, k);
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!f.required.contains(it.key()) && !f.optional.contains(it.key()))
                return QStringLiteral("unknown key \"%1\"").arg(it.key());
        if (QLatin1String(f.kind) != u"path") return QString();
        // "above" and "below" count as one way together, so a range may use both. "equals" beside
        // "above" gives 2 and no test at all gives 0; both are refused.
        const int ways = int(e.contains("equals")) + int(e.contains("matches")) +
                         int(e.contains("above") || e.contains("below"));
        if (ways != 1)
            return QStringLiteral("\"path\" needs one of \"equals\", \"matches\" or "
                                  "\"above\"/\"below\"");
        return QString();
    }
    return QStringLiteral("no \"path\", \"events\", \"file\", \"noteOns\" or \"clips\"");
}

// A file that cannot be opened reads the same as an empty one, so callers have to treat empty
// content as a failure.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Returns 2 when the arguments or the scenario file are unusable, 1 when the run or an expectation
// fails, and 0 when every expectation holds.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: scenario_check VEVUZA_RUN SCENARIO_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString runner = QString::fromLocal8Bit(argv[1]);
    const QFileInfo given(QString::fromLocal8Bit(argv[2]));
    const bool single = given.isFile();
    // Relative names of the circuit, the program and the "sameAs" files are resolved from this
    // folder, not from the working directory.
    const QDir dir(single ? given.absolutePath() : given.filePath());
    const QString scenarioFile = single ? given.filePath() : dir.filePath("scenario.json");
    const QString out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);

    QJsonParseError perr;
    const QJsonObject scenario = QJsonDocument::fromJson(readAll(scenarioFile), &perr).object();
    if (perr.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scenarioFile), qPrintable(perr.errorString()));
        return 2;
    }
    // A misspelt "expect" would otherwise leave an empty list, and the scenario would pass with 0
    // checks.
    for (auto it = scenario.begin(); it != scenario.end(); ++it)
        if (!QStringList{"description", "circuit", "program", "args", "expect"}.contains(
                it.key())) {
            std::fprintf(stderr, "%s: unknown key \"%s\"\n", qPrintable(scenarioFile),
                         qPrintable(it.key()));
            return 2;
        }
    // The circuit comes first, then the program if there is one, then the scenario's own
    // arguments.
    QStringList args;
    if (single) {
        args << dir.filePath(scenario.value("circuit").toString());
        if (scenario.contains("program"))
            args << dir.filePath(scenario.value("program").toString());
    } else {
        args << dir.filePath("circuit.dps");
        if (QFile::exists(dir.filePath("program.txt"))) args << dir.filePath("program.txt");
    }
    for (const QJsonValue &a : scenario.value("args").toArray())
        args << a.toString().replace(QStringLiteral("@OUT@"), out);

    QProcess p;
    p.start(runner, args);
    // The wait is in milliseconds, so 100 seconds. It also returns false when the runner could not
    // be started, which is why this one test covers a failed start, a timeout, a crash and a
    // non-zero exit code.
    if (!p.waitForFinished(100000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "vevuza-run failed (exit %d): %s\n", p.exitCode(),
                     p.readAllStandardError().constData());
        return 1;
    }
    // Standard output has to be JSON and nothing else; one stray line of text there fails the
    // scenario.
    const QJsonObject report = QJsonDocument::fromJson(p.readAllStandardOutput(), &perr).object();
    if (perr.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "vevuza-run printed no JSON: %s\n", qPrintable(perr.errorString()));
        return 1;
    }

    // A failed expectation is counted and the loop goes on, so one run reports all of them.
    int failures = 0;
    const QJsonArray expectations = scenario.value("expect").toArray();
    for (qsizetype i = 0; i < expectations.size(); ++i) {
        // An entry that is not an object becomes an empty one here, which formError() refuses.
        const QJsonObject e = expectations[i].toObject();
        if (const QString error = formError(e); !error.isEmpty()) {
            std::fprintf(stderr, "FAIL expectation %d: %s\n", int(i + 1), qPrintable(error));
            ++failures;
            continue;
        }
        if (e.contains("file")) {
            // The file just written is looked up in OUTPUT_DIR, the one to compare with beside the
            // scenario.
            const QByteArray a = readAll(QDir(out).filePath(e.value("file").toString()));
            const QByteArray b = readAll(dir.filePath(e.value("sameAs").toString()));
            // Two missing files would both read as empty and compare equal, so an empty result
            // fails before the comparison.
            if (a.isEmpty() || a != b) {
                std::fprintf(stderr, "FAIL %s differs from %s\n",
                             qPrintable(e.value("file").toString()),
                             qPrintable(e.value("sameAs").toString()));
                ++failures;
            }
            continue;
        }
        if (e.contains("noteOns") || e.contains("clips")) {
            // [[tick, note], ...] of every note-on, or [[tick, name], ...] of every clip.
            const bool notes = e.contains("noteOns");
            QJsonArray got;
            for (const QJsonValue &v : report.value("events").toArray()) {
                const QJsonObject ev = v.toObject();
                if (notes && ev.value("type") == QStringLiteral("noteOn"))
                    got.append(QJsonArray{ev.value("tick"), ev.value("data1")});
                // Whatever is not of kind "midi" counts as a clip.
                if (!notes && ev.value("kind") != QStringLiteral("midi"))
                    got.append(QJsonArray{ev.value("tick"), ev.value("name")});
            }
            const QJsonValue want = e.value(notes ? "noteOns" : "clips");
            // The whole list has to agree, in order and length, so an extra event fails as well as
            // a missing one.
            if (QJsonValue(got) != want) {
                std::fprintf(stderr, "FAIL %s: got %s, expected %s\n", notes ? "noteOns" : "clips",
                             qPrintable(show(got)), qPrintable(show(want)));
                ++failures;
            }
            continue;
        }
        const QString path = e.value("path").toString();
        // An "events" expectation has no path; what this finds for it is replaced by the picked
        // list below.
        QJsonValue got = lookup(report, path);
        if (e.contains("events")) {
            // What was heard, in order: the note numbers of one MIDI message
            // type ("noteOn") or the names of the clips ("clip", "file").
            const QString kind = e.value("events").toString();
            QJsonArray picked;
            for (const QJsonValue &v : report.value("events").toArray()) {
                const QJsonObject ev = v.toObject();
                // The type is tried before the kind and an event is added at most once.
                if (ev.value("type").toString() == kind)
                    picked.append(ev.value("data1"));
                else if (ev.value("kind").toString() == kind)
                    picked.append(ev.value("name"));
            }
            got = picked;
        }
        bool ok = true;
        if (e.contains("equals")) {
            // The JSON type counts too: the number 1 does not equal the string "1", and a missing
            // value does not equal null.
            ok = got == e.value("equals");
        } else if (e.contains("above") || e.contains("below")) {
            // Numbers that move (a motor's angle) are checked by the side they
            // must lie on.
            ok = got.isDouble() &&
                 (!e.contains("above") || got.toDouble() > e.value("above").toDouble()) &&
                 (!e.contains("below") || got.toDouble() < e.value("below").toDouble());
        } else if (e.contains("matches")) {
            // The pattern may match anywhere in the string, so "12" also accepts "512" unless it
            // is anchored with ^ and $. Numbers are not converted to text and fail.
            const QRegularExpression re(e.value("matches").toString());
            ok = got.isString() && re.match(got.toString()).hasMatch();
        }
        if (!ok) {
            const QString where = e.contains("events") ? e.value("events").toString() : path;
            // A bound that was not given prints as "(missing)": "above": 5 alone shows "above 5,
            // below (missing)".
            const QString want = e.contains("equals") ? show(e.value("equals"))
                                 : e.contains("matches")
                                     ? show(e.value("matches"))
                                     : QStringLiteral("above %1, below %2")
                                           .arg(show(e.value("above")), show(e.value("below")));
            std::fprintf(stderr, "FAIL %s: got %s, expected %s\n", qPrintable(where),
                         qPrintable(show(got)), qPrintable(want));
            ++failures;
        }
    }
    std::printf("%s: %d checks, %d failed\n",
                qPrintable(single ? given.completeBaseName() : dir.dirName()),
                int(expectations.size()), failures);
    return failures ? 1 : 0;
}
