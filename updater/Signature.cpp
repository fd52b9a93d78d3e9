#include "Signature.h"

#include "Formats.h"
#include "TrustConfig.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr char kMarker[] = "~Module signature appended~\n";
constexpr qint64 kMarkerSize = sizeof(kMarker) - 1;
constexpr qint64 kRecordSize = 12;
constexpr unsigned char kIdPkcs7 = 2;
// Chains are checked at 112 bits of security: no MD5 or SHA-1 signatures, no short keys.
constexpr int kAuthLevel = 2;
// The last signed bytes name the program the file is for: the name (UTF-8),
// its length (16 bits, big-endian) and this marker (scripts/sign-file.sh).
constexpr char kProgramMarker[] = "~Signed as program~\n";
constexpr qint64 kProgramMarkerSize = sizeof(kProgramMarker) - 1;
// A clock on the signing machine may run a little ahead; a day is all it is given.
constexpr qint64 kClockSkewSeconds = 24 * 60 * 60;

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
struct OwnedCertsFree
{
    void operator()(STACK_OF(X509) *s) const { sk_X509_pop_free(s, X509_free); }
};
using OwnedCerts = std::unique_ptr<STACK_OF(X509), OwnedCertsFree>;
using StoreCtx = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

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

SignatureVerifier::Result failure(const QString &text)
{
    ERR_clear_error();
    SignatureVerifier::Result r;
    r.reason = text;
    return r;
}

// The one value of a subject attribute; null when it is missing or repeated.
QString subjectEntry(X509 *cert, int nid)
{
    X509_NAME *name = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0 || X509_NAME_get_index_by_NID(name, nid, at) >= 0)
        return QString();
    ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char *utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0)
        return QString();
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(utf8), len);
    OPENSSL_free(utf8);
    return value;
}

bool weakDigest(int nid)
{
    return nid == NID_md5 || nid == NID_sha1 || nid == NID_md5_sha1 || nid == NID_md4 || nid == NID_md2;
}

bool weakAlgorithm(const X509_ALGOR *alg)
{
    const ASN1_OBJECT *obj = nullptr;
    X509_ALGOR_get0(&obj, nullptr, nullptr, alg);
    const int nid = OBJ_obj2nid(obj);
    int digest = NID_undef;
    if (OBJ_find_sigid_algs(nid, &digest, nullptr))
        return weakDigest(digest);
    return weakDigest(nid);
}

// A read-only source over mapped bytes with a 64-bit length (a memory BIO
// takes an int, so a program past 2 GB could not be checked through one).
struct Span
{
    const uchar *data;
    qint64 size;
    qint64 at = 0;
};

BIO_METHOD *spanMethod()
{
    static BIO_METHOD *method = [] {
        BIO_METHOD *m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mapped span");
        BIO_meth_set_read_ex(m, [](BIO *b, char *out, size_t want, size_t *got) -> int {
            auto *s = static_cast<Span *>(BIO_get_data(b));
            const size_t n = size_t(qMin<qint64>(qint64(want), s->size - s->at));
            memcpy(out, s->data + s->at, n);
            s->at += qint64(n);
            *got = n;
            return n > 0 ? 1 : 0;
        });
        BIO_meth_set_ctrl(m, [](BIO *b, int cmd, long, void *) -> long {
            auto *s = static_cast<Span *>(BIO_get_data(b));
            switch (cmd) {
            case BIO_CTRL_EOF:
                return s->at >= s->size;
            case BIO_CTRL_PENDING:
                return long(qMin<qint64>(s->size - s->at, LONG_MAX));
            case BIO_CTRL_FLUSH:
                return 1;
            default:
                return 0;
            }
        });
        BIO_meth_set_create(m, [](BIO *b) -> int {
            BIO_set_init(b, 1);
            return 1;
        });
        return m;
    }();
    return method;
}

// The appended signature of a mapped file, parsed. The record must give the
// signature's length exactly: no byte between the content and the record
// escapes the check.
struct Appended
{
    qint64 contentSize = 0;
    Cms cms;
    QString error;
};

Appended parseAppended(const uchar *data, qint64 size)
{
    Appended a;
    if (!data || size < kMarkerSize + kRecordSize || memcmp(data + size - kMarkerSize, kMarker, kMarkerSize) != 0) {
        a.error = QStringLiteral("Dosya imzalı değil.");
        return a;
    }
    const uchar *record = data + size - kMarkerSize - kRecordSize;
    const quint32 sigSize = (quint32(record[8]) << 24) | (quint32(record[9]) << 16) | (quint32(record[10]) << 8)
                            | quint32(record[11]);
    static const uchar kHead[8] = {0, 0, kIdPkcs7, 0, 0, 0, 0, 0};
    a.contentSize = size - kMarkerSize - kRecordSize - qint64(sigSize);
    if (memcmp(record, kHead, sizeof kHead) != 0 || sigSize == 0 || sigSize > INT_MAX || a.contentSize < 0) {
        a.error = QStringLiteral("İmza kaydı bozuk.");
        return a;
    }
    const uchar *p = data + a.contentSize;
    a.cms.reset(d2i_CMS_ContentInfo(nullptr, &p, long(sigSize)));
    if (!a.cms) {
        a.error = QStringLiteral("İmza okunamadı: %1").arg(openSslError());
        return a;
    }
    if (p != data + a.contentSize + sigSize)
        a.error = QStringLiteral("İmza kaydı bozuk: kayıttaki uzunluk imzanın uzunluğu değil.");
    return a;
}

CMS_SignerInfo *onlySigner(CMS_ContentInfo *cms)
{
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(cms);
    return infos && sk_CMS_SignerInfo_num(infos) == 1 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
}

QDateTime fromAsn1(const ASN1_TIME *time)
{
    tm t{};
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return QDateTime();
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec),
                     Qt::UTC);
}

QDateTime signedAt(CMS_SignerInfo *si)
{
    const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (at < 0)
        return QDateTime();
    ASN1_TYPE *value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, at), 0);
    if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME))
        return QDateTime();
    return fromAsn1(reinterpret_cast<const ASN1_TIME *>(value->value.asn1_string));
}

// The program that the signed bytes name at their end; null when they name none
// (a file signed for another purpose, or before programs were named).
QByteArray programNamed(const uchar *signedBytes, qint64 size)
{
    const qint64 lengthAt = size - kProgramMarkerSize - 2;
    if (lengthAt < 0 || memcmp(signedBytes + size - kProgramMarkerSize, kProgramMarker, kProgramMarkerSize) != 0)
        return QByteArray();
    const qint64 length = (qint64(signedBytes[lengthAt]) << 8) | signedBytes[lengthAt + 1];
    if (length == 0 || length > lengthAt)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(signedBytes + lengthAt - length), length);
}

// A chain certificate's name for messages: its common name, else its whole subject.
QString certificateName(X509 *cert)
{
    const QString cn = subjectEntry(cert, NID_commonName);
    if (!cn.isNull())
        return cn;
    char buf[256];
    X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Releases may be signed only under code-signing authority: every certificate
// of the chain either names no extended usage or names code signing among
// them. A TLS or e-mail authority under the same root signs nothing here.
X509 *firstNotForCode(STACK_OF(X509) *chain)
{
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        X509 *cert = sk_X509_value(chain, i);
        if ((X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(cert) & XKU_CODE_SIGN))
            return cert;
    }
    return nullptr;
}

QString moment(const QDateTime &utc)
{
    return Formats::dateTime(utc.toLocalTime());
}

// The file's bytes for as long as the guard lives.
struct Mapping
{
    explicit Mapping(QFileDevice &f) : file(f), size(f.size())
    {
        if (size > 0)
            data = file.map(0, size);
    }
    ~Mapping()
    {
        if (data)
            file.unmap(const_cast<uchar *>(data));
    }
    QFileDevice &file;
    qint64 size;
    const uchar *data = nullptr;
};

} // namespace

SignatureVerifier::SignatureVerifier(QByteArray trustAnchorsPem, QString organization, QString commonName)
    : m_anchors(std::move(trustAnchorsPem)), m_organization(std::move(organization)), m_commonName(std::move(commonName))
{
}

SignatureVerifier::Result SignatureVerifier::check(QFileDevice &file, const QString &program,
                                                  const QDateTime &now) const
{
    // The file is mapped, not read, so a large program costs no memory.
    const Mapping map(file);
    if (map.size > 0 && !map.data)
        return failure(QStringLiteral("Dosya okunamadı: %1").arg(file.errorString()));
    Appended appended = parseAppended(map.data, map.size);
    if (!appended.error.isNull())
        return failure(appended.error);
    CMS_ContentInfo *cms = appended.cms.get();

    CMS_SignerInfo *si = onlySigner(cms);
    if (!si)
        return failure(QStringLiteral("İmzada tek bir imzalayan olmalı."));
    X509_ALGOR *digest = nullptr;
    X509_ALGOR *signature = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digest, &signature);
    if (!digest || !signature || weakAlgorithm(digest) || weakAlgorithm(signature))
        return failure(QStringLiteral("İmza MD5 ya da SHA-1 ile atılmış; bunlar artık güvenli değil."));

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
        return failure(QStringLiteral("Güvenilen kök sertifika tanımlı değil."));
    // The usages are checked below, on every certificate of the chain.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    X509_VERIFY_PARAM_set_auth_level(X509_STORE_get0_param(store.get()), kAuthLevel);

    Span span{map.data, appended.contentSize};
    Bio content(BIO_new(spanMethod()));
    BIO_set_data(content.get(), &span);
    if (CMS_verify(cms, nullptr, store.get(), content.get(), nullptr,
                   CMS_BINARY | CMS_DETACHED | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return failure(QStringLiteral("İmza doğrulanamadı: %1").arg(openSslError()));

    CertStack signers(CMS_get0_signers(cms));
    if (!signers || sk_X509_num(signers.get()) != 1)
        return failure(QStringLiteral("İmzalayan bulunamadı."));
    X509 *signer = sk_X509_value(signers.get(), 0);

    // The signer's chain, built here so that each of its certificates can be looked at.
    OwnedCerts carried(CMS_get1_certs(cms));
    StoreCtx chain(X509_STORE_CTX_new());
    if (!chain || X509_STORE_CTX_init(chain.get(), store.get(), signer, carried.get()) != 1)
        return failure(QStringLiteral("İmza doğrulanamadı: %1").arg(openSslError()));
    if (X509_verify_cert(chain.get()) != 1)
        return failure(QStringLiteral("İmza doğrulanamadı: %1")
                           .arg(QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(chain.get())))));
    if (X509 *notForCode = firstNotForCode(X509_STORE_CTX_get0_chain(chain.get())))
        return failure(QStringLiteral("Sertifika zincirindeki \"%1\" kod imzalamaya yetkili değil.").arg(certificateName(notForCode)));
    if (X509_check_ca(signer) != 0)
        return failure(QStringLiteral("İmzalayan sertifika bir sertifika yetkilisi (CA) sertifikası; program imzalayamaz."));

    const uint32_t flags = X509_get_extension_flags(signer);
    if (!(flags & EXFLAG_KUSAGE) || !(X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE))
        return failure(QStringLiteral("İmzalayan sertifika dijital imza atmaya yetkili değil."));
    if (!(flags & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
        return failure(QStringLiteral("İmzalayan sertifika kod imzalamaya yetkili değil."));
    const QString organization = subjectEntry(signer, NID_organizationName);
    const QString commonName = subjectEntry(signer, NID_commonName);
    if (organization != m_organization || commonName != m_commonName)
        return failure(QStringLiteral("İmzalayan \"O=%1, CN=%2\", beklenen yayıncı değil.").arg(organization, commonName));

    const QByteArray named = programNamed(map.data, appended.contentSize);
    if (named.isNull())
        return failure(QStringLiteral("İmza bir programa ait değil: dosya program olarak imzalanmamış."));
    if (named != program.toUtf8())
        return failure(QStringLiteral("Dosya başka bir program için imzalanmış: \"%1\" (beklenen \"%2\").")
                           .arg(QString::fromUtf8(named), program));

    Result r;
    r.signedAt = signedAt(si);
    if (r.signedAt.isValid()) {
        if (r.signedAt.secsTo(now) < -kClockSkewSeconds)
            return failure(QStringLiteral("İmza zamanı bu bilgisayarın saatinden bir günden fazla ileride: %1.")
                               .arg(moment(r.signedAt)));
        const QDateTime from = fromAsn1(X509_get0_notBefore(signer));
        const QDateTime until = fromAsn1(X509_get0_notAfter(signer));
        if (r.signedAt < from || r.signedAt > until)
            return failure(QStringLiteral("İmza zamanı imzalayan sertifikanın geçerlilik süresi dışında: %1 (sertifika %2 - %3).")
                               .arg(moment(r.signedAt), moment(from), moment(until)));
    }
    r.ok = true;
    return r;
}

bool SignatureVerifier::verify(const QString &path, const QString &program, QString *reason) const
{
    QFile file(path);
    Result r;
    if (!file.open(QIODevice::ReadOnly))
        r = failure(QStringLiteral("Dosya açılamadı: %1").arg(file.errorString()));
    else
        r = check(file, program);
    if (reason)
        *reason = r.reason;
    return r.ok;
}

QDateTime SignatureVerifier::signingTime(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDateTime();
    const Mapping map(file);
    const Appended appended = parseAppended(map.data, map.size);
    ERR_clear_error();
    CMS_SignerInfo *si = appended.error.isNull() ? onlySigner(appended.cms.get()) : nullptr;
    return si ? signedAt(si) : QDateTime();
}

QDateTime SignatureVerifier::rollbackFloor(const QString &installed, const QDateTime &now)
{
    const QDateTime signedAt = signingTime(installed);
    if (!signedAt.isValid() || signedAt.secsTo(now) >= -kClockSkewSeconds)
        return signedAt;
    // Every release signed after the installed one was signed after it was
    // fetched here, or the server would have served that one.
    const QDateTime written = QFileInfo(installed).fileTime(QFileDevice::FileModificationTime).toUTC();
    return written.isValid() ? qMin(written, now) : now;
}

SignatureVerifier SignatureVerifier::deployment()
{
    return SignatureVerifier(QByteArray(Quplin::kTrustAnchors), QString::fromUtf8(Quplin::kPublisherOrganization),
                             QString::fromUtf8(Quplin::kPublisher));
}
