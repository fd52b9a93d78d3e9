#include "ReportTemplate.h"

#include <array>

namespace Report {
namespace {

struct BandInfo
{
    BandType type;
    const char *tag;
    const char *title;
};

constexpr std::array<BandInfo, 15> bandInfos{{
    {BandType::ReportTitle, "TfrxReportTitle", "Rapor Başlığı"},
    {BandType::PageHeader, "TfrxPageHeader", "Sayfa Üst Bilgisi"},
    {BandType::Header, "TfrxHeader", "Üst Bilgi"},
    {BandType::MasterData, "TfrxMasterData", "Ana Veri"},
    {BandType::DetailData, "TfrxDetailData", "Detay Veri"},
    {BandType::SubdetailData, "TfrxSubdetailData", "Alt Detay Veri"},
    {BandType::Footer, "TfrxFooter", "Alt Bilgi"},
    {BandType::PageFooter, "TfrxPageFooter", "Sayfa Alt Bilgisi"},
    {BandType::ReportSummary, "TfrxReportSummary", "Rapor Özeti"},
    {BandType::Child, "TfrxChild", "Alt Bant"},
    {BandType::GroupHeader, "TfrxGroupHeader", "Grup Üst Bilgisi"},
    {BandType::GroupFooter, "TfrxGroupFooter", "Grup Alt Bilgisi"},
    {BandType::ColumnHeader, "TfrxColumnHeader", "Sütun Üst Bilgisi"},
    {BandType::ColumnFooter, "TfrxColumnFooter", "Sütun Alt Bilgisi"},
    {BandType::Overlay, "TfrxOverlay", "Kaplama"},
}};

} // namespace

bool operator==(const QList<RawNode> &a, const QList<RawNode> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

bool operator==(const RawNode &a, const RawNode &b)
{
    return a.tag == b.tag && a.attrs == b.attrs && a.children == b.children;
}

QString bandTag(BandType type)
{
    for (const BandInfo &info : bandInfos) {
        if (info.type == type)
            return QLatin1String(info.tag);
    }
    return QString();
}

bool bandTypeFromTag(const QString &tag, BandType *type)
{
    for (const BandInfo &info : bandInfos) {
        if (tag == QLatin1String(info.tag)) {
            *type = info.type;
            return true;
        }
    }
    return false;
}

QString bandTitle(BandType type)
{
    for (const BandInfo &info : bandInfos) {
        if (info.type == type)
            return QString::fromUtf8(info.title);
    }
    return QString();
}

} // namespace Report
