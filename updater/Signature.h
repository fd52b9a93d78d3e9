#pragma once

#include <QByteArray>
#include <QString>

// Checks the code signature appended to a downloaded program: a detached
// CMS signature over the file's leading bytes, followed by a 12-byte record
// and the marker "~Module signature appended~\n" (the layout of signed Linux
// kernel modules; scripts/sign-file.sh writes it).
class SignatureVerifier
{
public:
    // trustAnchorsPem: the root certificates a signer's chain must reach (PEM);
    // publisher: the common name the signing certificate must carry.
    SignatureVerifier(QByteArray trustAnchorsPem, QString publisher);

    // The anchors and publisher this build was configured with.
    static SignatureVerifier deployment();

    // True when the file's signature verifies over its content, the signer
    // chains to a trust anchor, may sign code and is the publisher. On false,
    // *reason (when given) says why.
    bool verify(const QString &path, QString *reason = nullptr) const;

    const QString &publisher() const { return m_publisher; }

private:
    QByteArray m_anchors;
    QString m_publisher;
};
