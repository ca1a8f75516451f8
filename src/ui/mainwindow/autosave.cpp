#include "mainwindow/autosave.h"

#include "circuit/circuit.h"
#include "document/document_state.h"
#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "mainwindow/chinese_reasons.h"
#include "qt_core_types.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {
constexpr int kIntervalMs = 60 * 1000;
}

Autosave::Autosave(DocumentState &document, Circuit &circuit, EditorText &program,
                   QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_document(document), m_circuit(circuit), m_program(program),
      m_folder(std::make_unique<RecoveryFolder>(defaultFolder())) {
    setObjectName(QStringLiteral("autosave"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("autosaveTimer"));
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { update(); });
    m_timer->start();

    askRestore = [dialogParent](const QString &text) {
        QMessageBox box(QMessageBox::Question, qtText(DocumentState::applicationTitle()), text,
                        QMessageBox::NoButton, dialogParent);
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };
    showProblem = [dialogParent](const QString &text) {
        QMessageBox::warning(dialogParent, qtText(DocumentState::applicationTitle()),
                             chinese_reasons::translate(text));
    };

    // A program file read or written may leave nothing to recover.
    m_programFileDone = m_document.programFileDone.add([this] { update(); });
}

Autosave::~Autosave() = default;

QString Autosave::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("recovery"));
}

void Autosave::setFolder(const QString &folder) {
    m_folder = std::make_unique<RecoveryFolder>(folder);
}

bool Autosave::workModified() {
    // An untitled circuit was never saved, so any part at all is work.
    const bool circuit =
        m_document.currentFile().empty() ? m_circuit.partCount() > 0 : m_document.modifiedTest();
    return circuit || m_program.modified();
}

void Autosave::update() {
    if (!workModified()) {
        m_folder->discard();
        return;
    }
    RecoverySet set;
    set.circuit = QByteArray::fromStdString(writeDocument(m_circuit));
    set.program = qtTexts(m_program.lines());
    set.documentPath = qtText(m_document.currentFile());
    set.savedAt = QDateTime::currentDateTime();
    QString error;
    // A failed copy is tried again at the next interval; the user's files are
    // untouched either way, so there is nothing to interrupt them for.
    if (!m_folder->write(set, &error)) qWarning("autosave: %s", qUtf8Printable(error));
}

void Autosave::discard() {
    m_timer->stop();
    m_folder->discard();
}

bool Autosave::offerRecovery() {
    const RecoveryFolder::Scan scan = m_folder->findLeftovers();
    for (const QString &moved : scan.damaged)
        showProblem(QStringLiteral("自动保存的恢复文件已损坏，无法恢复。\n已移到：%1").arg(moved));
    if (scan.found.isEmpty()) return false;
    // Older copies stay for a later start; one question at a time.
    const RecoveryFolder::Leftover &newest = scan.found.first();
    const QString name = newest.set.documentPath.isEmpty()
                             ? QStringLiteral("未命名电路")
                             : QFileInfo(newest.set.documentPath).fileName();
    const QString what = newest.set.program.isEmpty()
                             ? QStringLiteral("电路（%1）").arg(name)
                             : QStringLiteral("电路（%1）和程序").arg(name);
    const QString text =
        QStringLiteral("上次没有正常退出。\n找到 %1 自动保存的%2。\n是否恢复？")
            .arg(newest.set.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), what);
    if (!askRestore(text)) {
        m_folder->removeLeftover(newest.file);
        return false;
    }
    return restore(newest);
}

bool Autosave::restore(const RecoveryFolder::Leftover &leftover) {
    DocumentState &doc = m_document;
    doc.discardCircuit();
    const DpsReadResult r =
        readDocument(leftover.set.circuit.toStdString(), m_circuit, stdText(leftover.file));
    if (!r.ok()) {
        doc.discardCircuit();
        const QString moved = m_folder->setAside(leftover.file);
        showProblem(QStringLiteral("自动保存的恢复文件已损坏，无法恢复：\n%1\n已移到：%2")
                        .arg(qtText(r.error), moved.isEmpty() ? leftover.file : moved));
        return false;
    }
    doc.setCurrentFile(stdText(leftover.set.documentPath));
    m_program.setLines(stdTexts(leftover.set.program));
    // Restored work is unsaved work: the circuit compares unequal with the
    // start-up snapshot, and the program is marked until saved.
    m_program.setModified(!leftover.set.program.isEmpty());
    // This session's copy first, so no moment holds no copy at all.
    update();
    m_folder->removeLeftover(leftover.file);
    return true;
}
