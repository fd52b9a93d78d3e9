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
    {BandType::ReportTitle, "TfrxReportTitle", "Report Title"},
    {BandType::PageHeader, "TfrxPageHeader", "Page Header"},
    {BandType::Header, "TfrxHeader", "Header"},
    {BandType::MasterData, "TfrxMasterData", "Master Data"},
    {BandType::DetailData, "TfrxDetailData", "Detail Data"},
    {BandType::SubdetailData, "TfrxSubdetailData", "Subdetail Data"},
    {BandType::Footer, "TfrxFooter", "Footer"},
    {BandType::PageFooter, "TfrxPageFooter", "Page Footer"},
    {BandType::ReportSummary, "TfrxReportSummary", "Report Summary"},
    {BandType::Child, "TfrxChild", "Child"},
    {BandType::GroupHeader, "TfrxGroupHeader", "Group Header"},
    {BandType::GroupFooter, "TfrxGroupFooter", "Group Footer"},
    {BandType::ColumnHeader, "TfrxColumnHeader", "Column Header"},
    {BandType::ColumnFooter, "TfrxColumnFooter", "Column Footer"},
    {BandType::Overlay, "TfrxOverlay", "Overlay"},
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
            return QLatin1String(info.title);
    }
    return QString();
}

} // namespace Report
