#include "AnsiCodec.h"

#include <array>

namespace Ansi {
namespace {

// Windows-1254, bytes 0x80..0xFF. 0 marks an unused slot.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,      // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF, // F8
};

// Every UTF-16 unit to its byte, built once from the table above.
const std::array<char, 0x10000> &toBytes()
{
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t;
        t.fill('?');
        for (char16_t c = 0; c < 0x80; ++c)
            t[c] = char(c);
        for (int i = 0; i < 128; ++i)
            if (kHigh[size_t(i)])
                t[kHigh[size_t(i)]] = char(0x80 + i);
        return t;
    }();
    return table;
}

} // namespace

void decodeTo(QByteArrayView bytes, char16_t *to)
{
    // Every byte to its character; the unused slots to U+FFFD.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = b < 0x80 ? char16_t(b) : kHigh[size_t(b - 0x80)] ? kHigh[size_t(b - 0x80)] : char16_t(0xFFFD);
        return t;
    }();
    for (char b : bytes)
        *to++ = table[static_cast<unsigned char>(b)];
}

QString decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    decodeTo(bytes, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

void encodeTo(QStringView text, QByteArray &out)
{
    const auto &table = toBytes();
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (QChar c : text)
        *to++ = table[c.unicode()];
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    encodeTo(text, out);
    return out;
}

QString narrow(const QString &text)
{
    return decode(encode(text));
}

Encoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    return Encoding::Ansi;
}

QString decodeFile(const QByteArray &bytes, Encoding *found)
{
    const Encoding enc = encodingOf(bytes);
    QString text;
    switch (enc) {
    case Encoding::Utf8Bom:
        text = QString::fromUtf8(bytes.mid(3));
        break;
    case Encoding::Utf16LE: {
        const QByteArray body = bytes.mid(2);
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2);
        break;
    }
    case Encoding::Utf16BE: {
        QByteArray body = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < body.size(); i += 2)
            std::swap(body[i], body[i + 1]);
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2);
        break;
    }
    case Encoding::Ansi:
        text = decode(bytes);
        break;
    }
    if (found)
        *found = enc;
    return text;
}

QByteArray encodeFile(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Ansi:
        return encode(text);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QByteArray out(encoding == Encoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            if (encoding == Encoding::Utf16LE) {
                out.append(lo);
                out.append(hi);
            } else {
                out.append(hi);
                out.append(lo);
            }
        }
        return out;
    }
    }
    return {};
}

} // namespace Ansi
