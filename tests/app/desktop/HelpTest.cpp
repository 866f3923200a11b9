// Help topics map onto pages of the help folder and open only when the page exists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

#include "Registration.h"
#include "XdgHome.h"

namespace {

// Runs help topics of the form "::/page" through the help functions and compares the file URLs
// that come out. A HelpContext joins a folder with an opener callback, and Recorder supplies a
// callback that stores each URL, so nothing is launched and the order of opening can be checked.
// The topic table feeds both the test on temporary pages and the one on the built pages, so a
// topic added here is expected in the built folder too.
const std::vector<std::pair<std::string, std::string>> kTopics = {
    {"::/faq.htm", "faq.htm"},
    {"::/general.htm", "general.htm"},
    {"::/quick_keys.htm", "quick_keys.htm"},
    {"::/wm_appcommand.htm", "wm_appcommand.htm"},
    {"::/latest.htm", "latest.htm"},
};

// The context's callback captures this recorder by pointer, so the recorder has to stay in place
// while a context made from it is in use.
struct Recorder {
    std::vector<QUrl> opened;
    HelpContext In(const QString& folder) {
        return {folder.toStdString(), [this](const QUrl& url) { opened.push_back(url); }};
    }
};

// TW_BUILD_DIR wins when it is set and not empty. Otherwise the build folder is taken to be the
// parent of the folder holding the test binary.
QString BuildDir() {
    const QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : dir;
}

TEST(Help, EachTopicOpensItsPage) {
    QTemporaryDir dir;
    for (const auto& [topic, page] : kTopics) XdgHome::Write(dir.filePath(page.c_str()), "<p>");
    XdgHome::Write(dir.filePath("index.htm"), "<p>");

    Recorder rec;
    for (const auto& [topic, page] : kTopics) OpenHelpTopic(topic, rec.In(dir.path()));
    OpenHelpFile(rec.In(dir.path()));

    // One URL per topic plus the start page. A wrong count has to end the test here, because the
    // loop below indexes opened by topic.
    ASSERT_EQ(rec.opened.size(), kTopics.size() + 1);
    for (std::size_t i = 0; i < kTopics.size(); ++i)
        EXPECT_EQ(rec.opened[i], QUrl::fromLocalFile(dir.filePath(kTopics[i].second.c_str())));
    EXPECT_EQ(rec.opened.back(), QUrl::fromLocalFile(dir.filePath("index.htm")));
}

TEST(Help, MissingOrForeignPagesOpenNothing) {
    QTemporaryDir root;
    const QString help = root.filePath("help");
    XdgHome::Write(root.filePath("outside.htm"), "<p>");
    // These pages exist, so the refusals below come from the form of the topic and not from an
    // absent file. "::/general.htm" is the plain case of a page that is not there.
    XdgHome::Write(help + "/sub/page.htm", "<p>");
    XdgHome::Write(help + "/faq.htm", "<p>");

    Recorder rec;
    for (const char* topic : {"::/general.htm", "::/../outside.htm", "::/sub/page.htm", "::/sub",
                              "::/", "faq.htm", "::faq.htm", "", "mk:@MSITStore:x::/faq.htm"})
        OpenHelpTopic(topic, rec.In(help));
    OpenHelpFile(rec.In(help));  // no index.htm
    OpenHelpTopic("::/faq.htm", rec.In(help + "/missing"));
    EXPECT_TRUE(rec.opened.empty());
}

TEST(Help, FolderBesideTheProgramOrInTheInstalledTree) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("build/help");
    QDir(root.path()).mkpath("prefix/bin");
    QDir(root.path()).mkpath("prefix/share/tunewick/help");
    QDir(root.path()).mkpath("bare");
    EXPECT_EQ(HelpFolderFor(root.filePath("build").toStdString()),
              root.filePath("build/help").toStdString());
    EXPECT_EQ(HelpFolderFor(root.filePath("prefix/bin").toStdString()),
              root.filePath("prefix/share/tunewick/help").toStdString());
    // With neither layout present, the result is still the path beside the program, although that
    // folder does not exist.
    EXPECT_EQ(HelpFolderFor(root.filePath("bare").toStdString()),
              root.filePath("bare/help").toStdString());
}

// The pages the build copies next to the program: every topic and the start page are
// there, and every link between them leads to a page that exists.
TEST(Help, BuiltPagesAreCompleteAndLinked) {
    const QString folder = QString::fromStdString(HelpFolderFor(BuildDir().toStdString()));
    Recorder rec;
    for (const auto& [topic, page] : kTopics) OpenHelpTopic(topic, rec.In(folder));
    OpenHelpFile(rec.In(folder));
    ASSERT_EQ(rec.opened.size(), kTopics.size() + 1) << folder.toStdString();

    // The captured text may hold no quote, '#' or ':', and the closing quote must follow it. So
    // href="faq.htm" gives faq.htm, while "#top", "faq.htm#top" and anything with a scheme are
    // skipped.
    const QRegularExpression link(R"re((?:href|src)="([^"#:]+)")re");
    for (const QUrl& url : rec.opened) {
        const QString html = QString::fromUtf8(XdgHome::Read(url.toLocalFile()));
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>")) << url.toString().toStdString();
        EXPECT_TRUE(html.trimmed().endsWith("</html>")) << url.toString().toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(folder + "/" + target).isFile())
                << url.toString().toStdString() << " links to " << target.toStdString();
        }
    }
}

}  // namespace
