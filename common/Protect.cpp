#include "Protect.h"

#include "AppError.h"
#include "TextFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>

namespace Protect {
namespace {

const QByteArray kTag("KP1:");

QByteArray userKey(bool create)
{
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("The protection library could not start."));
    const QString path = keyPath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = f.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
    }
    if (!create)
        return QByteArray();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    TextFile::writePrivate(path, key);
    return key;
}

} // namespace

QString keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/korven/user.key");
}

QString protect(const QString &secret)
{
    const QByteArray key = userKey(true);
    const QByteArray plain = secret.toUtf8();
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QByteArray sealed(qsizetype(crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(sealed.data()),
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return QString::fromLatin1(kTag + (nonce + sealed).toBase64());
}

std::optional<QString> unprotect(const QString &text)
{
    const QByteArray raw = text.trimmed().toLatin1();
    if (!raw.startsWith(kTag))
        return std::nullopt;
    const QByteArray blob = QByteArray::fromBase64(raw.mid(kTag.size()));
    if (blob.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    QByteArray key;
    try {
        key = userKey(false);
    } catch (const AppError &) {
        return std::nullopt;
    }
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray nonce = blob.left(crypto_secretbox_NONCEBYTES);
    const QByteArray sealed = blob.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(sealed.size() - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   reinterpret_cast<const unsigned char *>(sealed.constData()),
                                   quint64(sealed.size()), reinterpret_cast<const unsigned char *>(nonce.constData()),
                                   reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace Protect
