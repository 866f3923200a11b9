// Both popup menus of the main window: every item under its component name and exact
// caption (trailing blanks kept), the sub-menus, radio groups and check items.
#include "FormState.h"
#include "OwnerDrawMenu.h"
#include "TFrmMain.h"
#include "TSkinListBox.h"

namespace {
// The object name given here is what click handlers compare, as Vol_AllClick does with "Vol_High",
// so a changed name also has to change there. The menu is the parent of the new action and deletes
// it.
QAction* Item(QMenu* menu, const char* name, const char* caption) {
    auto* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Yields two objects under related names: the menu that takes further items, such as SPop_VolMenu,
// and, through item, the action that opens it, SPop_Vol. Callers need both, because the action is
// what gets drawn in the parent menu. QMenu::addMenu takes no ownership of the menu, which is why
// an owner is passed in.
QMenu* SubMenu(QWidget* owner, QMenu* parent, const char* name, const char* caption,
               QAction** item) {
    auto* m = new OwnerDrawMenu(QString::fromLatin1(caption), owner);
    m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    *item = parent->addMenu(m);
    (*item)->setObjectName(QString::fromLatin1(name));
    return m;
}

using DrawMember = void (TFrmMain::*)(QAction*, Canvas&, const TRect&, bool);

// Binds the form's draw handler to items of one menu, whose captions start at captionLeft.
void Draw(TFrmMain* form, QMenu* menu, int captionLeft, DrawMember handler,
          std::initializer_list<QAction*> items) {
    // The cast is unchecked, so menu has to be an OwnerDrawMenu. That holds for SPop, PPop and
    // whatever SubMenu returns.
    auto* m = static_cast<OwnerDrawMenu*>(menu);
    // Set for the whole menu, not for each item. The value has to equal the left edge the handler
    // passes to DrawCaption: 40 in SPop_DrawItem, 20 in Vol_DrawItem and 15 in the others.
    m->SetCaptionLeft(captionLeft);
    m->SetFontFace([form] { return form->State.MenuFontName; });
    for (QAction* a : items)
        m->SetDrawHandler(
            a, [form, handler](QAction* item, Canvas& canvas, const TRect& rect, bool selected) {
                (form->*handler)(item, canvas, rect, selected);
            });
}

// Checking one item of an exclusive group unchecks the rest. SyncVolumeMenu depends on this, since
// it sets only the item that should be marked.
void MakeRadio(QActionGroup* group, std::initializer_list<QAction*> items) {
    group->setExclusive(true);
    for (QAction* a : items) {
        a->setCheckable(true);
        group->addAction(a);
    }
}
}  // namespace

// Items are created before the Draw calls and connections below, which copy the action pointers
// and would otherwise copy unset ones. Code that touches the items, such as ShowTransport with
// SPop_Play or SyncVolumeMenu with the Vol_ items, can run only after this.
void TFrmMain::CreateMenus() {
    SPop = new OwnerDrawMenu(this);
    SPop->setObjectName(QStringLiteral("SPop"));
    SPop_VolMenu = SubMenu(this, SPop, "SPop_Vol", "Volume                 ", &SPop_Vol);
    Vol_High = Item(SPop_VolMenu, "Vol_High", "High             ");
    Vol_Med = Item(SPop_VolMenu, "Vol_Med", "Medium");
    Vol_Low = Item(SPop_VolMenu, "Vol_Low", "Low");
    Vol_Mute = Item(SPop_VolMenu, "Vol_Mute", "Mute");
    MakeRadio(new QActionGroup(this), {Vol_High, Vol_Med, Vol_Low, Vol_Mute});
    SPop_ActionsMenu = SubMenu(this, SPop, "SPop_Actions", "Actions", &SPop_Actions);
    Act_Add = Item(SPop_ActionsMenu, "Act_Add", "Add Track(s)");
    Act_Rem = Item(SPop_ActionsMenu, "Act_Rem", "Remove Track     ");
    Act_Save = Item(SPop_ActionsMenu, "Act_Save", "Save Playlist");
    Act_Load = Item(SPop_ActionsMenu, "Act_Load", "Load Playlist");
    SPop_Play = Item(SPop, "SPop_Play", "Play");
    SPop_Stop = Item(SPop, "SPop_Stop", "Stop");
    SPop_Prev = Item(SPop, "SPop_Prev", "Previous");
    SPop_Next = Item(SPop, "SPop_Next", "Next");
    SPop_Show = Item(SPop, "SPop_Show", "Show");
    // SPop_DrawItem paints the side banner when it draws this item, so the tray menu has no banner
    // without it.
    SPop_Exit = Item(SPop, "SPop_Exit", "E&xit");

    PPop = new OwnerDrawMenu(this);
    PPop->setObjectName(QStringLiteral("PPop"));
    PPop_Clear = Item(PPop, "PPop_Clear", "Clear ");
    PPop_Rem = Item(PPop, "PPop_Rem", "Remove         ");
    PPop_OptionsMenu = SubMenu(this, PPop, "PPop_Options", "Options", &PPop_Options);
    PPop_CTMenu = SubMenu(this, PPop_OptionsMenu, "PPop_CT", "Colour Theme", &PPop_CT);
    CT_0 = Item(PPop_CTMenu, "CT_0", " 0     ");
    CT_1 = Item(PPop_CTMenu, "CT_1", " 1");
    CT_2 = Item(PPop_CTMenu, "CT_2", " 2");
    CT_3 = Item(PPop_CTMenu, "CT_3", " 3");
    CT_4 = Item(PPop_CTMenu, "CT_4", " 4");
    // A group of its own, so that picking a theme leaves the volume mark alone.
    MakeRadio(new QActionGroup(this), {CT_0, CT_1, CT_2, CT_3, CT_4});
    PPop_Repeat = Item(PPop_OptionsMenu, "PPop_Repeat", "Repeat Track");
    PPop_Shuf = Item(PPop_OptionsMenu, "PPop_Shuf", "Shuffle Tracks       ");
    PPop_RT = Item(PPop_OptionsMenu, "PPop_RT", "Reverse Tracks");
    PPop_SH = Item(PPop_OptionsMenu, "PPop_SH", "Show Hints");
    PPop_MTT = Item(PPop_OptionsMenu, "PPop_MTT", "Min To Tray");
    // Checkable but in no group, so each switches independently. Qt flips the mark before it emits
    // triggered, so the click handler already finds the new state.
    for (QAction* a : {PPop_Repeat, PPop_Shuf, PPop_RT, PPop_SH, PPop_MTT}) a->setCheckable(true);
    PPop_About = Item(PPop, "PPop_About", "About");
    PPop_HlpMenu = SubMenu(this, PPop, "PPop_Hlp", "Help", &PPop_Hlp);
    PPop_FAQ = Item(PPop_HlpMenu, "PPop_FAQ", "FAQ");
    PPop_Gen = Item(PPop_HlpMenu, "PPop_Gen", "General");
    PPop_Quick = Item(PPop_HlpMenu, "PPop_Quick", "Quick Keys");
    PPop_Ext = Item(PPop_HlpMenu, "PPop_Ext", "Extended Keys");
    PPop_Changes = Item(PPop_HlpMenu, "PPop_Changes", "Latest Changes     ");

    // Captions start at 40 because the banner covers x = 0 to 24 and SPop_DrawItem fills the items
    // from 25 on.
    Draw(
        this, SPop, 40, &TFrmMain::SPop_DrawItem,
        {SPop_Vol, SPop_Actions, SPop_Play, SPop_Stop, SPop_Prev, SPop_Next, SPop_Show, SPop_Exit});
    Draw(this, SPop_VolMenu, 20, &TFrmMain::Vol_DrawItem, {Vol_High, Vol_Med, Vol_Low, Vol_Mute});
    Draw(this, SPop_ActionsMenu, 15, &TFrmMain::Act_DrawItem,
         {Act_Add, Act_Rem, Act_Save, Act_Load});
    Draw(this, PPop, 15, &TFrmMain::PPop_DrawItem,
         {PPop_Clear, PPop_Rem, PPop_Options, PPop_About, PPop_Hlp});
    Draw(this, PPop_OptionsMenu, 15, &TFrmMain::PPop_DrawItem, {PPop_CT});
    // The second Draw on this menu: PPop_CT opens a sub-menu and has no check bar, while these
    // five need the handler that draws one. Both calls pass 15, since the later one sets the left
    // edge for the whole menu.
    Draw(this, PPop_OptionsMenu, 15, &TFrmMain::SPop_DrawCheckItem,
         {PPop_Repeat, PPop_Shuf, PPop_RT, PPop_SH, PPop_MTT});
    Draw(this, PPop_CTMenu, 15, &TFrmMain::SPop_DrawCheckItem, {CT_0, CT_1, CT_2, CT_3, CT_4});
    Draw(this, PPop_HlpMenu, 15, &TFrmMain::PPop_DrawItem,
         {PPop_FAQ, PPop_Gen, PPop_Quick, PPop_Ext, PPop_Changes});

    // The list's menus are framed in the theme's border colour: their items share the
    // list's colour and would have no edge over it.
    for (QMenu* m : {PPop, PPop_OptionsMenu, PPop_CTMenu, PPop_HlpMenu})
        static_cast<OwnerDrawMenu*>(m)->SetFrameColor([this] { return MP3_List->ColorBorder(); });

    // Qt emits toggled only when the mark changes, and before triggered. Going from CT_0 to CT_2
    // therefore records CT_2 before PPop_AllClick runs, while a click on the theme already marked
    // records nothing. The item losing its mark reports false and is ignored.
    for (QAction* a : {CT_0, CT_1, CT_2, CT_3, CT_4})
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            if (on) justChecked_ = a;
        });

    // One click handler per menu family, told the clicked item by its component name.
    for (QAction* a : {Vol_High, Vol_Med, Vol_Low, Vol_Mute})
        connect(a, &QAction::triggered, this, [this, a] { Vol_AllClick(a); });
    // triggered comes from a user's click, not from setChecked, so marks set by the program, as in
    // SyncVolumeMenu, do not run these handlers.
    for (QAction* a : {Act_Add, Act_Rem, Act_Save, Act_Load})
        connect(a, &QAction::triggered, this, [this, a] { Act_AllClick(a); });
    for (QAction* a : {SPop_Play, SPop_Stop, SPop_Prev, SPop_Next, SPop_Show, SPop_Exit})
        connect(a, &QAction::triggered, this, [this, a] { SPop_AllClick(a); });
    // PPop_Options, PPop_CT and PPop_Hlp are left out because they only open sub-menus.
    for (QAction* a :
         {PPop_Clear, PPop_Rem, CT_0, CT_1, CT_2, CT_3, CT_4, PPop_Repeat, PPop_Shuf, PPop_RT,
          PPop_SH, PPop_MTT, PPop_About, PPop_FAQ, PPop_Gen, PPop_Quick, PPop_Ext, PPop_Changes})
        connect(a, &QAction::triggered, this, [this, a] { PPop_AllClick(a); });
}
