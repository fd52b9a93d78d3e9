#include "Signature.h"

#include "TrustConfig.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr char kMarker[] = "~Module signature appended~\n";
constexpr qsizetype kMarkerSize = sizeof(kMarker) - 1;
constexpr qsizetype kRecordSize = 12;
constexpr unsigned char kIdPkcs7 = 2;

template<auto Free>
struct Deleter
{
    template<typename T>
    void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
struct StackFree
{
    void operator()(STACK_OF(X509) *s) const { sk_X509_free(s); }
};
using CertStack = std::unique_ptr<STACK_OF(X509), StackFree>;

QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return QString();
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    ERR_clear_error();
    return false;
}

QString commonName(X509 *cert)
{
    X509_NAME *name = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at < 0)
        return QString();
    ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char *utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0)
        return QString();
    const QString cn = QString::fromUtf8(reinterpret_cast<const char *>(utf8), len);
    OPENSSL_free(utf8);
    return cn;
}

} // namespace

SignatureVerifier::SignatureVerifier(QByteArray trustAnchorsPem, QString publisher)
    : m_anchors(std::move(trustAnchorsPem)), m_publisher(std::move(publisher))
{
}

bool SignatureVerifier::verify(const QString &path, QString *reason) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("Dosya açılamadı: %1").arg(file.errorString()));
    // The file is mapped, not read, so a large program costs no memory.
    const qint64 size = file.size();
    if (size < kMarkerSize + kRecordSize)
        return fail(reason, QStringLiteral("Dosya imzalı değil."));
    const uchar *data = file.map(0, size);
    if (!data)
        return fail(reason, QStringLiteral("Dosya okunamadı: %1").arg(file.errorString()));

    if (memcmp(data + size - kMarkerSize, kMarker, kMarkerSize) != 0)
        return fail(reason, QStringLiteral("Dosya imzalı değil."));
    const uchar *record = data + size - kMarkerSize - kRecordSize;
    const quint32 sigSize = (quint32(record[8]) << 24) | (quint32(record[9]) << 16) | (quint32(record[10]) << 8)
                            | quint32(record[11]);
    const qint64 contentSize = size - kMarkerSize - kRecordSize - qint64(sigSize);
    if (record[2] != kIdPkcs7 || sigSize == 0 || sigSize > INT_MAX || contentSize < 0 || contentSize > INT_MAX)
        return fail(reason, QStringLiteral("İmza kaydı bozuk."));

    Bio sigBio(BIO_new_mem_buf(data + contentSize, int(sigSize)));
    Cms cms(d2i_CMS_bio(sigBio.get(), nullptr));
    if (!cms)
        return fail(reason, QStringLiteral("İmza okunamadı: %1").arg(openSslError()));

    Store store(X509_STORE_new());
    Bio anchors(BIO_new_mem_buf(m_anchors.constData(), int(m_anchors.size())));
    int anchorCount = 0;
    while (X509 *cert = PEM_read_bio_X509(anchors.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store.get(), cert);
        X509_free(cert);
        ++anchorCount;
    }
    ERR_clear_error();
    if (anchorCount == 0)
        return fail(reason, QStringLiteral("Güvenilen kök sertifika tanımlı değil."));
    // The code-signing usage is checked on the signer below; the chain itself
    // is checked for any purpose.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);

    Bio content(BIO_new_mem_buf(data, int(contentSize)));
    if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY | CMS_DETACHED) != 1)
        return fail(reason, QStringLiteral("İmza doğrulanamadı: %1").arg(openSslError()));

    CertStack signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) == 0)
        return fail(reason, QStringLiteral("İmzalayan bulunamadı."));
    for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
        X509 *signer = sk_X509_value(signers.get(), i);
        if (!(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE)
            || !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
            return fail(reason, QStringLiteral("İmzalayan sertifika kod imzalamaya yetkili değil."));
        const QString cn = commonName(signer);
        if (cn != m_publisher)
            return fail(reason, QStringLiteral("İmzalayan \"%1\", beklenen yayıncı değil.").arg(cn));
    }
    return true;
}

SignatureVerifier SignatureVerifier::deployment()
{
    return SignatureVerifier(QByteArray(Quplin::kTrustAnchors), QString::fromUtf8(Quplin::kPublisher));
}
