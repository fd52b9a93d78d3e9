// Renders a template over the sample datasets: render_sample TEMPLATE OUT.(pdf|xls|xlsx|xml) [ROWS];
// OUT.fr3 saves the template as read.
#include "Fr3File.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "SampleData.h"

#include "AppError.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_sample TEMPLATE OUT [ROWS]\n");
        return 2;
    }
    try {
        const Report::Template t = Report::Fr3File::load(QString::fromLocal8Bit(argv[1]));
        SampleData::Set data(argc > 3 ? std::atoi(argv[3]) : 25);
        Report::Engine engine(t, data.all());
        engine.setStartTime(QDateTime(QDate(2024, 1, 31), QTime(14, 5, 0)));
        const Report::PreparedReport prepared = engine.prepare();
        const QString out = QString::fromLocal8Bit(argv[2]);
        if (out.endsWith(QLatin1String(".pdf")))
            Report::Export::toPdf(prepared, out);
        else if (out.endsWith(QLatin1String(".xlsx")))
            Report::Export::toXlsx(prepared, out);
        else if (out.endsWith(QLatin1String(".xls")))
            Report::Export::toXls(prepared, out);
        else if (out.endsWith(QLatin1String(".fr3")))
            Report::Fr3File::save(t, out);
        else if (out.endsWith(QLatin1String(".xml")))
            Report::Export::toXmlSpreadsheet(prepared, out);
        else if (out.endsWith(QLatin1String("-design.png"))) {
            Report::ReportDesigner designer(t, QString::fromLocal8Bit(argv[1]), data.all());
            designer.resize(1400, 900);
            designer.show();
            designer.select(2, 4);
            QApplication::processEvents();
            designer.grab().save(out);
        } else if (out.endsWith(QLatin1String(".png"))) {
            Report::ReportPreview preview(prepared);
            preview.resize(1200, 800);
            preview.show();
            QApplication::processEvents();
            preview.grab().save(out);
        } else if (out.endsWith(QLatin1String(".txt")))
            std::fputs(prepared.toText().toUtf8().constData(), stdout);
        std::printf("%d pages\n", int(prepared.pages.size()));
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
