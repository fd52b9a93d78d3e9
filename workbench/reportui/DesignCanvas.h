#pragma once

#include <QPointF>
#include <QWidget>

namespace Report {

class ReportDesigner;
struct Band;
struct ReportObject;

// The designer's page with its bands and objects, at design size: paints
// them, and turns clicks, drags and keys into the designer's edits.
class DesignCanvas : public QWidget
{
public:
    explicit DesignCanvas(ReportDesigner *designer);

    // Fits the widget to the page and its bands again.
    void relayout();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    static constexpr double Margin = 20;
    static constexpr double Title = 16; // band caption strip above each band

    QPointF origin() const;
    QRectF bandRect(const Band &b) const;
    QRectF objectRect(const Band &b, const ReportObject &o) const;
    double bottomOfBands() const;
    static QRectF handle(const QRectF &r) { return QRectF(r.right() - 4, r.bottom() - 4, 8, 8); }

    enum Mode { None, Move, Resize };
    ReportDesigner *m_designer;
    QPointF m_last;
    Mode m_mode = None;
};

} // namespace Report
