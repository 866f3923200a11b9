// Both popup menus as the user sees them: each menu is opened offscreen, an item is
// highlighted through the menu, and the grabbed pixels are checked.
#include <QFontMetrics>
#include <algorithm>
#include <optional>

#include "Fonts.h"
#include "FormFixture.h"
#include "OwnerDrawMenu.h"

namespace {
TColor At(const QImage& image, int x, int y) {
    return RgbToColor(image.pixel(x, y));
}

// The width of the frame around a menu's item area.
int Edge(QMenu* menu) {
    return static_cast<OwnerDrawMenu*>(menu)->FrameWidth();
}

TRect ItemRect(QMenu* menu, QAction* item) {
    const QRect g = menu->actionGeometry(item);
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

QFontMetrics Metrics(const QString& face, bool bold = false, int pixelHeight = 0) {
    TFont font;
    font.Name = face;
    font.Bold = bold;
    font.Height = -pixelHeight;
    return QFontMetrics(MakeQFont(font));
}

// The bounding box of the pixels that differ between two images of one size.
std::optional<TRect> DiffBox(const QImage& a, const QImage& b) {
    std::optional<TRect> box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (!box) box = TRect{x, y, x + 1, y + 1};
            box->Left = std::min(box->Left, x);
            box->Top = std::min(box->Top, y);
            box->Right = std::max(box->Right, x + 1);
            box->Bottom = std::max(box->Bottom, y + 1);
        }
    return box;
}

class MenuDrawTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
    }
    void TearDown() override {
        for (QMenu* m : Menus()) m->hide();
        FormFixture::TearDown();
    }
    std::vector<QMenu*> Menus() const {
        return {form->SPop,        form->SPop_VolMenu,     form->SPop_ActionsMenu,
                form->PPop,        form->PPop_OptionsMenu, form->PPop_CTMenu,
                form->PPop_HlpMenu};
    }

    // Opens menu offscreen with `active` highlighted (none for nullptr) and grabs it.
    QImage Show(QMenu* menu, QAction* active = nullptr) {
        if (!menu->isVisible()) menu->popup(QPoint(30, 30));
        menu->setActiveAction(active);
        return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TColor Face() const { return ResolveColor(form->State.Theme.Face); }
    TColor Items() const { return ResolveColor(form->MP3_List->ColorItemsRect()); }
};

// Every handler: the highlighted item's background and black frame, and the plain
// background of the others, in the blue and the red theme.
TEST_F(MenuDrawTest, HighlightAndBackgroundFollowTheTheme) {
    struct Case {
        QMenu* menu;
        QAction* highlighted;
        QAction* other;
        int fillLeft;  // x on the item area where the background (and frame) start
    };
    const std::vector<Case> cases = {
        {form->SPop, form->SPop_Play, form->SPop_Stop, 25},
        {form->SPop, form->SPop_Vol, form->SPop_Exit, 25},
        {form->SPop_VolMenu, form->Vol_Med, form->Vol_Low, 0},
        {form->SPop_ActionsMenu, form->Act_Save, form->Act_Add, 0},
        {form->PPop, form->PPop_Clear, form->PPop_About, 0},
        {form->PPop, form->PPop_Hlp, form->PPop_Rem, 0},
        {form->PPop_OptionsMenu, form->PPop_Repeat, form->PPop_CT, 0},
        {form->PPop_OptionsMenu, form->PPop_CT, form->PPop_MTT, 0},
        {form->PPop_CTMenu, form->CT_1, form->CT_3, 0},
        {form->PPop_HlpMenu, form->PPop_FAQ, form->PPop_Changes, 0},
    };
    for (std::uint8_t theme : {0, 4}) {
        form->SelectTheme(theme);
        if (theme == 4) {
            ASSERT_EQ(Face(), 0x6464FFu);
            ASSERT_EQ(Items(), 0x7878FFu);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.highlighted->objectName().toStdString() + " theme " +
                         std::to_string(theme));
            const QImage image = Show(c.menu, c.highlighted);
            const TRect r = ItemRect(c.menu, c.highlighted);
            const int mid = (r.Top + r.Bottom) / 2;
            const int fillLeft = Edge(c.menu) + c.fillLeft;
            EXPECT_EQ(At(image, r.Right - 3, r.Top + 2), Face());
            EXPECT_EQ(At(image, fillLeft + 1, r.Top + 1), Face());
            for (int x = fillLeft; x < r.Right; ++x) {
                EXPECT_EQ(At(image, x, r.Top), clBlack) << x;
                EXPECT_EQ(At(image, x, r.Bottom - 1), clBlack) << x;
            }
            EXPECT_EQ(At(image, fillLeft, mid), clBlack);
            EXPECT_EQ(At(image, r.Right - 1, mid), clBlack);
            if (c.fillLeft > 0) {
                EXPECT_NE(At(image, fillLeft - 1, r.Top + 1), Face());
            }

            const TRect o = ItemRect(c.menu, c.other);
            EXPECT_EQ(At(image, o.Right - 3, o.Top + 2), Items());
            EXPECT_EQ(At(image, fillLeft, o.Top), Items()) << "no frame when not highlighted";
            EXPECT_EQ(At(image, o.Right - 1, o.Top + 1), Items());
            c.menu->hide();
        }
    }
}

// The check mark is a rounded bar at the handler's offsets, coloured opposite to the
// item's background; an unchecked item shows none.
TEST_F(MenuDrawTest, CheckBarsSpanTheirOffsets) {
    struct Case {
        QMenu* menu;
        QAction* item;
        int inLeft, inRight;  // the bar runs from left + inLeft to right - inRight
    };
    const std::vector<Case> cases = {
        {form->PPop_CTMenu, form->CT_2, 14, 30},
        {form->PPop_OptionsMenu, form->PPop_Shuf, 2, 90},
        {form->PPop_OptionsMenu, form->PPop_MTT, 2, 90},
        {form->SPop_VolMenu, form->Vol_Low, 14, 66},
    };
    for (const Case& c : cases)
        for (bool highlighted : {false, true}) {
            SCOPED_TRACE(c.item->objectName().toStdString() +
                         (highlighted ? " highlighted" : " plain"));
            QAction* active = highlighted ? c.item : nullptr;
            for (QAction* a : c.menu->actions()) a->setChecked(false);
            const QImage plain = Show(c.menu, active);
            c.item->setChecked(true);
            const QImage checked = Show(c.menu, active);
            const TRect r = ItemRect(c.menu, c.item);
            const std::optional<TRect> box = DiffBox(plain, checked);
            ASSERT_TRUE(box.has_value());
            EXPECT_EQ(*box,
                      (TRect{r.Left + c.inLeft, r.Top + 6, r.Right - c.inRight, r.Bottom - 5}));
            const int mid = (r.Top + r.Bottom) / 2;
            EXPECT_EQ(At(checked, r.Left + c.inLeft, mid), clBlack) << "outlined with the pen";
            EXPECT_EQ(At(checked, r.Left + c.inLeft + 2, mid), highlighted ? Items() : Face());
            c.menu->hide();
        }
}

// The navy banner of the tray menu, 24 x 152, with "Tunewick" running upwards from
// (2, 110), is there whichever item is highlighted, the last one included.
TEST_F(MenuDrawTest, TrayBannerRunsUpTheLeftEdge) {
    // The banner font: the canvas font made bold, two pixels taller, in the Tahoma face.
    const QFontMetrics fm = Metrics(QStringLiteral("Tahoma"), true, 13);
    const int length = fm.horizontalAdvance(QStringLiteral("Tunewick"));
    const TRect band{2, 110 - length - 1, 2 + fm.height(), 111};
    for (QAction* active : {static_cast<QAction*>(nullptr), form->SPop_Play, form->SPop_Exit}) {
        SCOPED_TRACE(active ? active->objectName().toStdString() : "none");
        const QImage image = Show(form->SPop, active);
        ASSERT_GE(image.height(), 40);
        int white = 0, top = image.height(), bottom = -1, right = -1;
        for (int y = 0; y < std::min(152, image.height()); ++y) {
            for (int x = 0; x < 24; ++x) {
                const TColor c = At(image, x, y);
                if (c == clNavy) continue;
                ASSERT_TRUE(band.Contains(x, y)) << x << "," << y << " is " << std::hex << c;
                if (c != clWhite) continue;
                ++white;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
            EXPECT_NE(At(image, 24, y), clNavy) << "the banner is 24 pixels wide";
        }
        EXPECT_GT(white, 40);
        EXPECT_LT(top, 110 - length + 8) << "the text runs upwards the whole word";
        EXPECT_GT(bottom, 110 - 8);
        EXPECT_GT(right, 8);
        if (image.height() > 152) {
            EXPECT_NE(At(image, 10, 152), clNavy);
        }
    }
}

// "E&xit" shows as Exit with only the x underlined.
TEST_F(MenuDrawTest, ExitShowsItsMnemonicUnderlined) {
    const QImage image = Show(form->SPop);
    const TRect r = ItemRect(form->SPop, form->SPop_Exit);
    const QFontMetrics fm = Metrics(form->State.MenuFontName);
    const int ux = 40 + fm.horizontalAdvance(QLatin1Char('E'));
    const int uw = fm.horizontalAdvance(QLatin1Char('x'));
    auto allBlack = [&](int y, int from, int to) {
        for (int x = from; x < to; ++x)
            if (At(image, x, y) != clBlack) return false;
        return true;
    };
    int underline = -1;
    for (int y = r.Top; y < r.Bottom && underline < 0; ++y)
        if (allBlack(y, ux, ux + uw)) underline = y;
    ASSERT_GE(underline, 0) << "no underline below the x";
    EXPECT_FALSE(allBlack(underline, 40, ux)) << "the E is not underlined";
    // No '&' is drawn: the ink ends with "Exit" (and its shadow one pixel right).
    const int end = 40 + fm.horizontalAdvance(QStringLiteral("Exit")) + 2;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = end; x < r.Right; ++x) ASSERT_EQ(At(image, x, y), Items()) << x << "," << y;
}

// Items start at the menu's left edge (inside the frame of the list's menus) and are wide enough
// for the caption, trailing blanks included, from the handler's caption edge.
TEST_F(MenuDrawTest, ItemsFitTheirCaptionsWithTrailingBlanks) {
    struct Case {
        QMenu* menu;
        QAction* widest;
        int captionLeft;
    };
    const std::vector<Case> cases = {
        {form->SPop, form->SPop_Vol, 40},
        {form->SPop_VolMenu, form->Vol_High, 20},
        {form->SPop_ActionsMenu, form->Act_Rem, 15},
        {form->PPop, form->PPop_Rem, 15},
        {form->PPop_OptionsMenu, form->PPop_Shuf, 15},
        {form->PPop_CTMenu, form->CT_0, 15},
        {form->PPop_HlpMenu, form->PPop_Changes, 15},
    };
    const QFontMetrics fm = Metrics(form->State.MenuFontName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widest->objectName().toStdString());
        const QString caption = c.widest->text();
        ASSERT_NE(caption, caption.trimmed()) << "the caption keeps its blanks";
        Show(c.menu);
        for (QAction* a : c.menu->actions()) {
            const TRect r = ItemRect(c.menu, a);
            EXPECT_EQ(r.Left, Edge(c.menu));
            EXPECT_EQ(r.Width(), c.menu->width() - 2 * Edge(c.menu));
            EXPECT_GE(r.Height(), fm.height());
        }
        EXPECT_GE(c.menu->width(), c.captionLeft + fm.horizontalAdvance(caption));
        c.menu->hide();
    }
}

// The menus opened over the list have a one-pixel edge in the theme's border colour all
// round, outside the items, whose drawing keeps its coordinates; the tray's menus have none.
TEST_F(MenuDrawTest, ListMenusHaveAnEdgeInTheThemesBorderColour) {
    for (std::uint8_t theme : {0, 2}) {
        form->SelectTheme(theme);
        const TColor border = ResolveColor(form->MP3_List->ColorBorder());
        ASSERT_NE(border, Items());
        for (QMenu* menu :
             {form->PPop, form->PPop_OptionsMenu, form->PPop_CTMenu, form->PPop_HlpMenu}) {
            SCOPED_TRACE(menu->objectName().toStdString() + " theme " + std::to_string(theme));
            ASSERT_EQ(Edge(menu), 1);
            const QImage image = Show(menu, menu->actions().first());
            const int w = image.width(), h = image.height();
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(At(image, x, 0), border) << x;
                ASSERT_EQ(At(image, x, h - 1), border) << x;
            }
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(At(image, 0, y), border) << y;
                ASSERT_EQ(At(image, w - 1, y), border) << y;
            }
            // The highlighted first item's black frame starts just inside the edge.
            const TRect first = ItemRect(menu, menu->actions().first());
            EXPECT_EQ(first.Left, 1);
            EXPECT_EQ(first.Top, 1);
            EXPECT_EQ(At(image, 1, 1), clBlack);
            EXPECT_EQ(At(image, first.Right - 1, first.Top + 1), clBlack);
            menu->hide();
        }
    }
    for (QMenu* menu : {form->SPop, form->SPop_VolMenu, form->SPop_ActionsMenu})
        EXPECT_EQ(Edge(menu), 0) << menu->objectName().toStdString();
}

// The menu keeps its keyboard navigation, and the painted highlight follows it.
TEST_F(MenuDrawTest, KeyboardNavigationMovesThePaintedHighlight) {
    Show(form->PPop);
    QTest::keyClick(form->PPop, Qt::Key_Down);
    QTest::keyClick(form->PPop, Qt::Key_Down);
    ASSERT_EQ(form->PPop->activeAction(), form->PPop_Rem);
    const QImage image = form->PPop->grab().toImage();
    const TRect rem = ItemRect(form->PPop, form->PPop_Rem);
    const TRect clear = ItemRect(form->PPop, form->PPop_Clear);
    EXPECT_EQ(At(image, rem.Right - 3, rem.Top + 2), Face());
    EXPECT_EQ(At(image, clear.Right - 3, clear.Top + 2), Items());
}
}  // namespace
