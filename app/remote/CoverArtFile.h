#pragma once
// The current track's cover picture as a file the desktop can show (mpris:artUrl): written
// once per opened track into the user's runtime folder (the cache folder when there is
// none), and removed as soon as another track, or none, is current, and when this goes.
#include <QString>
#include <string>

class CoverArtFile {
  public:
    CoverArtFile() = default;
    ~CoverArtFile();
    CoverArtFile(const CoverArtFile&) = delete;
    CoverArtFile& operator=(const CoverArtFile&) = delete;

    // The file URL of the picture for the track named by key (anything that changes when
    // another file is opened), writing it on the first call for that key; "" when bytes is
    // empty or the file cannot be written. type is the picture's media type, if known.
    QString Show(const QString& key, const std::string& bytes, const std::string& type);
    // Removes the file; the next Show writes anew.
    void Clear();

    // The folder the pictures go to.
    static QString Folder();

  private:
    QString key_;
    QString path_;
    QString url_;
    unsigned serial_ = 0;
};
