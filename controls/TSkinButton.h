#pragma once
// The skinned push button: a vertical two-colour gradient, a caption with a grey drop
// shadow and a one-pixel border, in one of three colour sets (normal, over, down).
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "Canvas.h"
#include "ColorProperty.h"
#include "Control.h"
#include "TColorScheme.h"

class TSkinButton : public Control {
    Q_OBJECT
  public:
    enum VisualState : std::uint8_t { vsNormal = 0, vsOver = 1, vsDown = 2 };
    static constexpr int kColorCount = 25;

    explicit TSkinButton(QWidget* parent = nullptr);

    // Stores value under code 0..24 (other codes store nothing), then the scheme
    // becomes csCustom and the button is invalidated.
    void SetIndexedColor(int code, TColor value);
    TColor IndexedColor(int code) const;

    TW_COLOR_PROPERTY(ColorFace, 0)
    TW_COLOR_PROPERTY(ColorGrad, 1)
    TW_COLOR_PROPERTY(ColorDark, 2)
    TW_COLOR_PROPERTY(ColorLight, 3)
    TW_COLOR_PROPERTY(ColorBorder, 4)
    TW_COLOR_PROPERTY(ColorText, 5)
    TW_COLOR_PROPERTY(OverColorFace, 6)
    TW_COLOR_PROPERTY(OverColorGrad, 7)
    TW_COLOR_PROPERTY(OverColorDark, 8)
    TW_COLOR_PROPERTY(OverColorLight, 9)
    TW_COLOR_PROPERTY(OverColorBorder, 10)
    TW_COLOR_PROPERTY(OverColorText, 11)
    TW_COLOR_PROPERTY(DownColorFace, 12)
    TW_COLOR_PROPERTY(DownColorGrad, 13)
    TW_COLOR_PROPERTY(DownColorDark, 14)
    TW_COLOR_PROPERTY(DownColorLight, 15)
    TW_COLOR_PROPERTY(DownColorBorder, 16)
    TW_COLOR_PROPERTY(DownColorText, 17)
    TW_COLOR_PROPERTY(DisabledColorFace, 18)
    TW_COLOR_PROPERTY(DisabledColorGrad, 19)
    TW_COLOR_PROPERTY(DisabledColorDark, 20)
    TW_COLOR_PROPERTY(DisabledColorLight, 21)
    TW_COLOR_PROPERTY(DisabledColorBorder, 22)
    TW_COLOR_PROPERTY(DisabledColorText, 23)
    TW_COLOR_PROPERTY(ColorFocusRect, 24)

    TColorScheme ColorScheme() const { return colorScheme_; }
    void SetColorScheme(TColorScheme scheme);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    std::function<void()> OnClick;

    // Presses the button as a click does (Space and Return on the focused button, and
    // assistive technology).
    void Press();

    VisualState State() const { return state_; }
    bool MouseHeld() const { return mouseHeld_; }

    void Paint() override;

  protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override;
    void Click() override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void SetState(VisualState state);
    void DrawCaption(Canvas& canvas, TColor textColor);

    std::array<TColor, kColorCount> colors_{};
    TColorScheme colorScheme_ = csCustom;
    QString caption_;
    TFont font_;
    VisualState state_ = vsNormal;
    bool mouseHeld_ = false;
};
