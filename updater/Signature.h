#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFileDevice;

// Checks the code signature appended to a downloaded program: a detached
// CMS signature over the file's leading bytes, followed by a 12-byte record
// and the marker "~Module signature appended~\n" (the layout of signed Linux
// kernel modules; scripts/sign-file.sh writes it).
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
    // chains to a trust anchor with no MD5 or SHA-1 on the way, may sign code
    // (digital signature and code-signing usages) and is the publisher.
    // The open file is read as it is, so what passed is what the caller holds.
    Result check(QFileDevice &file) const;
    bool verify(const QString &path, QString *reason = nullptr) const;

    // The signing time a file's appended signature carries, unchecked; invalid
    // when the file is not signed or its signature names no time.
    static QDateTime signingTime(const QString &path);

private:
    QByteArray m_anchors;
    QString m_organization;
    QString m_commonName;
};
