// The whole window, as the screen shows it, in each of the five themes against stored
// images: a track playing part-way with its name scrolling, a few rows, the volume off its
// end. Any change to how the window is drawn shows up here pixel for pixel.
//
// To store new images after a deliberate change of the drawing, run the test with
// TW_WRITE_WINDOW_PIXELS=1: it writes them into the source tree and fails.
#include <QScreen>

#include "FormFixture.h"
#include "TTickTimer.h"

namespace {
class WindowPixelsTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=3\r\nHINT=0\r\n");
        CreateForm();
        // Ticks only when the test asks: the strip's name moves one pixel per tick.
        form->State.TickTimer->SetEnabled(false);
    }

    // What the screen holds of the window: the strip is composed by the tick, not by a
    // repaint of the form, so a fresh render would miss it.
    QImage Shown() const {
        return form->screen()
            ->grabWindow(form->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static QString ReferencePath(int theme) {
        return QStringLiteral(TW_WINDOW_PIXELS_DIR "/theme-%1.png").arg(theme);
    }
};

TEST_F(WindowPixelsTest, EachThemeDrawsTheWindowAsStored) {
    for (const char* name :
         {"Morning Song.mp3", "b.ogg", "A rather long title that scrolls.flac", "d.wav"})
        form->AppendTrack(TrackDisplayName(Track(name, 185000)), Track(name, 185000));
    form->show();
    form->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Pump(700);  // past the opening reveal

    form->State.ListMouseY = 50;
    form->MP3_List->SetItemIndex(2);
    form->MP3_ListDblClick();
    device->Advance(61000);
    const bool write = qEnvironmentVariableIsSet("TW_WRITE_WINDOW_PIXELS");
    for (int theme = 0; theme < 5; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        form->SelectTheme(std::uint8_t(theme));
        form->TitleStrip->SetMarqueeX(120);
        form->TimerTick();
        Pump();
        const QImage shot = Shown();
        ASSERT_EQ(shot.size(), QSize(197, 288));
        if (write) {
            EXPECT_TRUE(shot.save(ReferencePath(theme), "png"));
            ADD_FAILURE() << "stored " << ReferencePath(theme).toStdString();
            continue;
        }
        QImage stored(ReferencePath(theme), "png");
        ASSERT_FALSE(stored.isNull()) << ReferencePath(theme).toStdString();
        stored = stored.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(stored.size(), shot.size());
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != stored.pixel(x, y) && differing++ == 0) first = {x, y};
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    }
}
}  // namespace
