#pragma once
// The main window: the top panel's buttons, the palette and the canvas on the
// left, the program editor and the message pane on the right. It owns the
// simulator and delegates to it; everything it shows (button states, message
// lines, caption) is core state.

#include "document/document_state.h"
#include "editor/editing.h"
#include "sim/simulator.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class TdxFlowChart;
class TdxNavBar;
class TFormShanChu;
class TFormXian;

class TFormVEVuza : public QWidget, public EditorText {
    Q_OBJECT
public:
    // `clock` and `ui` stand in for the system's clock and real dialogs in tests.
    explicit TFormVEVuza(Clock *clock = nullptr, DocumentUi *ui = nullptr,
                         QWidget *parent = nullptr);
    ~TFormVEVuza() override;

    static QString applicationTitle();

    Simulator &simulator() { return m_sim; }
    DocumentState &document() { return *m_document; }
    Editing &editing() { return m_editing; }

    // The secondary windows, created by the program entry after this one.
    void setSecondaryWindows(TFormXian *xian, TFormShanChu *shanChu, QWidget *oscopes,
                             QWidget *audioas);
    // How modal dialogs run; tests answer them without an event loop of their own.
    std::function<int(QDialog *)> runModal;

    // Controls, by their names.
    QWidget *PanelTop;
    QPushButton *ButtonRUN, *ButtonPAUSE, *ButtonCONTINUE, *ButtonSTOP;
    QPushButton *ButtonNew, *ButtonOpen, *ButtonSave, *ButtonSaveAs, *ButtonExit;
    QPushButton *ButtonOpenBas, *ButtonSaveBas;
    QWidget *PanelGL;
    TdxNavBar *dxNavBar1;
    TdxFlowChart *dxFlowChart1;
    QSplitter *Splitter1, *Splitter2;
    QWidget *PanelEdit;
    QPlainTextEdit *MemoEditor;
    QPlainTextEdit *MemoMessage;
    QTimer *GLCadencer1;
    QTimer *TimerPerfTest;
    QTimer *ClickTimer;

    TdxFcObject *welcomeBanner() const { return m_banner; }
    int pendingWindow() const { return m_pendingWindow; }

    // Handlers, public so tests can drive them like the toolkit does.
    void ButtonRUNClick();
    void dxNavBar1ItemClick(int slot);
    void ClickTimerTimer();
    void TimerPerfTestTimer();
    void GLCadencer1Progress();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // EditorText
    QStringList lines() const override;
    void setLines(const QStringList &lines) override;
    void clear() override;

    void buildLayout();
    void connectCanvas();
    void FormCreate();
    void startCalibration();
    void refreshButtons();
    void drawObject(TdxFcObject *object, QPainter &painter, const QRect &r);
    void drawWelcomeBanner(QPainter &p, const TdxFcObject *o, const QRect &r);
    void dxFlowChart1MouseDown(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void dxFlowChart1MouseUp(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void dxFlowChart1ObjectClick(TdxFcObject *item);
    void dxFlowChart1DblClick();
    void hideInstrumentWindow(int kind);

    std::unique_ptr<Clock> m_ownClock;
    Simulator m_sim;
    Editing m_editing;
    std::unique_ptr<DocumentUi> m_ownUi;
    std::unique_ptr<DocumentState> m_document;
    TFormXian *m_formXian = nullptr;
    TFormShanChu *m_formShanChu = nullptr;
    QWidget *m_formOScopes = nullptr;
    QWidget *m_formAudioas = nullptr;
    TdxFcObject *m_banner = nullptr;
    int m_pendingWindow = 0;
    bool m_started = false;
    QElapsedTimer m_frameClock;
    qint64 m_lastFrameNs = 0;
};
