#include "mainwindow/autosave.h"

#include "document/dps_reader.h"
#include "document/dps_writer.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/main_window.h"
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

Autosave::Autosave(MainWindow *window)
    : QObject(window), m_window(window),
      m_folder(std::make_unique<RecoveryFolder>(defaultFolder())) {
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("autosaveTimer"));
    timer->setInterval(kIntervalMs);
    connect(timer, &QTimer::timeout, this, [this] { update(); });
    timer->start();

    askRestore = [window](const QString &text) {
        QMessageBox box(QMessageBox::Question, MainWindow::applicationTitle(), text,
                        QMessageBox::NoButton, window);
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };
    showProblem = [window](const QString &text) {
        QMessageBox::warning(window, MainWindow::applicationTitle(),
                             chinese_reasons::translate(text));
    };

    // A document command that went through may leave nothing to recover; these
    // run after the window's own handlers of the same buttons.
    for (QPushButton *b :
         {window->saveButton, window->saveAsButton, window->newButton, window->openButton})
        connect(b, &QPushButton::clicked, this, [this] { update(); });
    m_programFileDone = window->document().programFileDone.add([this] { update(); });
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
    DocumentState &doc = m_window->document();
    // An untitled circuit was never saved, so any part at all is work.
    const bool circuit = doc.currentFile().empty() ? m_window->simulator().circuit().partCount() > 0
                                                   : doc.modifiedTest();
    return circuit || m_window->programEditor->document()->isModified();
}

void Autosave::update() {
    if (!workModified()) {
        m_folder->discard();
        return;
    }
    RecoverySet set;
    set.circuit = QByteArray::fromStdString(writeDocument(m_window->simulator().circuit()));
    set.program = qtTexts(static_cast<const EditorText &>(*m_window).lines());
    set.documentPath = qtText(m_window->document().currentFile());
    set.savedAt = QDateTime::currentDateTime();
    QString error;
    // A failed copy is tried again at the next interval; the user's files are
    // untouched either way, so there is nothing to interrupt them for.
    if (!m_folder->write(set, &error)) qWarning("autosave: %s", qUtf8Printable(error));
}

void Autosave::discard() {
    timer->stop();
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
    DocumentState &doc = m_window->document();
    Circuit &circuit = m_window->simulator().circuit();
    doc.discardCircuit();
    const DpsReadResult r =
        readDocument(leftover.set.circuit.toStdString(), circuit, stdText(leftover.file));
    if (!r.ok()) {
        doc.discardCircuit();
        const QString moved = m_folder->setAside(leftover.file);
        showProblem(QStringLiteral("自动保存的恢复文件已损坏，无法恢复：\n%1\n已移到：%2")
                        .arg(qtText(r.error), moved.isEmpty() ? leftover.file : moved));
        return false;
    }
    doc.setCurrentFile(stdText(leftover.set.documentPath));
    static_cast<EditorText &>(*m_window).setLines(stdTexts(leftover.set.program));
    // Restored work is unsaved work: the circuit compares unequal with the
    // start-up snapshot, and the program is marked until saved.
    m_window->programEditor->document()->setModified(!leftover.set.program.isEmpty());
    // This session's copy first, so no moment holds no copy at all.
    update();
    m_folder->removeLeftover(leftover.file);
    return true;
}
