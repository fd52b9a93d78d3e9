#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"
#include "TemplateEditor.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace Report {

class DesignCanvas;

// The template designer: the pages, bands and objects to scale; select,
// move and resize objects and bands; edit an object's text, font, frame,
// alignment and display format; add and delete bands, memos (also with a
// dataset's field) and lines; save back to the file the template came from.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // path: the file the template was loaded from; empty when there was none.
    ReportDesigner(Template report, QString path, QList<ReportDataset *> datasets, QWidget *parent = nullptr);

    const Template &report() const { return m_editor.report(); }
    const QString &path() const { return m_path; }
    bool isModified() const { return m_modified; }

    // Selection: a band, or an object in it (object -1 = the band itself).
    void select(int band, int object = -1);
    int selectedBand() const { return m_editor.selectedBand(); }
    int selectedObject() const { return m_editor.selectedObject(); }
    int currentPage() const { return m_editor.currentPage(); }

    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    void setSelectedText(const QString &text);
    void setSelectedFont(const TextFont &font);
    void setSelectedFrame(int typ);
    void setSelectedAlignment(HAlign align);
    void setSelectedDisplayFormat(const DisplayFormat &format);
    // The dataset a selected data band runs through.
    void setSelectedBandDataset(const QString &name);
    void addBand(BandType type);
    void addMemo(const QString &text);
    void addLine();
    void deleteSelection();

    // Saves to the file, or asks for a name when there is none. False when
    // the user gave no name or the write failed (the error is shown).
    bool save();
    bool saveAs();
    // Replaces the file dialog of saveAs (tests).
    void setFileNameProvider(std::function<QString()> provider) { m_askFileName = std::move(provider); }
    // The name the save proposes when the template had no file.
    void setProposedFileName(const QString &name) { m_proposedName = name; }

    // The template and the selection, as the canvas paints them.
    const TemplateEditor &editor() const { return m_editor; }

    // Asks the save question when the template is modified.
    void reject() override;

private:
    void buildUi();
    void refreshProperties();
    void applyText();
    void applyGeometry();
    void chooseFont();
    void changed();

    TemplateEditor m_editor;
    QString m_path;
    QList<ReportDataset *> m_datasets;
    bool m_modified = false;
    bool m_updating = false;
    std::function<QString()> m_askFileName;
    QString m_proposedName;

    DesignCanvas *m_canvas = nullptr;
    QTabBar *m_pages = nullptr;
    QLabel *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QDoubleSpinBox *m_geometry[4] = {};
    QComboBox *m_align = nullptr;
    QCheckBox *m_frame[4] = {};
    QComboBox *m_formatKind = nullptr;
    QLineEdit *m_formatStr = nullptr;
    QWidget *m_objectPanel = nullptr;
    QComboBox *m_dataset = nullptr;
};

} // namespace Report
