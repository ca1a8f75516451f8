#pragma once
// Autosave and recovery for the main window. While the circuit or the program
// is modified, both are written every minute to this session's recovery copy;
// a save that leaves nothing modified, and a clean exit, remove it. at start
// the window offers back the work of a session that crashed or was killed.
// The files themselves are the core's RecoveryFolder.

#include "base/observers.h"
#include "document/recovery_folder.h"

#include <QObject>

#include <functional>

class Circuit;
class DocumentState;
class EditorText;
class QTimer;
class QWidget;

class Autosave : public QObject {
    Q_OBJECT
public:
    // Questions are asked over `dialogParent`.
    Autosave(DocumentState &document, Circuit &circuit, EditorText &program, QWidget *dialogParent,
             QObject *parent);
    ~Autosave() override;

    // "recovery" in the user's data location.
    static QString defaultFolder();
    // Tests point the copies elsewhere before anything is written.
    void setFolder(const QString &folder);
    RecoveryFolder &folder() { return *m_folder; }

    // The questions, answered by tests: true restores.
    std::function<bool(const QString &text)> askRestore;
    std::function<void(const QString &text)> showProblem;

    // Whether anything would be lost if the window went away now.
    bool workModified();
    // The timer's work: writes the copy while something is modified, removes
    // it when nothing is.
    void update();
    // At a clean exit.
    void discard();
    // Offers the newest copy left by a session that is gone; true when it was
    // restored. Damaged copies are reported and set aside.
    bool offerRecovery();

private:
    bool restore(const RecoveryFolder::Leftover &leftover);

    DocumentState &m_document;
    Circuit &m_circuit;
    EditorText &m_program;
    QTimer *m_timer;
    std::unique_ptr<RecoveryFolder> m_folder;
    Subscription m_programFileDone;
};
