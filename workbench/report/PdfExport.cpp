#include "AppError.h"
#include "ReportExport.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace Report::Export {

void toPdf(const PreparedReport &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(QStringLiteral("FastReport"));
        // The document information has no author or subject here; the XMP packet carries them.
        writer.setDocumentXmpMetadata(QByteArrayLiteral(
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
            "<dc:creator><rdf:Seq><rdf:li>FastReport</rdf:li></rdf:Seq></dc:creator>"
            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">FastReport PDF export</rdf:li></rdf:Alt></dc:description>"
            "<xmp:CreatorTool>FastReport</xmp:CreatorTool>"
            "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>"));
        writer.setResolution(600);
        auto layoutOf = [](const PreparedPage &page) {
            return QPageLayout(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter),
                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        };
        if (!report.pages.isEmpty())
            writer.setPageLayout(layoutOf(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Cannot create file \"%1\".").arg(path));
        const double scale = writer.resolution() / 96.0;
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutOf(report.pages.at(i)));
                writer.newPage();
            }
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, report.pages.at(i));
            painter.restore();
        }
        painter.end();
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace Report::Export
