#pragma once

#include <QComboBox>

// A drop-down choice that a person scrolling over the window does not change:
// the wheel turns it only once it has the focus, which the wheel itself never
// gives. Assistive technology sees it through choiceAccessible().
class ChoiceBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
