#pragma once

#include "Downloader.h"
#include "PageFetcher.h"
#include "Progress.h"
#include "Settings.h"
#include "Signature.h"

#include <QList>
#include <QSslCertificate>
#include <QWidget>

class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;
class ProgramLock;
class TForm2;

// Where the updater works and whom it trusts; main() fills it for the real
// program, tests for a temporary folder and their own certificates.
struct UpdaterEnvironment
{
    QString settingsPath;    // QUPLIN.INI, beside the executable
    QString programFolder;   // the folder of the program to replace
    QString backupPath;      // "UPDATE.OLD" in the current directory
    QString changeLogPath;   // "ChangeLog.txt" in the current directory
    SignatureVerifier verifier = SignatureVerifier::deployment();
    QList<QSslCertificate> roots; // empty: the system's trusted roots

    static UpdaterEnvironment forExecutable(const QString &executablePath);
};

// The updater's main window: counts down, downloads the program named in
// the settings, checks its signature, puts it in place and starts it.
class TGuncelle1 : public QWidget
{
    Q_OBJECT

public:
    explicit TGuncelle1(UpdaterEnvironment environment, QWidget *parent = nullptr);

    void setMessageWindow(TForm2 *form) { m_form2 = form; }

    const UpdaterSettings &settings() const { return m_settings; }
    // The program's path: its folder, ExeFile and, on Windows, ".exe".
    QString targetPath() const;
    Downloader &downloader() { return m_http; }
    const Gauge &gauge() const { return m_gauge; }
    QString panelText(int panel) const;

    // Handlers, named as the components they serve.
    void Timer2Timer();
    void Baslat();
    void Timer1Timer();
    void IdHTTP1Connected(const QString &host);
    void IdHTTP1WorkBegin(qint64 workCountMax);
    void IdHTTP1Work(qint64 workCount);
    void IdHTTP1WorkEnd();
    void IdHTTP1Disconnected();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void FormClose();

Q_SIGNALS:
    // The updater's job is over; the application should end without closing
    // the window (so the settings are not written).
    void endRequested();
    // The window was closed ("İptal", the close box): the updater ends now,
    // whatever loop is running (a fetch's, a message box's).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildProgressStrip();
    void buildBusyDots();
    void setPanel(int panel, const QString &text);
    void setPercentTexts(int labelPercent, int titlePercent);
    void download();
    // Takes the program's update lock, waiting (window live, "İptal" ends it) while another updater holds it.
    void waitFor(ProgramLock &lock);
    void removeLeftovers();

    UpdaterEnvironment m_env;
    UpdaterSettings m_settings;
    Downloader m_http;
    PageFetcher m_page;
    Gauge m_gauge;
    TForm2 *m_form2 = nullptr;
    int m_countdown = 6;
    int m_dotStep = 0;

    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *Image4 = nullptr;
    QLabel *Image5 = nullptr;
    QLabel *Gezer1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QList<QLabel *> m_panels;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
};
