#include "DemoData.h"

namespace DemoData {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QList<TemplateRow> rows(std::initializer_list<std::tuple<const char *, const char *, const char *, const char *>> list)
{
    QList<TemplateRow> out;
    int order = 10;
    for (const auto &[section, range, title, column] : list) {
        out.append({order, u(section), u(range), u(title), u(column)});
        order += 10;
    }
    return out;
}

} // namespace

const QList<Company> &companies()
{
    static const QList<Company> list = {
        {u("001"), u("ANADOLU TEKSTİL"), u("ANADOLU TEKSTİL SANAYİ VE TİCARET A.Ş."), u("Bursa"), u("Osmangazi V.D."),
         {2023, 2024, 2025}, 100, u("MHS"), 6, u("ATS"),
         {u("T.C. ZİRAAT BANKASI BURSA ŞB."), u("TÜRKİYE İŞ BANKASI NİLÜFER ŞB.")},
         {u("ÖZTÜRK HAZIR GİYİM LTD. ŞTİ."), u("ÇAĞDAŞ KONFEKSİYON A.Ş."), u("GÜNEŞ MAĞAZACILIK A.Ş.")},
         {u("EGE PAMUK İPLİK SAN. A.Ş."), u("ŞAHİN BOYA KİMYA LTD. ŞTİ."), u("ÜNAL AMBALAJ SAN. TİC. LTD. ŞTİ.")}},
        {u("002"), u("EGE GIDA"), u("EGE GIDA PAZARLAMA LİMİTED ŞİRKETİ"), u("İzmir"), u("Karşıyaka V.D."),
         {2024, 2025}, 60, QString(), 8, u("EGG"),
         {u("TÜRKİYE HALK BANKASI KARŞIYAKA ŞB."), u("VAKIFBANK BORNOVA ŞB.")},
         {u("DOĞAN MARKETLER ZİNCİRİ A.Ş."), u("KÖŞE BAKKAL GIDA LTD. ŞTİ."), u("İNCİ OTELCİLİK TURİZM A.Ş.")},
         {u("SÖKE ZEYTİNYAĞI KOOP."), u("AYDIN İNCİR İHRACAT LTD. ŞTİ."), u("ÇİFTÇİ UN SANAYİ A.Ş.")}},
        {u("003"), u("KARADENİZ YAPI"), u("KARADENİZ YAPI MALZEMELERİ TİCARET A.Ş."), u("Trabzon"), u("Karadeniz V.D."),
         {2023, 2024}, 140, u("F-"), 5, u("KYM"),
         {u("T.C. ZİRAAT BANKASI TRABZON ŞB."), u("YAPI VE KREDİ BANKASI ORTAHİSAR ŞB.")},
         {u("ÇELİK İNŞAAT TAAHHÜT A.Ş."), u("YILDIZ KONUT YAPI KOOP."), u("ŞENOL TESİSAT LTD. ŞTİ.")},
         {u("AKÇİMENTO SAN. A.Ş."), u("DEMİRÖZ HADDECİLİK A.Ş."), u("GÖKHAN SERAMİK SAN. TİC. LTD. ŞTİ.")}},
    };
    return list;
}

QList<Account> chartOfAccounts(const Company &company)
{
    QList<Account> chart;
    const auto add = [&chart](const char *code, const char *name) { chart.append({u(code), u(name)}); };
    const auto subs = [&chart](const char *parent, const QStringList &names) {
        for (int i = 0; i < names.size(); ++i)
            chart.append({u(parent) + QStringLiteral(".%1").arg(i + 1, 2, 10, QLatin1Char('0')), names.at(i)});
    };
    add("100", "KASA");
    add("100.01", "MERKEZ KASA");
    add("101", "ALINAN ÇEKLER");
    add("102", "BANKALAR");
    subs("102", company.banks);
    add("103", "VERİLEN ÇEKLER VE ÖDEME EMİRLERİ (-)");
    add("108", "DİĞER HAZIR DEĞERLER");
    add("120", "ALICILAR");
    subs("120", company.customers);
    add("121", "ALACAK SENETLERİ");
    add("126", "VERİLEN DEPOZİTO VE TEMİNATLAR");
    add("136", "DİĞER ÇEŞİTLİ ALACAKLAR");
    add("150", "İLK MADDE VE MALZEME");
    add("153", "TİCARİ MALLAR");
    add("153.01", "TİCARİ MALLAR MERKEZ DEPO");
    add("159", "VERİLEN SİPARİŞ AVANSLARI");
    add("180", "GELECEK AYLARA AİT GİDERLER");
    add("190", "DEVREDEN KDV");
    add("191", "İNDİRİLECEK KDV");
    add("191.01", "İNDİRİLECEK KDV %20");
    add("250", "ARAZİ VE ARSALAR");
    add("252", "BİNALAR");
    add("252.01", "İDARE BİNASI");
    add("253", "TESİS, MAKİNE VE CİHAZLAR");
    add("253.01", "ÜRETİM MAKİNELERİ");
    add("253.02", "ÜRETİM MAKİNELERİ (2024 ALIMLARI)");
    add("254", "TAŞITLAR");
    add("254.01", "BİNEK OTOMOBİLLER");
    add("255", "DEMİRBAŞLAR");
    add("255.01", "BÜRO MOBİLYALARI");
    add("255.02", "BİLGİSAYAR VE ÇEVRE BİRİMLERİ");
    add("257", "BİRİKMİŞ AMORTİSMANLAR (-)");
    add("257.01", "BİNALAR BİRİKMİŞ AMORTİSMANI");
    add("257.02", "TESİS, MAKİNE VE CİHAZLAR BİRİKMİŞ AMORTİSMANI");
    add("257.03", "TAŞITLAR BİRİKMİŞ AMORTİSMANI");
    add("257.04", "DEMİRBAŞLAR BİRİKMİŞ AMORTİSMANI");
    add("260", "HAKLAR");
    add("260.01", "BİLGİSAYAR PROGRAMLARI");
    add("268", "BİRİKMİŞ AMORTİSMANLAR (-)");
    add("268.01", "HAKLAR BİRİKMİŞ AMORTİSMANI");
    add("300", "BANKA KREDİLERİ");
    chart.append({u("300.01"), company.banks.first() + u(" KREDİSİ")});
    add("320", "SATICILAR");
    subs("320", company.suppliers);
    add("321", "BORÇ SENETLERİ");
    add("335", "PERSONELE BORÇLAR");
    add("335.01", "ÖDENECEK ÜCRETLER");
    add("360", "ÖDENECEK VERGİ VE FONLAR");
    add("360.01", "ÖDENECEK GELİR VERGİSİ STOPAJI");
    add("360.02", "ÖDENECEK KDV");
    add("361", "ÖDENECEK SOSYAL GÜVENLİK KESİNTİLERİ");
    add("361.01", "ÖDENECEK SGK PRİMLERİ");
    add("391", "HESAPLANAN KDV");
    add("391.01", "HESAPLANAN KDV %20");
    add("400", "BANKA KREDİLERİ (UZUN VADELİ)");
    chart.append({u("400.01"), company.banks.first() + u(" YATIRIM KREDİSİ")});
    add("500", "SERMAYE");
    add("500.01", "ÖDENMİŞ SERMAYE");
    add("502", "SERMAYE DÜZELTMESİ OLUMLU FARKLARI");
    add("540", "YASAL YEDEKLER");
    add("570", "GEÇMİŞ YILLAR KARLARI");
    add("580", "GEÇMİŞ YILLAR ZARARLARI (-)");
    add("590", "DÖNEM NET KARI");
    add("591", "DÖNEM NET ZARARI (-)");
    add("600", "YURT İÇİ SATIŞLAR");
    add("600.01", "YURT İÇİ MAL SATIŞLARI");
    add("610", "SATIŞTAN İADELER (-)");
    add("621", "SATILAN TİCARİ MALLAR MALİYETİ (-)");
    add("621.01", "SATILAN TİCARİ MALLAR MALİYETİ");
    add("632", "GENEL YÖNETİM GİDERLERİ (-)");
    add("632.01", "KİRA GİDERLERİ");
    add("632.02", "ELEKTRİK, SU VE DOĞALGAZ GİDERLERİ");
    add("632.03", "KIRTASİYE VE ÇEŞİTLİ GİDERLER");
    add("632.04", "PERSONEL ÜCRET GİDERLERİ");
    add("632.05", "AMORTİSMAN GİDERLERİ");
    add("642", "FAİZ GELİRLERİ");
    add("648", "ENFLASYON DÜZELTMESİ KARLARI");
    add("658", "ENFLASYON DÜZELTMESİ ZARARLARI (-)");
    add("660", "KISA VADELİ BORÇLANMA GİDERLERİ (-)");
    add("660.01", "KREDİ FAİZ GİDERLERİ");
    add("689", "DİĞER OLAĞANDIŞI GİDER VE ZARARLAR (-)");
    add("698", "ENFLASYON DÜZELTMESİ HESABI");
    return chart;
}

QList<TemplateRow> balanceSheetDetailed()
{
    return rows({
        {"AKT", "100-199", "I-DÖNEN VARLIKLAR", ""},
        {"", "100-109", "A-Hazır Değerler", "C"},
        {"", "100-100", "1-Kasa", "B"},
        {"", "101-101", "2-Alınan Çekler", "B"},
        {"", "102-102", "3-Bankalar", "B"},
        {"", "103-103", "4-Verilen Çekler ve Ödeme Emirleri (-)", "B"},
        {"", "108-108", "5-Diğer Hazır Değerler", "B"},
        {"", "120-129", "C-Ticari Alacaklar", "C"},
        {"", "120-120", "1-Alıcılar", "B"},
        {"", "121-121", "2-Alacak Senetleri", "B"},
        {"", "126-126", "3-Verilen Depozito ve Teminatlar", "B"},
        {"", "130-139", "D-Diğer Alacaklar", "C"},
        {"", "150-159", "E-Stoklar", "C"},
        {"", "150-150", "1-İlk Madde ve Malzeme", "B"},
        {"", "153-153", "2-Ticari Mallar", "B"},
        {"", "159-159", "3-Verilen Sipariş Avansları", "B"},
        {"", "180-189", "H-Gelecek Aylara Ait Giderler ve Gelir Tahakkukları", "C"},
        {"", "190-199", "I-Diğer Dönen Varlıklar", "C"},
        {"", "190-190", "1-Devreden KDV", "B"},
        {"", "191-191", "2-İndirilecek KDV", "B"},
        {"", "200-299", "II-DURAN VARLIKLAR", ""},
        {"", "250-259", "D-Maddi Duran Varlıklar", "C"},
        {"", "250-250", "1-Arazi ve Arsalar", "B"},
        {"", "252-252", "2-Binalar", "B"},
        {"", "253-253", "3-Tesis, Makine ve Cihazlar", "B"},
        {"", "254-254", "4-Taşıtlar", "B"},
        {"", "255-255", "5-Demirbaşlar", "B"},
        {"", "257-257", "6-Birikmiş Amortismanlar (-)", "C"},
        {"", "260-269", "E-Maddi Olmayan Duran Varlıklar", "C"},
        {"", "260-260", "1-Haklar", "B"},
        {"", "268-268", "2-Birikmiş Amortismanlar (-)", "B"},
        {"PAS", "300-399", "III-KISA VADELİ YABANCI KAYNAKLAR", ""},
        {"", "300-309", "A-Mali Borçlar", "C"},
        {"", "300-300", "1-Banka Kredileri", "B"},
        {"", "320-329", "B-Ticari Borçlar", "C"},
        {"", "320-320", "1-Satıcılar", "B"},
        {"", "321-321", "2-Borç Senetleri", "B"},
        {"", "330-339", "C-Diğer Borçlar", "C"},
        {"", "335-335", "1-Personele Borçlar", "B"},
        {"", "360-369", "F-Ödenecek Vergi ve Diğer Yükümlülükler", "C"},
        {"", "360-360", "1-Ödenecek Vergi ve Fonlar", "B"},
        {"", "361-361", "2-Ödenecek Sosyal Güvenlik Kesintileri", "B"},
        {"", "390-399", "H-Diğer Kısa Vadeli Yabancı Kaynaklar", "C"},
        {"", "391-391", "1-Hesaplanan KDV", "B"},
        {"", "400-499", "IV-UZUN VADELİ YABANCI KAYNAKLAR", ""},
        {"", "400-409", "A-Mali Borçlar", "C"},
        {"", "500-599", "V-ÖZ KAYNAKLAR", ""},
        {"", "500-509", "A-Ödenmiş Sermaye", "C"},
        {"", "500-500", "1-Sermaye", "B"},
        {"", "502-502", "2-Sermaye Düzeltmesi Olumlu Farkları", "B"},
        {"", "540-549", "C-Kar Yedekleri", "C"},
        {"", "540-540", "1-Yasal Yedekler", "B"},
        {"", "570-579", "D-Geçmiş Yıllar Karları", "C"},
        {"", "580-589", "E-Geçmiş Yıllar Zararları (-)", "C"},
        {"", "590-599", "F-Dönem Net Karı (Zararı)", "C"},
    });
}

QList<TemplateRow> balanceSheetSummary()
{
    QList<TemplateRow> out;
    for (const TemplateRow &row : balanceSheetDetailed())
        if (row.column != QLatin1String("B"))
            out.append(row);
    return out;
}

QList<QPair<QString, qint64>> firstOpeningBalances(const Company &company)
{
    // Liras of the first company; every company scales them by its size.
    static const QList<QPair<const char *, qint64>> liras = {
        {"100.01", 18450},    {"102.01", 385200},   {"102.02", 142750},  {"120.01", 126400}, {"120.02", 94300},
        {"120.03", 61800},    {"153.01", 512600},   {"252.01", 1250000}, {"253.01", 740000}, {"254.01", 385000},
        {"255.01", 96000},    {"255.02", 64000},    {"257.01", -250000}, {"257.02", -296000}, {"257.03", -154000},
        {"257.04", -64000},   {"260.01", 48000},    {"268.01", -19200},  {"300.01", -350000}, {"320.01", -148300},
        {"320.02", -97650},   {"320.03", -52400},   {"360.02", -38900},  {"500.01", -1500000}, {"540", -48000},
    };
    QList<QPair<QString, qint64>> out;
    qint64 sum = 0;
    for (const auto &[code, lira] : liras) {
        const qint64 kurus = lira * company.scalePercent;
        out.append({u(code), kurus});
        sum += kurus;
    }
    out.append({sum > 0 ? u("570") : u("580"), -sum});
    return out;
}

} // namespace DemoData
