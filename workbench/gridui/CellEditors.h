#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A one-line editor with an optional button at its right end (ellipsis, calendar).
class ButtonLineEdit : public QWidget
{
    Q_OBJECT

public:
    ButtonLineEdit(const QString &buttonText, QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};

class RowStoreModel;

// The in-cell editors of the adjustment grid, chosen by the column's field:
// dates (text with a calendar button), account codes with an ellipsis button,
// amounts, the B/A side, the coefficient's calculator and plain text.
// A typed value that its field cannot take is refused with a message.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GridDelegate(RowStoreModel &model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Flags are drawn as a centred check box and toggled by a click anywhere in the cell or Space.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The text an editor opens with for a value.
    QString editText(const QString &field, const QVariant &value) const;
    // The value of an editor's text; throws AppError when the field cannot take it.
    QVariant parse(const QString &field, const QString &text) const;

Q_SIGNALS:
    // A cell's value was changed by its editor (not by code).
    void valueCommitted(const QModelIndex &index) const;
    // An editor's text was refused (its message shown); the cell kept its value.
    void valueRefused(const QModelIndex &index) const;
    void ellipsisClicked(QWidget *editor, const QModelIndex &index) const;

private:
    QString fieldOf(const QModelIndex &index) const;
    bool isFlag(const QModelIndex &index) const;
    bool isDate(const QModelIndex &index) const;

    RowStoreModel &m_model;
};
