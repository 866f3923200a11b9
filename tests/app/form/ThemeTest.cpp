// Colour themes applied to the whole window.
#include "FormFixture.h"
#include "TTickTimer.h"

namespace {
// Checks that SelectTheme recolours the form, its list, both bars, the title strip and the twelve
// buttons. SetUp writes the config before it creates the form; a test then picks theme numbers and
// reads the result from the controls' colour getters or from grabbed images. Pixel checks pass the
// expected TColor through ColorToRgb and mask both sides with 0xFFFFFF, so alpha plays no part.
class ThemeTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
    }
    // The form owns these buttons, so ask again after creating a new form. A button missing here
    // escapes the checks of the green and blue themes.
    std::vector<TSkinButton*> Buttons() const {
        return {form->BtnStop,   form->BtnPlay,     form->BtnAdd,  form->BtnRem,
                form->BtnRewind, form->BtnFForward, form->BtnSave, form->BtnLoad,
                form->BtnExit,   form->BtnMinimize, form->BtnPrev, form->BtnNext};
    }
};

TEST_F(ThemeTest, GreenThemeAfterTheBlueOne) {
    form->SelectTheme(1);
    EXPECT_EQ(form->State.ThemeIndex, 1);
    EXPECT_EQ(form->Color(), 0x84D77Du);
    EXPECT_EQ(form->MP3_List->Color(), 0x5FCB56u);
    EXPECT_EQ(form->MP3_List->ColorItemsSelect(), 0xA4CCA4u);
    EXPECT_EQ(form->Volume->TickColor(), 0x008000u);
    EXPECT_EQ(form->Progress->ForeColorGrad(), 0x308529u);
    for (TSkinButton* b : Buttons()) {
        EXPECT_EQ(b->ColorFace(), 0x84D77Du);
        EXPECT_EQ(b->ColorBorder(), 0x008000u);
        EXPECT_EQ(b->OverColorGrad(), 0x287122u);
        EXPECT_EQ(b->ColorScheme(), csCustom);
        EXPECT_EQ(b->ColorText(), clBlack) << "text colours are never themed";
    }
    EXPECT_EQ(form->TitleStrip->ShadowColor(), 0xA4CCA4u);
    EXPECT_EQ(form->TitleStrip->TextColor(), 0u);
    EXPECT_EQ(form->TitleStrip->BackColor(), 0x84D77Du);
}

TEST_F(ThemeTest, BlueThemeAfterGreyRestoresTheSkyScheme) {
    // Grey comes first so that blue has something to undo: a button whose scheme stayed custom
    // would fail below.
    form->SelectTheme(3);
    form->SelectTheme(0);
    for (TSkinButton* b : Buttons()) {
        EXPECT_EQ(b->ColorScheme(), csSky);
        EXPECT_EQ(b->ColorFace(), 0xFFEEDDu);
        EXPECT_EQ(b->ColorBorder(), 0xB35900u);
    }
    EXPECT_EQ(form->Progress->ColorScheme(), csSky);
    EXPECT_EQ(form->Progress->ColorBorder(), 0xB35900u);
    EXPECT_EQ(form->Volume->SlideFaceColor(), 0xFFBA75u);
    EXPECT_EQ(form->Volume->SlideBorderColor(), 0xB35900u) << "all four borders become entry 7";
    EXPECT_EQ(form->Color(), clGradientInactiveCaption);
    EXPECT_EQ(form->MP3_List->ColorItemsRect(), clInactiveCaptionText);
}

TEST_F(ThemeTest, NumbersAboveFourChangeNothing) {
    form->SelectTheme(2);
    const TColor face = form->BtnPlay->ColorFace();
    // Themes run from 0 to 4, so 5 is the first number outside. Starting from theme 2 makes a
    // fallback to theme 0 visible.
    form->SelectTheme(5);
    EXPECT_EQ(form->State.ThemeIndex, 2);
    EXPECT_EQ(form->BtnPlay->ColorFace(), face);
    EXPECT_EQ(form->Color(), clBtnFace);
}

TEST_F(ThemeTest, ProgressKeepsItsPositionAlsoAtItsMaximum) {
    form->Progress->SetMax(100);
    form->Progress->SetPosition(100);
    // Going 4, 0, 4 covers both a change of theme and the return to one used before, with the
    // position at its limit of 100.
    for (std::uint8_t k : {4, 0, 4}) {
        form->SelectTheme(k);
        EXPECT_EQ(form->Progress->Position(), 100);
    }
    EXPECT_EQ(form->Progress->BackColorFace(), 0x9696FFu);
}

TEST_F(ThemeTest, ThemePaintsTheWindow) {
    form->show();
    form->SelectTheme(4);
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 62) & 0xFFFFFF, ColorToRgb(0x6464FF) & 0xFFFFFF) << "form background";
    EXPECT_EQ(shot.pixel(2 + 50, 88 + 60) & 0xFFFFFF, ColorToRgb(0x7878FF) & 0xFFFFFF)
        << "the list's row area";
}

// The title strip takes a new theme at once, between ticks: idle, its background; paused,
// the name and time it shows, in the new colours.
TEST_F(ThemeTest, TitleStripTakesTheThemeAtOnce) {
    // With the timer off, the strip can change only through SelectTheme or the explicit TimerTick
    // below.
    form->State.TickTimer->SetEnabled(false);
    form->show();
    const auto strip = [this] { return form->TitleStrip->grab().toImage(); };
    form->SelectTheme(4);
    EXPECT_EQ(strip().pixel(100, 10) & 0xFFFFFF, ColorToRgb(0x6464FF) & 0xFFFFFF) << "idle";

    const std::string path = Track("a.mp3");
    form->AppendTrack(TrackDisplayName(path), path);
    form->MP3_List->SetItemIndex(0);
    // The first click starts the track, the tick composes its name and time, and the second click
    // pauses it.
    form->BtnPlayClick();
    form->TimerTick();
    form->BtnPlayClick();
    ASSERT_EQ(Mode(), ModePaused);
    const QImage red = strip();
    form->SelectTheme(1);
    const QImage green = strip();
    // The same text over the new background (antialiased edges may round apart).
    const auto textPixels = [](const QImage& image, TColor back) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != (ColorToRgb(back) & 0xFFFFFF);
        return n;
    };
    const int text = textPixels(red, 0x6464FF);
    // Allows a twentieth plus two pixels: for 200 text pixels the difference may be 12.
    EXPECT_NEAR(textPixels(green, 0x84D77D), text, text / 20 + 2);
    // Two blank strips would pass the comparison above with 0 against 0, so some text must be
    // there.
    EXPECT_GT(text, 0) << "the paused name and time are still shown";
}
}  // namespace
