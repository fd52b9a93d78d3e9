#pragma once

#include "AccountCard.h"

#include <QDialog>

#include <functional>

class HostConnection;
class QLineEdit;

// The new-account card: the caller presets cxTextEdit1 (code) and
// cxTextEdit2 (name) and shows it modally. "F2 Kaydet" checks and inserts
// the MUHHESAP row, "F3 Vazgeç" and "ESC Kapat" close it. The fields keep
// their texts from one showing to the next.
class THesapKartForm : public QDialog
{
    Q_OBJECT

public:
    explicit THesapKartForm(HostConnection &connection, QWidget *parent = nullptr);

    QLineEdit *cxTextEdit1() const { return m_code; }
    QLineEdit *cxTextEdit2() const { return m_name; }
    AccountCardFields fields() const;

    void dxBarLargeButton3Click(); // save
    void dxBarLargeButton4Click(); // close without saving
    void dxBarLargeButton6Click(); // close without saving

    // Plain messages ("Hesap Kodu Girilmedi!", "Kayıt Tamamlandı"); a message box unless set.
    void setMessageSink(std::function<void(const QString &)> sink) { m_message = std::move(sink); }

private:
    QLineEdit *addEdit(const QString &name, int maxLength, bool readOnly = false);
    void inform(const QString &text);

    HostConnection &m_connection;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QList<QLineEdit *> m_edits;
    std::function<void(const QString &)> m_message;
};
