#pragma once
// The document commands: New, Open, Save, Save As, Exit and the program file
// buttons, the window's caption, and asking before the window closes. The
// recovery copy follows each command that went through.

#include "base/observers.h"

#include <QObject>

class Autosave;
class DocumentState;
class QPushButton;
class QWidget;

class FileController : public QObject {
    Q_OBJECT
public:
    struct Buttons {
        QPushButton *newDocument, *open, *save, *saveAs, *exit, *openProgram, *saveProgram;
    };
    // `window` gets the caption and is closed by Exit.
    FileController(DocumentState &document, Autosave &autosave, const Buttons &buttons,
                   QWidget *window, QObject *parent);

    // Whether the window may close now (unsaved work asked about); a clean
    // exit leaves no recovery copy behind.
    bool closeQuery();

private:
    DocumentState &m_document;
    Autosave &m_autosave;
    QWidget *m_window;
    Subscription m_captionChanged;
};
