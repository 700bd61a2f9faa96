#pragma once
// A rectangle with a black one-pixel outline and a white fill; one pixel wide or high it is a
// black line, which is how the answer scale draws its ruler.

#include <QWidget>

class Shape : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
