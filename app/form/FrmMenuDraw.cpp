// Owner drawing of both popup menus: a flat background in the theme's colours, a black
// frame around the highlighted item, a rounded bar as the check mark, and every caption
// twice (grey shadow one pixel down and right, the theme's text colour on top). Caption
// left edges and the tray menu's x = 25 are absolute positions on the menu.
#include "Fonts.h"
#include "FormState.h"
#include "TFrmMain.h"
#include "TSkinListBox.h"

namespace {
constexpr unsigned kCaptionFlags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
constexpr int kTrayFillLeft = 25;

// The background of an item: the face colour when highlighted, else the list's items colour.
TColor ItemBack(const TFrmMain& form, bool selected) {
    return selected ? form.State.Theme.Face : form.MP3_List->ColorItemsRect();
}

// Font face, background fill of area, and for a highlighted item its black frame.
void FillItem(const TFrmMain& form, Canvas& canvas, const TRect& area, bool selected, bool frame) {
    canvas.Font.Name = form.State.MenuFontName;
    canvas.BrushColor = ItemBack(form, selected);
    canvas.FillRect(area);
    if (selected && frame) canvas.FrameRect(area, clBlack);
}

// The check mark: a rounded bar in the other background colour, outlined with the pen.
void DrawCheckBar(const TFrmMain& form, Canvas& canvas, const TRect& bar, bool selected) {
    canvas.BrushColor = ItemBack(form, !selected);
    canvas.RoundRect(bar, 2, 2);
}

void DrawCaption(const TFrmMain& form, Canvas& canvas, const QString& caption, const TRect& rect,
                 int left) {
    canvas.BrushClear = true;
    canvas.Font.Color = clGray;
    canvas.DrawText(caption, {left + 1, rect.Top + 1, rect.Right, rect.Bottom}, kCaptionFlags);
    canvas.Font.Color = form.State.Theme.Text;
    canvas.DrawText(caption, {left, rect.Top, rect.Right, rect.Bottom}, kCaptionFlags);
}
}  // namespace

void TFrmMain::SPop_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
    FillItem(*this, canvas, {kTrayFillLeft, rect.Top, rect.Right, rect.Bottom}, selected, true);
    DrawCaption(*this, canvas, item->text(), rect, 40);
    if (item == SPop_Exit) DrawMenuBanner(canvas);
}

void TFrmMain::Vol_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
    FillItem(*this, canvas, rect, selected, true);
    if (item->isChecked())
        DrawCheckBar(*this, canvas,
                     {rect.Left + 14, rect.Top + 6, rect.Right - 66, rect.Bottom - 5}, selected);
    DrawCaption(*this, canvas, item->text(), rect, 20);
}

void TFrmMain::Act_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
    FillItem(*this, canvas, rect, selected, true);
    DrawCaption(*this, canvas, item->text(), rect, 15);
}

void TFrmMain::PPop_DrawItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
    FillItem(*this, canvas, rect, selected, false);
    DrawCaption(*this, canvas, item->text(), rect, 15);
    // Framed last, over the captions.
    if (selected) canvas.FrameRect({0, rect.Top, rect.Right, rect.Bottom}, clBlack);
}

void TFrmMain::SPop_DrawCheckItem(QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
    FillItem(*this, canvas, rect, selected, true);
    if (item->isChecked()) {
        const bool theme =
            item == CT_0 || item == CT_1 || item == CT_2 || item == CT_3 || item == CT_4;
        const TRect bar =
            theme ? TRect{rect.Left + 14, rect.Top + 6, rect.Right - 30, rect.Bottom - 5}
                  : TRect{rect.Left + 2, rect.Top + 6, rect.Right - 90, rect.Bottom - 5};
        DrawCheckBar(*this, canvas, bar, selected);
    }
    DrawCaption(*this, canvas, item->text(), rect, 15);
}

void TFrmMain::DrawMenuBanner(Canvas& canvas) {
    // Fixed size, whatever the menu's height.
    canvas.FillRect({0, 0, 24, 152}, clNavy);
    canvas.Font.Name = QStringLiteral("Tahoma");
    canvas.Font.Bold = true;
    canvas.Font.Color = clWhite;
    // The rotated copy is two pixels taller than the canvas font (heights < 0 are pixels).
    TFont upward = canvas.Font;
    upward.Escapement = 900;
    upward.Height = -FontPixelHeight(canvas.Font) - 2;
    canvas.Font = upward;
    canvas.BrushClear = true;
    canvas.TextOut(2, 110, QStringLiteral("Tunewick"));
}
