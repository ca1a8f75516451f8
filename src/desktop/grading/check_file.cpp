#include "grading/check_file.h"

#include "document/dps_reader.h"
#include "document/text_files.h"
#include "grading/check_observer.h"
#include "grading/safe_files.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "sim/headless_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

struct TypeName {
    CheckType type;
    const char16_t *name;
    // The keys a check of this type may carry besides type, name and tick.
    std::initializer_list<const char16_t *> keys;
};

const TypeName TypeNames[] = {
    {CheckType::Level, u"level", {u"pin", u"equals"}},
    {CheckType::Waveform, u"waveform", {u"pin", u"from", u"to", u"period", u"duty"}},
    {CheckType::LcdLine, u"lcd", {u"part", u"line", u"equals", u"contains"}},
    {CheckType::Message, u"message", {u"equals", u"contains", u"lines"}},
    {CheckType::Variable, u"variable", {u"variable", u"value"}},
    {CheckType::Motor, u"motor", {u"part", u"direction", u"speed"}},
    {CheckType::Servo, u"servo", {u"part", u"angle"}},
    {CheckType::Notes, u"notes", {u"equals"}},
    {CheckType::Program, u"program", {u"equals"}},
};

const TypeName &typeName(CheckType t) {
    for (const TypeName &n : TypeNames)
        if (n.type == t) return n;
    return TypeNames[0];
}

// Reads the keys of one JSON object; the first fault stays in `error`.
class Reader {
public:
    Reader(const QJsonObject &o, QString where, QString *error)
        : m_o(o), m_where(std::move(where)), m_error(error) {}

    bool ok() const { return m_error->isEmpty(); }
    bool has(const char16_t *key) const { return m_o.contains(QStringView(key)); }

    void fail(const QString &message) {
        if (ok()) *m_error = m_where + message;
    }

    void onlyKeys(std::initializer_list<const char16_t *> a,
                  std::initializer_list<const char16_t *> b = {}) {
        for (auto it = m_o.begin(); it != m_o.end(); ++it) {
            bool known = false;
            for (const char16_t *k : a) known = known || it.key() == QStringView(k);
            for (const char16_t *k : b) known = known || it.key() == QStringView(k);
            if (!known) fail(QStringLiteral("不认识的键 \"%1\"").arg(it.key()));
        }
    }

    qint64 integer(const char16_t *key, qint64 low, qint64 high, qint64 fallback, bool required) {
        const QJsonValue v = m_o.value(QStringView(key));
        if (v.isUndefined()) {
            if (required) fail(QStringLiteral("缺少 \"%1\"").arg(QStringView(key)));
            return fallback;
        }
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < double(low) || d > double(high)) {
            fail(QStringLiteral("\"%1\" 应当是 %2 到 %3 之间的整数")
                     .arg(QStringView(key))
                     .arg(low)
                     .arg(high));
            return fallback;
        }
        return qint64(d);
    }

    double number(const char16_t *key, double low, double high, double fallback) {
        const QJsonValue v = m_o.value(QStringView(key));
        if (v.isUndefined()) return fallback;
        if (!v.isDouble() || v.toDouble() < low || v.toDouble() > high) {
            fail(QStringLiteral("\"%1\" 应当是 %2 到 %3 之间的数")
                     .arg(QStringView(key))
                     .arg(low)
                     .arg(high));
            return fallback;
        }
        return v.toDouble();
    }

    QString string(const char16_t *key, bool required) {
        const QJsonValue v = m_o.value(QStringView(key));
        if (v.isUndefined()) {
            if (required) fail(QStringLiteral("缺少 \"%1\"").arg(QStringView(key)));
            return QString();
        }
        if (!v.isString())
            fail(QStringLiteral("\"%1\" 应当是文字（加引号）").arg(QStringView(key)));
        return v.toString();
    }

    // A number, or [LOW, HIGH] with LOW <= HIGH.
    bool range(const char16_t *key, ValueRange *out) {
        const QJsonValue v = m_o.value(QStringView(key));
        if (v.isUndefined()) return false;
        if (v.isDouble()) {
            out->low = out->high = v.toDouble();
            return true;
        }
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble() ||
            a[0].toDouble() > a[1].toDouble()) {
            fail(QStringLiteral("\"%1\" 应当是一个数或 [最小, 最大]").arg(QStringView(key)));
            return false;
        }
        out->low = a[0].toDouble();
        out->high = a[1].toDouble();
        return true;
    }

    const QJsonObject &object() const { return m_o; }

private:
    const QJsonObject &m_o;
    QString m_where;
    QString *m_error;
};

// "PB0" style labels and "PART:PIN" indices; which pin they name depends on
// the circuit, so only the form is checked here.
bool pinNameForm(const QString &pin) {
    static const QRegularExpression form(QStringLiteral("^(P[BCD][0-7]|\\d+:\\d+)$"));
    return form.match(pin).hasMatch();
}

void readCheck(Reader &r, CheckRule *c, qint64 ticks) {
    const QString type = r.string(u"type", true);
    bool known = false;
    for (const TypeName &n : TypeNames)
        if (type == QStringView(n.name)) {
            c->type = n.type;
            known = true;
        }
    if (!r.ok()) return;
    if (!known) {
        r.fail(QStringLiteral("不认识的检查类型 \"%1\"").arg(type));
        return;
    }
    r.onlyKeys({u"type", u"name", u"tick"}, typeName(c->type).keys);
    c->name = r.string(u"name", false);
    c->tick = r.integer(u"tick", 1, ticks, 0, c->type == CheckType::Level);
    switch (c->type) {
    case CheckType::Level:
    case CheckType::Waveform:
        c->pin = r.string(u"pin", true);
        if (r.ok() && !pinNameForm(c->pin))
            r.fail(QStringLiteral(
                       "\"pin\" 应当像 \"PB0\" 或 \"3:0\"（元件序号:引脚序号），而不是 \"%1\"")
                       .arg(c->pin));
        if (c->type == CheckType::Level) {
            c->level = int(r.integer(u"equals", 0, 1, 0, true));
            break;
        }
        if (r.has(u"tick")) r.fail(QStringLiteral("waveform 用 \"from\" 和 \"to\"，不用 \"tick\""));
        c->from = r.integer(u"from", 1, ticks, 1, false);
        c->to = r.integer(u"to", 1, ticks, ticks, false);
        if (r.ok() && c->from >= c->to) r.fail(QStringLiteral("\"from\" 应当小于 \"to\""));
        c->hasPeriod = r.range(u"period", &c->period);
        c->hasDuty = r.range(u"duty", &c->duty);
        if (r.ok() && !c->hasPeriod && !c->hasDuty)
            r.fail(QStringLiteral("waveform 至少要有 \"period\" 或 \"duty\""));
        break;
    case CheckType::LcdLine:
        c->part = int(r.integer(u"part", 0, 100000, -1, false));
        c->line = int(r.integer(u"line", 1, 2, 1, false));
        [[fallthrough]];
    case CheckType::Message:
        if (r.has(u"equals") + r.has(u"contains") + r.has(u"lines") != 1) {
            r.fail(c->type == CheckType::LcdLine
                       ? QStringLiteral("要有 \"equals\" 或 \"contains\" 中的一个")
                       : QStringLiteral("要有 \"equals\"、\"contains\" 或 \"lines\" 中的一个"));
            break;
        }
        c->contains = r.has(u"contains");
        if (r.has(u"lines")) {
            c->wholePane = true;
            const QJsonValue v = r.object().value(QStringLiteral("lines"));
            for (const QJsonValue &l : v.toArray()) {
                if (!l.isString()) r.fail(QStringLiteral("\"lines\" 应当是文字的列表"));
                c->lines.append(l.toString());
            }
            if (!v.isArray()) r.fail(QStringLiteral("\"lines\" 应当是文字的列表"));
        } else {
            c->text = r.string(c->contains ? u"contains" : u"equals", true);
        }
        break;
    case CheckType::Variable: {
        const QString name = r.string(u"variable", true);
        if (r.ok() && (name.size() != 1 || name[0] < u'A' || name[0] > u'Z'))
            r.fail(QStringLiteral("\"variable\" 应当是 A 到 Z 中的一个字母"));
        else if (r.ok())
            c->variable = name[0].unicode() - u'A';
        c->hasRange = r.range(u"value", &c->range);
        if (r.ok() && !c->hasRange) r.fail(QStringLiteral("缺少 \"value\""));
        break;
    }
    case CheckType::Motor: {
        c->part = int(r.integer(u"part", 0, 100000, -1, false));
        const QString d = r.string(u"direction", false);
        if (d == u"forward")
            c->direction = 1;
        else if (d == u"backward")
            c->direction = 0;
        else if (!d.isEmpty() || r.has(u"direction"))
            r.fail(QStringLiteral("\"direction\" 应当是 \"forward\" 或 \"backward\""));
        c->hasRange = r.range(u"speed", &c->range);
        if (r.ok() && !c->hasRange && c->direction < 0)
            r.fail(QStringLiteral("motor 至少要有 \"direction\" 或 \"speed\""));
        break;
    }
    case CheckType::Servo:
        c->part = int(r.integer(u"part", 0, 100000, -1, false));
        c->hasRange = r.range(u"angle", &c->range);
        if (r.ok() && !c->hasRange) r.fail(QStringLiteral("缺少 \"angle\""));
        break;
    case CheckType::Notes: {
        const QJsonValue v = r.object().value(QStringLiteral("equals"));
        if (!v.isArray())
            r.fail(QStringLiteral("\"equals\" 应当是 MIDI 音符号的列表，如 [60, 62, 64]"));
        for (const QJsonValue &n : v.toArray()) {
            if (!n.isDouble() || n.toDouble() < 0 || n.toDouble() > 127 ||
                n.toDouble() != std::floor(n.toDouble()))
                r.fail(QStringLiteral("\"equals\" 里的音符号应当是 0 到 127 的整数"));
            c->notes.push_back(n.toInt());
        }
        break;
    }
    case CheckType::Program: {
        const QString s = r.string(u"equals", true);
        if (s == u"finished" || s == u"running")
            c->finished = s == u"finished";
        else if (r.ok())
            r.fail(QStringLiteral("\"equals\" 应当是 \"finished\" 或 \"running\""));
        break;
    }
    }
}

QString jsonErrorText(QJsonParseError::ParseError e) {
    switch (e) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("对象缺少结尾的 }");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("键名后面缺少冒号 :");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("列表缺少结尾的 ]");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("两项之间缺少逗号 ,");
    case QJsonParseError::IllegalValue: return QStringLiteral("不认识的值（文字要加双引号）");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("文件在一个数字之后就结束了");
    case QJsonParseError::IllegalNumber: return QStringLiteral("数字的写法不对");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("反斜杠 \\ 后面的写法不对");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("文字的编码不对");
    case QJsonParseError::UnterminatedString: return QStringLiteral("文字缺少结尾的双引号");
    case QJsonParseError::MissingObject: return QStringLiteral("应当是一个对象 { ... }");
    case QJsonParseError::DeepNesting: return QStringLiteral("括号套得太深");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("文件太大");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾有多余的内容");
    default: return QStringLiteral("写法不对");
    }
}

// What a script action should look like, for the message on one that does not
// parse (the shared parser's own words are for the runner's command line).
QString actionFormText(const QString &text) {
    const QString verb = text.section(u':', 1, 1);
    if (verb == u"press" || verb == u"release" || verb == u"toggle")
        return QStringLiteral("应当写成 \"拍:%1:元件号\"").arg(verb);
    if (verb == u"key" || verb == u"keyup")
        return QStringLiteral("应当写成 \"拍:%1:元件号:键号\"，键号 0～15").arg(verb);
    if (verb == u"knob") return QStringLiteral("应当写成 \"拍:knob:元件号:值\"，值 0～1");
    if (verb == u"capture")
        return QStringLiteral("应当写成 \"拍:capture:on\" 或 \"拍:capture:off\"");
    if (verb == u"run" || verb == u"pause" || verb == u"continue" || verb == u"stop" ||
        verb == u"step")
        return QStringLiteral("应当写成 \"拍:%1\"，拍数从 1 起").arg(verb);
    return QStringLiteral("不认识的动作 \"%1\"（可用 press、release、toggle、key、keyup、knob、"
                          "capture、run、pause、continue、stop、step，如 \"500:press:3\"）")
        .arg(verb);
}

// A check file on the teacher's circuit is tried on it once: an action or a
// check naming a part or pin the circuit does not have would fail every
// student alike, so it is the check file that is wrong.
QString teacherCircuitProblem(const GradingPlan &plan) {
    HeadlessSession session(plan.deltaTime, coreTime(plan.timeOfDay),
                            [](const std::string &) { return qint64(0); }, {});
    Circuit &circuit = session.simulator().circuit();
    const DpsReadResult read =
        readDocument(plan.circuitBytes.toStdString(), circuit, stdText(plan.circuitPath));
    if (!read.ok())
        return QStringLiteral("电路打不开：%1").arg(qtText(read.error).replace(u'\n', u' '));
    for (const ScriptedAction &a : plan.actions) {
        const QString problem = actionProblem(circuit, a);
        if (!problem.isEmpty()) return problem;
    }
    const CheckObserver observer(plan, session);
    for (std::size_t i = 0; i < plan.checks.size(); ++i)
        if (!observer.problem(i).isEmpty())
            return QStringLiteral("第 %1 项检查 \"%2\"：%3")
                .arg(QString::number(i + 1), plan.checks[i].name, observer.problem(i));
    return QString();
}

} // namespace

QString ValueRange::text(const QString &unit) const {
    const auto n = [](double v) { return QString::number(v, 'g', 10); };
    return (low == high ? n(low) : n(low) + QStringLiteral("～") + n(high)) + unit;
}

bool parseCheckFile(const QByteArray &json, const QString &baseDir, GradingPlan *plan,
                    QString *error) {
    error->clear();
    // Teachers' editors save UTF-8 with or without a byte-order mark, or the
    // Chinese code page: read it as the program texts are read.
    const QByteArray text = decodeProgramText(json).join(u'\n').toUtf8();
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    if (pe.error != QJsonParseError::NoError) {
        const int line = int(text.left(pe.offset).count('\n')) + 1;
        *error = QStringLiteral("检查文件不是正确的 JSON（第 %1 行）：%2")
                     .arg(line)
                     .arg(jsonErrorText(pe.error));
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("检查文件应当是一个 JSON 对象 { ... }");
        return false;
    }
    const QJsonObject top = doc.object();
    GradingPlan s;
    Reader r(top, QStringLiteral("检查文件："), error);
    r.onlyKeys(
        {u"title", u"circuit", u"ticks", u"dt", u"maxSeconds", u"time", u"actions", u"checks"});
    s.title = r.string(u"title", false);
    const QString circuit = r.string(u"circuit", true);
    s.ticks = r.integer(u"ticks", 1, MaxGradingTicks, 1000, true);
    s.deltaTime = r.number(u"dt", 1e-6, 10.0, 0.001);
    s.maxSeconds = r.number(u"maxSeconds", 0.001, 3600.0, 10.0);
    const QString time = r.string(u"time", false);
    if (!time.isEmpty()) {
        s.timeOfDay = QTime::fromString(time, QStringLiteral("H:mm:ss"));
        if (!s.timeOfDay.isValid()) s.timeOfDay = QTime::fromString(time, QStringLiteral("H:mm"));
        if (!s.timeOfDay.isValid())
            r.fail(QStringLiteral("\"time\" 应当像 \"12:00\" 或 \"12:00:00\""));
    }
    if (!r.ok()) return false;

    if (circuit != u"student") {
        s.circuitPath = QDir::cleanPath(QDir(baseDir).absoluteFilePath(circuit));
        QString problem;
        if (!readRegularFile(QFile::encodeName(s.circuitPath), MaxCircuitBytes, &s.circuitBytes,
                             &problem)) {
            *error = QStringLiteral("检查文件：读不了电路 %1：%2")
                         .arg(escapeControls(s.circuitPath), problem);
            return false;
        }
    }

    const QJsonValue actions = top.value(QStringLiteral("actions"));
    if (!actions.isUndefined() && !actions.isArray()) {
        *error = QStringLiteral("检查文件：\"actions\" 应当是文字的列表，如 [\"500:press:3\"]");
        return false;
    }
    for (const QJsonValue &a : actions.toArray()) {
        ScriptedAction act;
        std::string actionError;
        const QString quoted =
            QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        if (!a.isString() || !parseScriptedAction(stdText(a.toString()), &act, &actionError)) {
            *error = QStringLiteral("检查文件：动作 %1 不对：%2")
                         .arg(quoted, a.isString() ? actionFormText(a.toString())
                                                   : QStringLiteral("应当是加引号的文字"));
            return false;
        }
        if (act.tick > s.ticks) {
            *error = QStringLiteral("检查文件：动作 %1 在第 %2 拍，运行只有 %3 拍")
                         .arg(quoted)
                         .arg(act.tick)
                         .arg(s.ticks);
            return false;
        }
        s.actions.push_back(act);
    }

    const QJsonArray checks = top.value(QStringLiteral("checks")).toArray();
    if (checks.isEmpty()) {
        *error = QStringLiteral("检查文件：\"checks\" 应当是至少有一项检查的列表");
        return false;
    }
    if (checks.size() > MaxChecks) {
        *error =
            QStringLiteral("检查文件：有 %1 项检查，最多 %2 项").arg(checks.size()).arg(MaxChecks);
        return false;
    }
    QSet<QString> names;
    names.reserve(checks.size());
    s.checks.reserve(std::size_t(checks.size()));
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const QJsonObject o = checks[i].toObject();
        CheckRule c;
        Reader cr(o, QStringLiteral("检查文件：第 %1 项检查：").arg(i + 1), error);
        if (!checks[i].isObject())
            cr.fail(QStringLiteral("应当是一个对象 { ... }"));
        else
            readCheck(cr, &c, s.ticks);
        if (!cr.ok()) return false;
        if (c.name.isEmpty())
            c.name = QStringLiteral("%1%2").arg(QStringView(typeName(c.type).name)).arg(i + 1);
        if (names.contains(c.name)) {
            *error = QStringLiteral("检查文件：检查的名字 \"%1\" 用了两次").arg(c.name);
            return false;
        }
        names.insert(c.name);
        s.checks.push_back(std::move(c));
    }
    if (!s.studentCircuit()) {
        const QString problem = teacherCircuitProblem(s);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("检查文件在它自己的电路 %1 上不成立：%2")
                         .arg(QFileInfo(s.circuitPath).fileName(), problem);
            return false;
        }
    }
    *plan = std::move(s);
    return true;
}

bool loadCheckFile(const QString &path, GradingPlan *plan, QString *error) {
    QByteArray bytes;
    QString problem;
    if (!readRegularFile(QFile::encodeName(path), MaxCheckFileBytes, &bytes, &problem)) {
        *error = QStringLiteral("读不了检查文件 %1：%2").arg(escapeControls(path), problem);
        return false;
    }
    return parseCheckFile(bytes, QFileInfo(path).absolutePath(), plan, error);
}

QString expectedText(const CheckRule &c) {
    const QString at =
        c.tick > 0 ? QStringLiteral("第 %1 拍时").arg(c.tick) : QStringLiteral("运行结束时");
    const QString quoted =
        c.contains ? QStringLiteral("含有“%1”").arg(c.text) : QStringLiteral("是“%1”").arg(c.text);
    switch (c.type) {
    case CheckType::Level: return QStringLiteral("%1，%2 为 %3").arg(at, c.pin).arg(c.level);
    case CheckType::Waveform: {
        QStringList parts;
        if (c.hasPeriod)
            parts << QStringLiteral("周期 %1").arg(c.period.text(QStringLiteral(" 拍")));
        if (c.hasDuty) parts << QStringLiteral("占空比 %1").arg(c.duty.text(QStringLiteral("%")));
        return QStringLiteral("第 %1～%2 拍 %3 的每个完整周期：%4")
            .arg(c.from)
            .arg(c.to)
            .arg(c.pin, parts.join(QStringLiteral("，")));
    }
    case CheckType::LcdLine:
        return QStringLiteral("%1，LCD 第 %2 行%3").arg(at).arg(c.line).arg(quoted);
    case CheckType::Message:
        if (c.wholePane)
            return QStringLiteral("%1，信息栏是 %2").arg(at, c.lines.join(QStringLiteral(" / ")));
        return QStringLiteral("%1，信息栏有一行%2").arg(at, quoted);
    case CheckType::Variable:
        return QStringLiteral("%1，变量 %2 = %3").arg(at, QChar(u'A' + c.variable), c.range.text());
    case CheckType::Motor: {
        QStringList parts;
        if (c.direction >= 0)
            parts << (c.direction ? QStringLiteral("正转") : QStringLiteral("反转"));
        if (c.hasRange) parts << QStringLiteral("速度 %1").arg(c.range.text());
        return QStringLiteral("%1，电机%2").arg(at, parts.join(QStringLiteral("，")));
    }
    case CheckType::Servo:
        return QStringLiteral("%1，舵机角度 %2").arg(at, c.range.text(QStringLiteral("°")));
    case CheckType::Notes: {
        QStringList n;
        for (int x : c.notes) n << QString::number(x);
        return QStringLiteral("%1，依次奏出音符 %2")
            .arg(at, n.isEmpty() ? QStringLiteral("（无）") : n.join(u' '));
    }
    case CheckType::Program:
        return QStringLiteral("%1，程序%2")
            .arg(at, c.finished ? QStringLiteral("已经结束") : QStringLiteral("仍在运行"));
    }
    return QString();
}
