/*
 * Gives an OwnerDrawMenu the geometry its painting relies on: the panel width equals the menu's
 * own FrameWidth(), the margins are zero, and item sizes come from MeasureItem(). Both overrides
 * identify the menu by casting the widget, and requests they don't handle go to the base style.
 */
#include "OwnerDrawMenuStyle.h"

#include <QStyleOptionMenuItem>

#include "OwnerDrawMenu.h"

int OwnerDrawMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (metric) {
        case PM_MenuPanelWidth:
            if (const auto* menu = qobject_cast<const OwnerDrawMenu*>(widget))
                return menu->FrameWidth();
            return 0;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize OwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                           const QSize& size, const QWidget* widget) const {
    const auto* menu = qobject_cast<const OwnerDrawMenu*>(widget);
    // The size passed in is kept, so the base style cannot add to it.
    if (menu && type == CT_Menu) return size;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Separators have no caption to measure and keep the base style's size.
    if (menu && type == CT_MenuItem && item &&
        item->menuItemType != QStyleOptionMenuItem::Separator)
        return menu->MeasureItem(item->text);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
