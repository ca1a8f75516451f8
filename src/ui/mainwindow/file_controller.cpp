/*
 * Ties the file buttons to the document's commands and keeps the window's title equal to the
 * document's caption. New, Open, Save and Save As also update the autosave after they return,
 * while the program text buttons do not.
 */
#include "mainwindow/file_controller.h"

#include "document/document_state.h"
#include "mainwindow/autosave.h"
#include "qt_core_types.h"

#include <QPushButton>
#include <QWidget>

FileController::FileController(DocumentState &document, Autosave &autosave, const Buttons &buttons,
                               QWidget *window, QObject *parent)
    : QObject(parent), m_document(document), m_autosave(autosave), m_window(window) {
    setObjectName(QStringLiteral("fileController"));
    // A document command that went through may leave nothing to recover.
    auto command = [this](QPushButton *b, auto act) {
        connect(b, &QPushButton::clicked, this, [this, act] {
            act();
            m_autosave.update();
        });
    };
    command(buttons.newDocument, [this] { m_document.newDocument(); });
    command(buttons.open, [this] { m_document.openDocument(); });
    command(buttons.save, [this] { m_document.saveDocument(); });
    command(buttons.saveAs, [this] { m_document.saveDocumentAs(); });
    connect(buttons.exit, &QPushButton::clicked, this, [this] { m_window->close(); });
    connect(buttons.openProgram, &QPushButton::clicked, this,
            [this] { m_document.openProgramText(); });
    connect(buttons.saveProgram, &QPushButton::clicked, this,
            [this] { m_document.saveProgramText(); });

    // The caption listener is added only below, so the first title is set by hand.
    m_document.setCurrentFile({});
    m_window->setWindowTitle(qtText(m_document.caption()));
    m_captionChanged = m_document.captionChanged.add(
        [this] { m_window->setWindowTitle(qtText(m_document.caption())); });
}

// The recovery copy is discarded only once the document agrees to close; a refusal leaves it in
// place.
bool FileController::closeQuery() {
    if (!m_document.closeQuery()) return false;
    m_autosave.discard();
    return true;
}
