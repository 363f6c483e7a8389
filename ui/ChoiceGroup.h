// ChoiceGroup: a frame of radio buttons that screen readers know as a titled group, in which the arrow
// keys move from choice to choice and choose as they go. A choice that opens a dialog is only reached
// by the arrows; Space, Enter or Return chooses it.
#pragma once

#include <QFrame>
#include <QList>

class QRadioButton;

class ChoiceGroup : public QFrame {
    Q_OBJECT

public:
    explicit ChoiceGroup(QWidget* parent = nullptr);

    // The choices in arrow order, and those of them that open a dialog when chosen.
    void setChoices(const QList<QRadioButton*>& choices, const QList<QRadioButton*>& opensDialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The next choice that can be taken in direction step (+1 or -1), going round; null when none.
    QRadioButton* neighbour(QRadioButton* from, int step) const;

    QList<QRadioButton*> choices_;
    QList<QRadioButton*> opensDialog_;
};
