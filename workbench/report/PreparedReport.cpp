#include "PreparedReport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextStream>

#include <memory>

namespace Report {
namespace {

QString num(double v)
{
    return QString::number(v, 'f', 1);
}

const char *kindName(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo: return "memo";
    case ObjectKind::Line: return "line";
    case ObjectKind::Shape: return "shape";
    case ObjectKind::Other: return "other";
    }
    return "?";
}

QPen framePen(const Frame &frame)
{
    QPen pen(frame.color, frame.width);
    pen.setCapStyle(Qt::FlatCap);
    switch (frame.style) {
    case LineStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case LineStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case LineStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case LineStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return pen;
}

void drawLine(QPainter &p, const Frame &frame, QPointF a, QPointF b)
{
    if (frame.style != LineStyle::Double) {
        p.setPen(framePen(frame));
        p.drawLine(a, b);
        return;
    }
    // A double line: two thin lines a pen width apart on either side.
    Frame thin = frame;
    thin.style = LineStyle::Solid;
    p.setPen(framePen(thin));
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (len == 0)
        return;
    const QPointF n(-d.y() / len * frame.width, d.x() / len * frame.width);
    p.drawLine(a - n, b - n);
    p.drawLine(a + n, b + n);
}

void drawFrame(QPainter &p, const PreparedObject &o)
{
    const QRectF r = o.rect;
    if (o.frame.typ & FrameTop)
        drawLine(p, o.frame, r.topLeft(), r.topRight());
    if (o.frame.typ & FrameBottom)
        drawLine(p, o.frame, r.bottomLeft(), r.bottomRight());
    if (o.frame.typ & FrameLeft)
        drawLine(p, o.frame, r.topLeft(), r.bottomLeft());
    if (o.frame.typ & FrameRight)
        drawLine(p, o.frame, r.topRight(), r.bottomRight());
}

void paintMemo(QPainter &p, const PreparedObject &o)
{
    if (o.fill.isValid())
        p.fillRect(o.rect, o.fill);
    if (!o.text.isEmpty()) {
        const QRectF inner = o.rect.adjusted(MemoGapX, MemoGapY, -MemoGapX, -MemoGapY);
        p.save();
        p.setClipRect(o.rect.adjusted(-1, -1, 1, 1));
        drawMemoText(p, inner, o.text, o.font, o.hAlign, o.vAlign, o.wordWrap, o.runs);
        p.restore();
    }
    drawFrame(p, o);
}

void paintShape(QPainter &p, const PreparedObject &o)
{
    QPen pen = framePen(o.frame);
    p.setPen(pen);
    p.setBrush(o.fill.isValid() ? QBrush(o.fill) : Qt::NoBrush);
    const QRectF r = o.rect;
    switch (o.shape) {
    case ShapeKind::Rectangle: p.drawRect(r); break;
    case ShapeKind::RoundRectangle: p.drawRoundedRect(r, 6, 6); break;
    case ShapeKind::Ellipse: p.drawEllipse(r); break;
    case ShapeKind::Triangle: {
        const QPointF pts[3] = {QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()};
        p.drawPolygon(pts, 3);
        break;
    }
    case ShapeKind::Diamond: {
        const QPointF pts[4] = {QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())};
        p.drawPolygon(pts, 4);
        break;
    }
    case ShapeKind::Diagonal1: p.drawLine(r.bottomLeft(), r.topRight()); break;
    case ShapeKind::Diagonal2: p.drawLine(r.topLeft(), r.bottomRight()); break;
    }
    p.setBrush(Qt::NoBrush);
}

struct LaidLine
{
    std::shared_ptr<QTextLayout> layout;
    QTextLine line;
};

QList<QTextLayout::FormatRange> formatsOf(const QList<TextRun> &runs, qsizetype from, qsizetype length)
{
    QList<QTextLayout::FormatRange> out;
    for (const TextRun &r : runs) {
        const qsizetype start = std::max<qsizetype>(r.start, from);
        const qsizetype end = std::min<qsizetype>(r.start + r.length, from + length);
        if (end <= start)
            continue;
        QTextCharFormat f;
        if (r.style & FontBold)
            f.setFontWeight(QFont::Bold);
        if (r.style & FontItalic)
            f.setFontItalic(true);
        if (r.style & FontUnderline)
            f.setFontUnderline(true);
        if (r.style & FontStrikeOut)
            f.setFontStrikeOut(true);
        if (r.color.isValid())
            f.setForeground(r.color);
        out.append({int(start - from), int(end - start), f});
    }
    return out;
}

QList<LaidLine> layoutLines(const QString &text, const QFont &font, double width, HAlign h, bool wordWrap,
                            const QList<TextRun> &runs = {})
{
    QList<LaidLine> out;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(h == HAlign::Right    ? Qt::AlignRight
                        : h == HAlign::Center ? Qt::AlignHCenter
                        : h == HAlign::Block  ? Qt::AlignJustify
                                              : Qt::AlignLeft);
    qsizetype offset = 0; // runs index the text, which has no CR when it has runs
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        auto layout = std::make_shared<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        if (!runs.isEmpty())
            layout->setFormats(formatsOf(runs, offset, paragraph.size()));
        offset += paragraph.size() + 1;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, width));
            out.append({layout, line});
        }
        layout->endLayout();
    }
    return out;
}

} // namespace

QPageLayout pageLayout(const PreparedPage &page)
{
    const QSizeF portrait(std::min(page.widthMm, page.heightMm), std::max(page.widthMm, page.heightMm));
    const auto orientation = page.widthMm > page.heightMm ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QPageSize::PageSizeId id = QPageSize::id(portrait, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    const QPageSize size = id != QPageSize::Custom ? QPageSize(id) : QPageSize(portrait, QPageSize::Millimeter);
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0));
}

double lineHeight(const TextFont &font)
{
    return font.pixelSize() * 1.15;
}

int lineCount(const QString &text, const TextFont &font, double width, bool wordWrap, const QList<TextRun> &runs)
{
    const QFont qfont = qtFont(font);
    // Most texts are one short line: measuring the advance is far cheaper than a layout.
    if (runs.isEmpty() && !text.contains(QLatin1Char('\n')) && QFontMetricsF(qfont).horizontalAdvance(text) <= width)
        return 1;
    return int(layoutLines(text, qfont, width, HAlign::Left, wordWrap, runs).size());
}

void drawMemoText(QPainter &painter, const QRectF &rect, const QString &text, const TextFont &font, HAlign h,
                  VAlign v, bool wordWrap, const QList<TextRun> &runs)
{
    const QFont qfont = qtFont(font);
    const double lh = lineHeight(font);
    painter.setPen(font.color);
    painter.setFont(qfont);
    // One line that fits, the common case, needs no text layout.
    const QFontMetricsF fm(qfont);
    const double advance =
        !runs.isEmpty() || text.contains(QLatin1Char('\n')) || h == HAlign::Block ? -1 : fm.horizontalAdvance(text);
    if (advance >= 0 && advance <= rect.width()) {
        double x = rect.left();
        if (h == HAlign::Right)
            x = rect.right() - advance;
        else if (h == HAlign::Center)
            x = rect.left() + (rect.width() - advance) / 2;
        double y = rect.top();
        if (v == VAlign::Center)
            y += (rect.height() - lh) / 2;
        else if (v == VAlign::Bottom)
            y += rect.height() - lh;
        painter.drawText(QPointF(x, y + (lh - fm.height()) / 2 + fm.ascent()), text);
        return;
    }
    const QList<LaidLine> lines = layoutLines(text, qfont, rect.width(), h, wordWrap, runs);
    const double total = lh * double(lines.size());
    double y = rect.top();
    if (v == VAlign::Center)
        y += (rect.height() - total) / 2;
    else if (v == VAlign::Bottom)
        y += rect.height() - total;
    for (const LaidLine &l : lines) {
        // Centre the font's own line box in our line height.
        const double top = y + (lh - l.line.height()) / 2;
        l.line.draw(&painter, QPointF(rect.left(), top - l.line.y()));
        y += lh;
    }
}

QString parseTextTags(const QString &text, QList<TextRun> *runs)
{
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(b|i|u|s|font)(?:\\s+color\\s*=\\s*[\"']?([#\\w]+)[\"']?)?\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int counts[4] = {0, 0, 0, 0}; // b, i, u, s
    QList<QColor> colors;
    auto current = [&] {
        TextRun r;
        for (int k = 0; k < 4; ++k) {
            if (counts[k] > 0)
                r.style |= 1 << k;
        }
        if (!colors.isEmpty())
            r.color = colors.last();
        return r;
    };
    runs->clear();
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('<')) {
            const QRegularExpressionMatch m = tag.match(text, i, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const bool closing = !m.captured(1).isEmpty();
                const QString name = m.captured(2).toLower();
                if (name == QLatin1String("font")) {
                    if (closing) {
                        if (!colors.isEmpty())
                            colors.removeLast();
                    } else {
                        QColor c(m.captured(3));
                        colors.append(c.isValid() ? c : (colors.isEmpty() ? QColor() : colors.last()));
                    }
                } else {
                    int &n = counts[QStringLiteral("bius").indexOf(name)];
                    n = closing ? std::max(0, n - 1) : n + 1;
                }
                i = m.capturedEnd();
                continue;
            }
        }
        ++i;
        if (ch == QLatin1Char('\r'))
            continue;
        TextRun r = current();
        if (r.style != 0 || r.color.isValid()) {
            r.start = int(out.size());
            r.length = 1;
            if (!runs->isEmpty() && runs->last().start + runs->last().length == r.start
                && runs->last().style == r.style && runs->last().color == r.color)
                ++runs->last().length;
            else
                runs->append(r);
        }
        out.append(ch);
    }
    return out;
}

QFont qtFont(const TextFont &font)
{
    QFont f(font.name);
    f.setPixelSize(qMax(1, qRound(font.pixelSize())));
    f.setBold(font.style & FontBold);
    f.setItalic(font.style & FontItalic);
    f.setUnderline(font.style & FontUnderline);
    f.setStrikeOut(font.style & FontStrikeOut);
    // Layout is measured once and printed on devices of any resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int textFlags(HAlign h, VAlign v, bool wordWrap)
{
    int flags = 0;
    switch (h) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Block: flags |= Qt::AlignJustify; break;
    }
    switch (v) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    }
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void paintPage(QPainter &painter, const PreparedPage &page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedObject &o : page.objects) {
        switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo: paintMemo(painter, o); break;
        case ObjectKind::Line: {
            const QRectF r = o.rect;
            const QPointF end = o.diagonal ? r.bottomRight()
                                           : (r.width() == 0 ? QPointF(r.left(), r.bottom()) : QPointF(r.right(), r.top()));
            drawLine(painter, o.frame, r.topLeft(), end);
            break;
        }
        case ObjectKind::Shape: paintShape(painter, o); break;
        case ObjectKind::Other: break;
        }
    }
    painter.restore();
}

QString PreparedReport::toText() const
{
    QString out;
    QTextStream s(&out);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PreparedPage &p = pages.at(i);
        s << "page " << (i + 1) << ' ' << num(p.widthMm) << 'x' << num(p.heightMm) << "mm\n";
        for (const PreparedObject &o : p.objects) {
            s << "  " << kindName(o.kind) << ' ' << o.name << " @" << num(o.rect.x()) << ',' << num(o.rect.y()) << ' '
              << num(o.rect.width()) << 'x' << num(o.rect.height());
            if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
                QString text = o.text;
                text.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1String("\\n"));
                s << " \"" << text << '"';
            }
            s << '\n';
        }
    }
    return out;
}

} // namespace Report
