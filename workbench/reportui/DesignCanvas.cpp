#include "DesignCanvas.h"

#include "PreparedReport.h"
#include "ReportDesigner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Report {

DesignCanvas::DesignCanvas(ReportDesigner *designer) : QWidget(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    relayout();
}

void DesignCanvas::relayout()
{
    const Page *p = m_designer->editor().page();
    const double h = p ? std::max(p->heightPx(), bottomOfBands() + 40) : 400;
    setFixedSize(int((p ? p->widthPx() : 800) + 2 * Margin), int(h + 2 * Margin));
    update();
}

QPointF DesignCanvas::origin() const
{
    const Page *p = m_designer->editor().page();
    return p ? QPointF(Margin + p->leftMargin * PixelsPerMm, Margin + p->topMargin * PixelsPerMm) : QPointF(Margin, Margin);
}

QRectF DesignCanvas::bandRect(const Band &b) const
{
    return QRectF(origin() + QPointF(b.left, b.top), QSizeF(b.width, b.height));
}

QRectF DesignCanvas::objectRect(const Band &b, const ReportObject &o) const
{
    return QRectF(bandRect(b).topLeft() + QPointF(o.left, o.top), QSizeF(o.width, o.height)).normalized();
}

double DesignCanvas::bottomOfBands() const
{
    const Page *p = m_designer->editor().page();
    double bottom = 0;
    if (p) {
        for (const Band &b : p->bands)
            bottom = std::max(bottom, p->topMargin * PixelsPerMm + b.top + b.height);
    }
    return bottom;
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const Page *page = m_designer->editor().page();
    if (!page) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Boş rapor: \"Bant Ekle\" ile başlayın."));
        return;
    }
    const QRectF paper(Margin, Margin, page->widthPx(), std::max(page->heightPx(), bottomOfBands() + 20));
    p.fillRect(paper, Qt::white);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DashLine));
    p.drawRect(paper.adjusted(page->leftMargin * PixelsPerMm, page->topMargin * PixelsPerMm,
                              -page->rightMargin * PixelsPerMm, -page->bottomMargin * PixelsPerMm));
    for (int i = 0; i < page->bands.size(); ++i) {
        const Band &b = page->bands.at(i);
        const QRectF r = bandRect(b);
        const bool bandSelected = i == m_designer->selectedBand() && m_designer->selectedObject() < 0;
        p.fillRect(r, QColor(0xF7, 0xF9, 0xFC));
        const QRectF strip(r.left(), r.top() - Title, r.width(), Title);
        p.fillRect(strip, bandSelected ? QColor(0x9D, 0xC3, 0xE6) : QColor(0xDD, 0xE6, 0xF0));
        p.setPen(QColor(0x33, 0x44, 0x55));
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        QString caption = bandTitle(b.type) + QStringLiteral(": ") + b.name;
        if (!b.dataSetName.isEmpty())
            caption += QStringLiteral(" (") + b.dataSetName + QLatin1Char(')');
        p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
        p.setPen(QPen(QColor(0xA0, 0xB0, 0xC0), 1));
        p.drawRect(r);
        PreparedPage scratch;
        for (const ReportObject &o : b.objects) {
            PreparedObject po;
            po.kind = o.kind;
            po.rect = objectRect(b, o);
            po.text = o.text.isEmpty() && !o.dataField.isEmpty()
                          ? QStringLiteral("[%1.\"%2\"]").arg(o.dataSetName, o.dataField)
                          : o.text;
            po.font = o.font;
            po.frame = o.frame;
            po.hAlign = o.hAlign;
            po.vAlign = o.vAlign;
            // Expressions are long and read best on one clipped line; plain
            // captions wrap as they print.
            po.wordWrap = o.wordWrap && !po.text.contains(QLatin1Char('['));
            po.fill = o.fill;
            po.diagonal = o.diagonal;
            po.shape = o.shape;
            if (o.kind == ObjectKind::Line)
                po.rect = QRectF(bandRect(b).topLeft() + QPointF(o.left, o.top), QSizeF(o.width, o.height));
            scratch.objects.append(po);
        }
        paintPage(p, scratch);
        // Objects without a frame show a faint outline, as designers do.
        p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1, Qt::DotLine));
        for (const ReportObject &o : b.objects) {
            if (o.kind != ObjectKind::Line && o.frame.typ == 0)
                p.drawRect(objectRect(b, o));
        }
    }
    if (const ReportObject *o = m_designer->editor().selected()) {
        const Band &b = *m_designer->editor().band(m_designer->selectedBand());
        const QRectF r = objectRect(b, *o).adjusted(-1, -1, 1, 1);
        p.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(handle(r), QColor(0x1E, 0x6F, 0xD9));
    } else if (m_designer->selectedBand() >= 0) {
        const QRectF r = bandRect(*m_designer->editor().band(m_designer->selectedBand()));
        p.fillRect(QRectF(r.center().x() - 4, r.bottom() - 3, 8, 6), QColor(0x1E, 0x6F, 0xD9));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    const Page *page = m_designer->editor().page();
    if (!page)
        return;
    m_last = pos;
    m_mode = None;
    // The selected object's resize handle first.
    if (const ReportObject *o = m_designer->editor().selected()) {
        const Band &b = *m_designer->editor().band(m_designer->selectedBand());
        if (handle(objectRect(b, *o).adjusted(-1, -1, 1, 1)).contains(pos)) {
            m_mode = Resize;
            return;
        }
    }
    for (int i = int(page->bands.size()) - 1; i >= 0; --i) {
        const Band &b = page->bands.at(i);
        const QRectF r = bandRect(b);
        if (std::abs(pos.y() - r.bottom()) <= 3 && pos.x() >= r.left() && pos.x() <= r.right()) {
            m_designer->select(i);
            m_mode = Resize;
            return;
        }
        for (int j = int(b.objects.size()) - 1; j >= 0; --j) {
            if (objectRect(b, b.objects.at(j)).adjusted(-2, -2, 2, 2).contains(pos)) {
                m_designer->select(i, j);
                m_mode = Move;
                return;
            }
        }
        if (r.adjusted(0, -Title, 0, 0).contains(pos)) {
            m_designer->select(i);
            m_mode = Move;
            return;
        }
    }
    m_designer->select(-1);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    if (m_mode == None || !(e->buttons() & Qt::LeftButton))
        return;
    const QPointF d = pos - m_last;
    m_last = pos;
    if (m_mode == Move)
        m_designer->moveSelection(d.x(), d.y());
    else
        m_designer->resizeSelection(d.x(), d.y());
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (m_mode != None)
        relayout();
    m_mode = None;
}

void DesignCanvas::keyPressEvent(QKeyEvent *e)
{
    const double step = (e->modifiers() & Qt::ControlModifier) ? 1 : 4;
    switch (e->key()) {
    case Qt::Key_Delete: m_designer->deleteSelection(); break;
    case Qt::Key_Left: m_designer->moveSelection(-step, 0); break;
    case Qt::Key_Right: m_designer->moveSelection(step, 0); break;
    case Qt::Key_Up: m_designer->moveSelection(0, -step); break;
    case Qt::Key_Down: m_designer->moveSelection(0, step); break;
    default: QWidget::keyPressEvent(e);
    }
}

} // namespace Report
