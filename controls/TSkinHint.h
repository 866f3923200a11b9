#pragma once
// The program's one hint window: a frameless, topmost tool window that never takes the
// focus, filled with the theme's face colour, framed in black, with the text in small
// bold black "Tahoma".
#include <QRect>
#include <QString>
#include <functional>

#include "Canvas.h"
#include "Color.h"
#include "Control.h"

class TSkinHint : public Control {
    Q_OBJECT
  public:
    explicit TSkinHint(QWidget* parent = nullptr);

    // The face colour in force at each paint; clBtnFace when unset.
    std::function<TColor()> FaceColor;

    // "Tahoma" 7 pt bold black.
    static TFont HintFont();
    // The text's rectangle in the hint font, at (0, 0).
    static QRect CalcHintRect(const QString& text);

    // Shows `text` in a box 20 pixels wider and 14 taller than `screenRect` (the measured
    // text rectangle at the pointer), moved onto the primary screen's available area.
    void ActivateHint(QRect screenRect, const QString& text);
    const QString& Caption() const { return caption_; }

    void Paint() override;

  private:
    QString caption_;
};
