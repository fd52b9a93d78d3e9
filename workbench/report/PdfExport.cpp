#include "AppError.h"
#include "ReportExport.h"
#include "TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace Report::Export {
namespace {

const QString Author = QStringLiteral("FastReport");
const QString Subject = QStringLiteral("FastReport PDF export");

QByteArray pdfText(const QString &text)
{
    QByteArray utf16("\xFE\xFF");
    for (QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray xmp(const QString &title)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(title) + "</rdf:li></rdf:Alt></dc:title>"
           "<dc:creator><rdf:Seq><rdf:li>" + xmlText(Author) + "</rdf:li></rdf:Seq></dc:creator>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(Subject) + "</rdf:li></rdf:Alt></dc:description>"
           "<xmp:CreatorTool>FastReport</xmp:CreatorTool>"
           "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The writer puts only title, creator, producer and date in the document
// information; an incremental update adds the author and the subject.
QByteArray withDocumentInfo(QByteArray pdf, const QString &title)
{
    static const QRegularExpression trailer(QStringLiteral(
        "trailer\\s*<<(.*)>>\\s*startxref\\s*(\\d+)\\s*%%EOF\\s*$"), QRegularExpression::DotMatchesEverythingOption);
    const QString tail = QString::fromLatin1(pdf.right(1024));
    const auto m = trailer.match(tail);
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    const auto sizeM = size.match(m.captured(1));
    const auto rootM = root.match(m.captured(1));
    if (!m.hasMatch() || !sizeM.hasMatch() || !rootM.hasMatch())
        return pdf; // not the layout this writer makes: leave it as it is
    const auto infoM = info.match(m.captured(1));
    int objects = sizeM.captured(1).toInt();
    // What the writer put there (title, creator, producer, date) stays.
    QByteArray entries;
    int infoObject = objects;
    if (infoM.hasMatch()) {
        infoObject = infoM.captured(1).toInt();
        // The object's place from the cross-reference table, whose one section
        // lists every object in 20-byte entries.
        const qsizetype table = m.captured(2).toLongLong();
        const qsizetype firstEntry = pdf.indexOf('\n', pdf.indexOf('\n', table) + 1) + 1;
        const qsizetype at = firstEntry > 0 && pdf.mid(table, 4) == "xref"
                                 ? pdf.mid(firstEntry + 20 * qsizetype(infoObject), 10).toLongLong()
                                 : -1;
        const qsizetype open = at <= 0 || !pdf.mid(at).startsWith(QByteArray::number(infoObject) + " 0 obj")
                                   ? -1
                                   : pdf.indexOf("<<", at);
        const qsizetype end = open < 0 ? -1 : pdf.indexOf("endobj", open);
        const qsizetype close = end < 0 ? -1 : pdf.lastIndexOf(">>", end);
        if (close < 0)
            return pdf;
        entries = pdf.mid(open + 2, close - open - 2).trimmed() + '\n';
    } else {
        ++objects;
        entries = "/Title " + pdfText(title) + '\n';
    }
    if (!pdf.endsWith('\n'))
        pdf.append('\n');
    const qsizetype offset = pdf.size();
    pdf += QByteArray::number(infoObject) + " 0 obj\n<<\n" + entries + "/Author " + pdfText(Author) + "\n/Subject "
           + pdfText(Subject) + "\n>>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n" + QByteArray::number(infoObject) + " 1\n"
           + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects) + " /Root " + rootM.captured(1).toLatin1() + " /Info "
           + QByteArray::number(infoObject) + " 0 R /Prev " + m.captured(2).toLatin1() + " >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

void toPdf(const PreparedReport &report, const QString &path)
{
    const QString title = QFileInfo(path).completeBaseName();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(QStringLiteral("FastReport"));
        writer.setTitle(title);
        writer.setDocumentXmpMetadata(xmp(title));
        writer.setResolution(600);
        if (!report.pages.isEmpty())
            writer.setPageLayout(pageLayout(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Cannot create file \"%1\".").arg(path));
        const double scale = writer.resolution() / 96.0;
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(pageLayout(report.pages.at(i)));
                writer.newPage();
            }
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, report.pages.at(i));
            painter.restore();
        }
        painter.end();
    }
    TextFile::writeAll(path, withDocumentInfo(buffer.data(), title));
}

} // namespace Report::Export
