#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFileDevice;

// Checks the code signature appended to a downloaded program: a detached
// CMS signature over the file's leading bytes, followed by a 12-byte record
// and the marker "~Module signature appended~\n" (the layout of signed Linux
// kernel modules; scripts/sign-file.sh writes it). The signed bytes end with
// the name of the program they are for, so a file the publisher signed for
// another program or purpose is not taken for this one.
class SignatureVerifier
{
public:
    // trustAnchorsPem: the root certificates a signer's chain must reach (PEM);
    // organization, commonName: the subject the signing certificate must carry.
    SignatureVerifier(QByteArray trustAnchorsPem, QString organization, QString commonName);

    // The anchors and publisher this build was configured with.
    static SignatureVerifier deployment();

    struct Result
    {
        bool ok = false;
        QString reason;     // why not, when !ok
        QDateTime signedAt; // the signed signing time (UTC); invalid when the signature carries none
    };

    // Passes when the file's signature verifies over its content, the signer
    // chains to a trust anchor with no MD5 or SHA-1 on the way, every
    // certificate of that chain may sign code (no extended usage, or code
    // signing among them), the signer is no authority, may sign code (digital
    // signature and code-signing usages) and is the publisher, the signed
    // bytes name `program`, and the signing time, when there is one, lies
    // within the signer's validity and no more than a day after `now`.
    // The open file is read as it is, so what passed is what the caller holds.
    Result check(QFileDevice &file, const QString &program,
                 const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    bool verify(const QString &path, const QString &program, QString *reason = nullptr) const;

    // The signing time a file's appended signature carries, unchecked; invalid
    // when the file is not signed or its signature names no time.
    static QDateTime signingTime(const QString &path);

    // What a release must be signed after to replace the installed program:
    // its signing time; when that lies more than a day after `now` (a clock
    // that ran ahead where it was signed), the time the program was written
    // here, and never later than `now`. Invalid when it carries no time.
    static QDateTime rollbackFloor(const QString &installed, const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    QByteArray m_anchors;
    QString m_organization;
    QString m_commonName;
};
