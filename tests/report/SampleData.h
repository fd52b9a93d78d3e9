#pragma once

#include "ReportDataset.h"

#include <QDate>

#include <memory>
#include <vector>

// The four report datasets filled with believable rows, for tests,
// benchmarks and looking at the shipped templates.
namespace SampleData {

using Ptr = std::unique_ptr<MemoryReportDataset>;
using FT = ReportDataset::FieldType;

inline Ptr gridRows(int count)
{
    auto ds = std::make_unique<MemoryReportDataset>(
        QStringLiteral("frxDBDataset1"),
        QList<MemoryReportDataset::Field>{{QStringLiteral("HESKOD"), FT::Text},   {QStringLiteral("HESADI"), FT::Text},
                                          {QStringLiteral("TARIH"), FT::Date},    {QStringLiteral("TUTAR"), FT::Currency},
                                          {QStringLiteral("KATSAYI"), FT::Float}, {QStringLiteral("EDTUTAR"), FT::Currency},
                                          {QStringLiteral("EDHESKOD"), FT::Text}, {QStringLiteral("AKTUTAR"), FT::Currency},
                                          {QStringLiteral("BA"), FT::Text},       {QStringLiteral("EVRAKTAR"), FT::Date},
                                          {QStringLiteral("Sec"), FT::Boolean}});
    static const char *const accounts[][2] = {
        {"250.01.001", "ARAZİ VE ARSALAR"},
        {"252.01.001", "BİNALAR - MERKEZ OFİS"},
        {"253.01.004", "TESİS, MAKİNE VE CİHAZLAR - ÜRETİM HATTI 4"},
        {"254.01.002", "TAŞITLAR - HAFİF TİCARİ ARAÇ"},
        {"255.01.001", "DEMİRBAŞLAR"},
        {"257.01.001", "BİRİKMİŞ AMORTİSMANLAR (-)"},
        {"500.01.001", "SERMAYE"},
        {"150.01.003", "İLK MADDE VE MALZEME - ÇELİK SAC, GALVANİZLİ, 2 MM KALINLIĞINDA RULO"},
    };
    for (int i = 0; i < count; ++i) {
        const auto &acc = accounts[i % 8];
        const QDate date = QDate(2023, 1, 15).addMonths(i % 12);
        const double amount = 1000.0 * ((i * 7919) % 997 + 13) + (i % 100) / 100.0;
        const double k = 1.0 + ((i * 31) % 1000) / 1234.0;
        const double adjusted = amount * k;
        ds->appendRow({QString::fromUtf8(acc[0]), QString::fromUtf8(acc[1]), date, amount, k, adjusted,
                       QStringLiteral("698.01"), adjusted - amount, i % 6 == 5 ? QStringLiteral("A") : QStringLiteral("B"),
                       QDate(2023, 12, 31), false});
    }
    ds->setCurrentRow(count > 0 ? 0 : -1);
    return ds;
}

inline Ptr company()
{
    auto ds = std::make_unique<MemoryReportDataset>(
        QStringLiteral("frxDBUNVAN"),
        QList<MemoryReportDataset::Field>{{QStringLiteral("SIRKOD"), FT::Text},
                                          {QStringLiteral("SIRUNVAN"), FT::Text},
                                          {QStringLiteral("SIRDONEM"), FT::Text},
                                          {QStringLiteral("RecId"), FT::Integer}});
    ds->appendRow({QStringLiteral("001"), QStringLiteral("ÖRNEK SANAYİ VE TİCARET A.Ş."), QStringLiteral("2023"), 1});
    return ds;
}

inline QList<MemoryReportDataset::Field> balanceFields()
{
    QList<MemoryReportDataset::Field> f{{QStringLiteral("ACIK"), FT::Text}};
    for (const char *g : {"D1", "D2", "D3"}) {
        for (const char *c : {"A", "B", "C"})
            f.append({QLatin1String(g) + QLatin1String(c), FT::Currency});
    }
    return f;
}

// One row: a title and amounts in one column letter (0 = A, 1 = B, 2 = C); no column = heading.
inline void balanceRow(MemoryReportDataset &ds, const QString &title, int column = -1, double d1 = 0, double d2 = 0,
                       double d3 = 0)
{
    QVariantList row(10);
    row[0] = title;
    if (column >= 0) {
        row[1 + column] = d1;
        row[4 + column] = d2;
        row[7 + column] = d3;
    }
    ds.appendRow(row);
}

inline Ptr assets()
{
    auto ds = std::make_unique<MemoryReportDataset>(QStringLiteral("frxABILANCO"), balanceFields());
    balanceRow(*ds, QStringLiteral("AKTİFLER"));
    balanceRow(*ds, QStringLiteral("I-DÖNEN VARLIKLAR"), 2, 0, 1250400.10, 1250400.10);
    balanceRow(*ds, QStringLiteral("A-Hazır Değerler"), 1, 0, 350200.00, 350200.00);
    balanceRow(*ds, QStringLiteral("Kasa"), 0, 0, 12500.00, 12500.00);
    balanceRow(*ds, QStringLiteral("Bankalar"), 0, 0, 337700.00, 337700.00);
    balanceRow(*ds, QStringLiteral("B-Ticari Alacaklar"), 1, 0, 900200.10, 900200.10);
    balanceRow(*ds, QStringLiteral("II-DURAN VARLIKLAR"), 2, 0, 2400000.00, 3812345.67);
    balanceRow(*ds, QStringLiteral("Binalar"), 0, 1500000.00, 1500000.00, 2450000.00);
    balanceRow(*ds, QStringLiteral("Taşıtlar"), 0, 600000.00, 600000.00, 912345.67);
    balanceRow(*ds, QStringLiteral("Birikmiş Amortismanlar (-)"), 2, -300000.00, 300000.00, 450000.00);
    balanceRow(*ds, QStringLiteral("D-Maddi Duran Varlıklar"), 2, 2100000.00, 1800000.00, 2912345.67);
    ds->setCurrentRow(0);
    return ds;
}

inline Ptr liabilities()
{
    auto ds = std::make_unique<MemoryReportDataset>(QStringLiteral("frPBILANCO"), balanceFields());
    balanceRow(*ds, QStringLiteral("PASİFLER"));
    balanceRow(*ds, QStringLiteral("III-KISA VADELİ YABANCI KAYNAKLAR"), 2, 0, 640000.00, 640000.00);
    balanceRow(*ds, QStringLiteral("Satıcılar"), 0, 0, 640000.00, 640000.00);
    balanceRow(*ds, QStringLiteral("V-ÖZKAYNAKLAR"), 2, 2000000.00, 3010400.10, 4422745.77);
    balanceRow(*ds, QStringLiteral("Sermaye"), 0, 2000000.00, 2000000.00, 2000000.00);
    balanceRow(*ds, QStringLiteral("Sermaye Düzeltmesi Olumlu Farkları"), 0, 0, 0, 1412345.67);
    ds->setCurrentRow(0);
    return ds;
}

// All four, owned together.
struct Set
{
    Ptr grid, unvan, aktif, pasif;
    explicit Set(int gridRowCount = 25)
        : grid(gridRows(gridRowCount)), unvan(company()), aktif(assets()), pasif(liabilities())
    {
    }
    QList<ReportDataset *> all() const { return {grid.get(), unvan.get(), aktif.get(), pasif.get()}; }
};

} // namespace SampleData
