#pragma once

#include <QString>

class GridEnvironment;
class RowStore;

// The workbench's handlers on the adjustment rows (dxMemData1): the new-row
// default, the grid-file write after every store, reading the grid file,
// Yenile, the two account lookups with their ellipsis buttons, and the
// coefficient and amount handlers. They work on the store's current row and
// throw AppError on failure (the caller's ErrorBox::guard shows it).
class GridHandlers
{
public:
    GridHandlers(RowStore &rows, GridEnvironment &environment);

    // Binds the new-record and after-post hooks of the store to this object.
    void install();

    void dxMemData1NewRecord();
    void dxMemData1AfterPost();

    // The company grid file first, then "FISDATA.vexu".
    static QString fisDataFileName() { return QStringLiteral("FISDATA.vexu"); }
    void writeGridFile(const QString &path);
    // A file read only in part is first copied to its backup; whether the
    // stores may then replace it is asked. Until the user agrees it is held
    // back: the stores write only "FISDATA.vexu".
    void readGridFile(const QString &path);
    static QString backupFileName(const QString &path) { return path + QStringLiteral(".bak"); }
    // The grid file that the stores leave alone; empty when none.
    const QString &heldBackFile() const { return m_heldBack; }
    // Empties the grid to one stored new row.
    void Yenile();

    // Value changed in HESKOD: account lookup.
    void GETHESKOD();
    void cxGrid1DBTableView1HESKODPropertiesButtonClick();
    // Value changed in EDHESKOD: adjustment-account lookup.
    void cxGrid1DBTableView1EDHESKODPropertiesEditValueChanged();
    void cxGrid1DBTableView1EDHESKODPropertiesButtonClick();
    // Value changed in TARIH: coefficient and both amounts.
    void cxGrid1DBTableView1TARIHPropertiesEditValueChanged();
    // Value changed in EVRAKTAR: while its month is the base, as for TARIH.
    void cxGrid1DBTableView1EVRAKTARPropertiesEditValueChanged();
    // Value changed in TUTAR: both amounts and the default adjustment account.
    void cxGrid1DBTableView1TUTARPropertiesEditValueChanged();
    // Value changed in KATSAYI: both amounts from the typed coefficient.
    void cxGrid1DBTableView1KATSAYIPropertiesEditValueChanged();

    // Each handler ends by storing what it computed, so that the grid files and
    // a later cancel of the row find the row as it is shown.

private:
    void storeAndEdit();
    void computeCoefficient();
    void recomputeRow();
    void recomputeAmounts();
    double number(const QString &field) const;

    RowStore &m_rows;
    GridEnvironment &m_env;
    QString m_heldBack;
};
