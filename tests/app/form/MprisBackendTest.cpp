// The form as the media-player backend: what the desktop is told of the current track,
// from its tags when the open file carries them, and the cover file's life.
#include <QFileInfo>
#include <QUrl>

#include "FormFixture.h"
#include "FrmMprisBackend.h"

namespace {
// The length is given by hand: 8 signature bytes and 21 of text make 29. A larger count would read
// past the literal.
const std::string kPng("\x89PNG\r\n\x1a\n-not-really-a-picture", 29);

class MprisBackendTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        QDir().mkpath(Folder("runtime"));
        // Owner-only access (0700) is what the XDG base directory specification demands of a
        // runtime directory.
        QFile::setPermissions(Folder("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", Folder("runtime").toLocal8Bit());
        WriteConfig("VOL=0\r\n");
        CreateForm();
        // The backend takes the form by reference, so it can be built only after CreateForm.
        backend = std::make_unique<FrmMprisBackend>(*form);

        TrackTags tags;
        tags.title = "Tagged Title";
        tags.artists = {"First", "Second"};
        tags.album = "An Älbum";
        tags.trackNumber = 7;
        tags.cover = kPng;
        tags.coverType = "image/png";
        tagged = Track("tagged.flac");
        // The tags are handed to the simulated device along with the path and a length of 60000
        // ms. This track becomes row 0, the untagged one row 1.
        device->AddFile(tagged, 60000, tags);
        form->AppendTrack(TrackDisplayName(tagged), tagged);
        plain = Track("plain.opus");
        form->AppendTrack(TrackDisplayName(plain), plain);
    }
    void TearDown() override {
        // Dropped first, while the form it refers to still exists.
        backend.reset();
        FormFixture::TearDown();
    }
    void DoubleClick(int row) {
        // The handler is called directly, without a mouse event, so the pointer position and the
        // chosen row are set by hand beforehand.
        form->State.ListMouseY = 50;
        form->MP3_List->SetItemIndex(row);
        form->MP3_ListDblClick();
    }
    static QString LocalFile(const QString& url) { return QUrl(url).toLocalFile(); }

    std::unique_ptr<FrmMprisBackend> backend;
    std::string tagged, plain;
};

// The steps build on each other: the cover path from the first opening is checked again after the
// switch to row 1 and after the return to row 0.
TEST_F(MprisBackendTest, TaggedTrackGivesItsTagsAndCoverUntaggedItsDisplayName) {
    // Chosen but not open: nothing is read from the file, the display name stands.
    form->MP3_List->SetItemIndex(0);
    // The display name is the file name less its last three characters, so "tagged.flac" gives
    // "tagged.f" and "plain.opus" gives "plain.o".
    EXPECT_EQ(backend->TrackTitle(), "tagged.f");
    EXPECT_TRUE(backend->ArtUrl().isEmpty());

    DoubleClick(0);
    EXPECT_EQ(backend->TrackTitle(), "Tagged Title");
    EXPECT_EQ(backend->TrackArtists(), (QStringList{"First", "Second"}));
    EXPECT_EQ(backend->TrackAlbum(), "An Älbum");
    EXPECT_EQ(backend->TrackNumber(), 7);
    const QString art = backend->ArtUrl();
    const QString cover = LocalFile(art);
    EXPECT_TRUE(cover.startsWith(Folder("runtime/tunewick/"))) << cover.toStdString();
    EXPECT_TRUE(cover.endsWith(".png"));
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), kPng);
    // The mask keeps just the group and other read bits; zero means neither may read the cover.
    EXPECT_EQ(QFileInfo(cover).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(backend->ArtUrl(), art) << "written once per track";

    // The list keeps the display names; the query's track name too.
    EXPECT_EQ(form->MP3_List->Items()[0].toStdString(), " tagged.f");

    DoubleClick(1);
    EXPECT_EQ(backend->TrackTitle(), "plain.o");
    EXPECT_TRUE(backend->TrackArtists().isEmpty());
    EXPECT_TRUE(backend->TrackAlbum().isEmpty());
    EXPECT_EQ(backend->TrackNumber(), 0);
    EXPECT_TRUE(backend->ArtUrl().isEmpty());
    // Checked after ArtUrl has been asked again, so this doesn't pin down which of the two, the
    // track change or that call, removes the file.
    EXPECT_FALSE(QFile::exists(cover)) << "no longer current";

    DoubleClick(0);
    const QString again = LocalFile(backend->ArtUrl());
    EXPECT_NE(again, cover) << "a new name, so the desktop shows it anew";
    EXPECT_TRUE(QFile::exists(again));
    // Destroying the backend must delete the cover still in use. The reset in TearDown then finds
    // an empty pointer and does nothing.
    backend.reset();
    EXPECT_FALSE(QFile::exists(again));
}

TEST_F(MprisBackendTest, ClosedDeviceShowsNoTags) {
    DoubleClick(0);
    const QString cover = LocalFile(backend->ArtUrl());
    ASSERT_TRUE(QFile::exists(cover));
    // Row 0 stays chosen, so the title falls back to its display name instead of going blank.
    form->State.MediaPlayer->Close();
    EXPECT_EQ(backend->TrackTitle(), "tagged.f");
    EXPECT_TRUE(backend->ArtUrl().isEmpty());
    EXPECT_FALSE(QFile::exists(cover));
}
}  // namespace
