#include "CellEditors.h"

#include "AdjustmentRows.h"
#include "AppError.h"
#include "Calculator.h"
#include "Formats.h"
#include "GridFile.h"
#include "RowStoreModel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QApplication>
#include <QToolButton>

using namespace AdjustmentRows;

ButtonLineEdit::ButtonLineEdit(const QString &buttonText, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setFrame(false);
    layout->addWidget(m_edit, 1);
    m_button->setText(buttonText);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(false);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    setAutoFillBackground(true);
    connect(m_button, &QToolButton::clicked, this, &ButtonLineEdit::buttonClicked);
    m_edit->installEventFilter(this);
}

bool ButtonLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The view's delegate watches this widget, not the inner edit: pass on what ends the edit.
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                return QCoreApplication::sendEvent(this, event);
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent *>(event)->reason());
            QCoreApplication::sendEvent(this, &out);
        }
    }
    return QWidget::eventFilter(watched, event);
}

GridDelegate::GridDelegate(RowStoreModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QString GridDelegate::fieldOf(const QModelIndex &index) const
{
    return m_model.store().fields().at(m_model.fieldOf(index.column())).name;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    const FieldDef &def = m_model.store().fields().at(m_model.fieldOf(index.column()));
    if (def.type == FieldType::Boolean)
        return nullptr;
    if (field == BA) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("B"), QStringLiteral("A")});
        combo->lineEdit()->setMaxLength(def.size);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    if (field == HESKOD || field == EDHESKOD) {
        auto *editor = new ButtonLineEdit(QStringLiteral("…"), parent);
        editor->lineEdit()->setMaxLength(def.size);
        editor->button()->setToolTip(QStringLiteral("Hesap Listesi"));
        editor->button()->setObjectName(QStringLiteral("ellipsisButton"));
        const QPersistentModelIndex at(index);
        connect(editor, &ButtonLineEdit::buttonClicked, this, [this, editor, at] { Q_EMIT ellipsisClicked(editor, at); });
        return editor;
    }
    if (def.type == FieldType::Date) {
        auto *editor = new ButtonLineEdit(QStringLiteral("▾"), parent);
        editor->button()->setToolTip(QStringLiteral("Takvim"));
        QLineEdit *line = editor->lineEdit();
        connect(editor, &ButtonLineEdit::buttonClicked, editor, [editor, line] {
            auto *calendar = new QCalendarWidget(editor);
            calendar->setWindowFlags(Qt::Popup);
            calendar->setAttribute(Qt::WA_DeleteOnClose);
            calendar->setGridVisible(true);
            const QDate current = Formats::parseShortDate(line->text());
            calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
            connect(calendar, &QCalendarWidget::clicked, editor, [calendar, line](const QDate &date) {
                line->setText(Formats::shortDate(date));
                line->setModified(true); // a date picked is a date entered, even the same one
                calendar->close();
                line->setFocus();
            });
            calendar->move(editor->mapToGlobal(QPoint(0, editor->height())));
            calendar->show();
        });
        return editor;
    }
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    if (def.type == FieldType::Text && def.size > 0)
        line->setMaxLength(def.size);
    if (def.type == FieldType::Currency || def.type == FieldType::Float || def.type == FieldType::Integer)
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QString GridDelegate::editText(const QString &field, const QVariant &value) const
{
    if (value.isNull())
        return {};
    const FieldDef &def = m_model.store().fields().at(m_model.store().checkedFieldIndex(field));
    // The grid file's texts are the edit texts.
    return GridFile::valueText(def, value);
}

QVariant GridDelegate::parse(const QString &field, const QString &text) const
{
    const FieldDef &def = m_model.store().fields().at(m_model.store().checkedFieldIndex(field));
    const QString trimmed = text.trimmed();
    switch (def.type) {
    case FieldType::Date: {
        if (trimmed.isEmpty())
            return {};
        const QDate date = Formats::parseShortDate(trimmed);
        if (!date.isValid())
            throw AppError(QStringLiteral("'%1' is not a valid date").arg(text));
        return date;
    }
    case FieldType::Currency:
    case FieldType::Float:
    case FieldType::Integer: {
        if (trimmed.isEmpty())
            return {};
        double value = 0;
        if (!evaluateExpression(trimmed, &value))
            throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return value;
    }
    default:
        return text;
    }
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = editText(fieldOf(index), index.data(Qt::EditRole));
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setEditText(text);
        // As in the other cells, a typed key replaces the value instead of adding to it.
        combo->lineEdit()->selectAll();
    }
    else if (auto *button = qobject_cast<ButtonLineEdit *>(editor))
        button->lineEdit()->setText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QLineEdit *line = nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        line = combo->lineEdit();
    else if (auto *button = qobject_cast<ButtonLineEdit *>(editor))
        line = button->lineEdit();
    else
        line = qobject_cast<QLineEdit *>(editor);
    const QString text = line ? line->text() : QString();
    const QString field = fieldOf(index);
    const QVariant old = index.data(Qt::EditRole);
    // Untouched text changes nothing; the same value typed again runs the
    // column's handler as a new one would.
    if (text == editText(field, old)) {
        if (line && line->isModified())
            Q_EMIT valueCommitted(index);
        return;
    }
    QVariant value;
    if (!ErrorBox::guard([&] { value = parse(field, text); }, editor)) {
        Q_EMIT valueRefused(index);
        return;
    }
    if (model->setData(index, value, Qt::EditRole))
        Q_EMIT valueCommitted(index);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect rect = option.rect;
    // The side column is narrower than a combo's arrow: widen the editor so the typed side stays visible.
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int text = combo->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 8;
        QStyleOptionComboBox box;
        box.initFrom(combo);
        box.editable = true;
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxArrow, combo);
        rect.setWidth(qMax(rect.width(), text + arrow.width() + 4));
    } else if (auto *button = qobject_cast<ButtonLineEdit *>(editor); button && isDate(index)) {
        // Beside its calendar button a date column's width holds less than a date, and the
        // edit would scroll its first digit out of sight while the date is typed.
        const QLineEdit *line = button->lineEdit();
        const QMargins margins = line->textMargins();
        const int text = line->fontMetrics().horizontalAdvance(Formats::shortDate(QDate(2000, 12, 28)))
                         + margins.left() + margins.right() + 8;
        rect.setWidth(qMax(rect.width(), text + button->button()->sizeHint().width()));
    }
    editor->setGeometry(rect);
}

bool GridDelegate::isDate(const QModelIndex &index) const
{
    return m_model.store().fields().at(m_model.fieldOf(index.column())).type == FieldType::Date;
}

bool GridDelegate::isFlag(const QModelIndex &index) const
{
    return m_model.store().fields().at(m_model.fieldOf(index.column())).type == FieldType::Boolean;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isFlag(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    panel.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    QStyleOptionViewItem check = option;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &check, widget));
    check.rect = QRect(option.rect.center() - QPoint(box.width() / 2, box.height() / 2), box);
    check.state &= ~QStyle::State_HasFocus;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (!isFlag(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // no second toggle
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
