#pragma once
// The style of an OwnerDrawMenu: no panel frame or margins, and item sizes measured by
// the menu itself from the caption in its caption font. Everything else is the base style.
#include <QProxyStyle>

class OwnerDrawMenuStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
