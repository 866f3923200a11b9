// The playlist association: registry values and the desktop's files for program paths
// that hold blanks, quotes, '$', '%' and backslashes.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <optional>
#include <string>
#include <vector>

#include "DesktopAssociation.h"
#include "Registration.h"
#include "Registry.h"
#include "XdgHome.h"

namespace {

using Args = std::vector<std::string>;

// Undoes the desktop file's string escaping; nullopt on an escape the format lacks.
std::optional<std::string> UnescapeString(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash at the very end has nothing to escape. Otherwise i now stands on the
        // character after the backslash, and the loop steps past it.
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Splits an Exec value into arguments by the Desktop Entry rules and expands %f with file
// and %% with %. nullopt for anything the rules forbid (an unquoted reserved character, a
// bad escape inside quotes, an unknown or quoted field code).
std::optional<Args> ParseExec(const std::string& raw, const std::string& file) {
    // Two layers of escaping are undone in the reverse order of writing: the string escapes of the
    // whole file format first, then the quoting rules of Exec.
    const auto value = UnescapeString(raw);
    if (!value) return std::nullopt;
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    Args args;
    const std::string& s = *value;
    std::size_t i = 0;
    while (i < s.size()) {
        // Blanks between arguments are skipped however many there are. Only the space separates;
        // an unquoted tab or newline is a reserved character and fails below.
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (s[i] == '"') {
            // The first step passes the opening quote. An empty pair of quotes still yields an
            // argument, an empty one.
            for (++i;; ++i) {
                if (i == s.size()) return std::nullopt;  // unterminated
                if (s[i] == '"') break;
                if (s[i] == '\\') {
                    // Inside quotes a backslash may stand only before a double quote, a backquote,
                    // a dollar sign or another backslash. The index moves on to that character, so
                    // only it is added to the argument.
                    if (++i == s.size() || std::string("\"`$\\").find(s[i]) == std::string::npos)
                        return std::nullopt;
                } else if (s[i] == '%') {
                    // A quoted percent sign must be doubled and gives one; this also refuses field
                    // codes inside quotes.
                    if (++i == s.size() || s[i] != '%') return std::nullopt;
                }
                arg += s[i];
            }
            ++i;
            // The closing quote must end the argument, so "/a"b is refused rather than joined into
            // /ab.
            if (i < s.size() && s[i] != ' ') return std::nullopt;
        } else {
            for (; i < s.size() && s[i] != ' '; ++i) {
                if (reserved.find(s[i]) != std::string::npos) return std::nullopt;
                arg += s[i];
            }
            // The file replaces the argument after splitting, so a path such as "/music/my
            // list.twk" stays one argument despite its blank.
            if (arg == "%f") {
                arg = file;
            } else if (arg.find('%') != std::string::npos) {
                // Outside quotes this parser accepts a percent sign only in an argument that is
                // exactly %f; even an unquoted %% is refused.
                return std::nullopt;
            }
        }
        args.push_back(arg);
    }
    return args;
}

// Takes what follows the first "Exec=", five characters in. A missing file or key gives an empty
// string, which parses to no arguments and so fails the comparison in the caller.
std::string ExecLine(const QString& desktopFile) {
    for (const QByteArray& line : XdgHome::Read(desktopFile).split('\n'))
        if (line.startsWith("Exec=")) return line.mid(5).toStdString();
    return {};
}

QString DesktopFile(const XdgHome& home) {
    return home.Data() + "/applications/org.tunewick.Tunewick.desktop";
}

// Each path strains a different rule. A single backslash takes four in the desktop file, two for
// the quoting and each of those doubled by the string escaping, and a newline must be written as
// an escape because the file is read line by line.
const std::vector<std::string> kProgramPaths = {
    "/opt/My Player/tunewick",
    "/tmp/quo\"te\"/tunewick",
    "/tmp/$HOME and `id`/tunewick",
    "/tmp/100%/%f %u/tunewick",
    "/tmp/back\\slash\\\\ end\\/tunewick",
    "/tmp/it's;&|<>~*?#()/tunewick",
    "/tmp/tab\tand\nnew line/tunewick",
};

TEST(ExecParser, RejectsWhatTheRulesForbid) {
    // The cases with \b and \q already fail as unknown string escapes. The others get past that
    // layer and fail on text after a closing quote, a lone quoted percent sign, a missing closing
    // quote, a bare dollar sign and an unknown field code.
    const std::vector<std::string> bad = {"\"/a\"b %f", "\"/a\\b\" %f", "\"/a%b\" %f", "\"/a %f",
                                          "/a$ %f",     "/a %x",        "\\q"};
    for (const std::string& exec : bad) EXPECT_FALSE(ParseExec(exec, "f")) << exec;
    // The value holds four backslashes. The string layer leaves two, the quoting layer leaves one,
    // and the program becomes /a b followed by a single backslash.
    EXPECT_EQ(ParseExec("\"/a b\\\\\\\\\" %f", "/x y"), (Args{"/a b\\", "/x y"}));
}

TEST(RegisterFileType, OpenCommandKeepsTheProgramPathOneArgument) {
    for (const std::string& program : kProgramPaths) {
        // A fresh home for each path, so that no file or registry value from the previous one can
        // satisfy the checks.
        XdgHome home;
        RegisterFileType("twk", program);

        const std::string exec = ExecLine(DesktopFile(home));
        EXPECT_EQ(ParseExec(exec, "/music/my list.twk"), (Args{program, "/music/my list.twk"}))
            << program << " -> " << exec;

        std::string data;
        ASSERT_TRUE(
            RegistryGetValue(RegistryRoot::ClassesRoot, ".twk\\shell\\open\\command", "", data));
        // The registry command holds the path as it is between plain quotes, with none of the
        // desktop file's escaping.
        EXPECT_EQ(data, "\"" + program + "\" \"%1\"");
        ASSERT_TRUE(RegistryGetValue(RegistryRoot::ClassesRoot, ".twk\\DefaultIcon", "", data));
        EXPECT_EQ(data, program + ",0");
        // The extension key itself carries no value.
        EXPECT_FALSE(RegistryGetValue(RegistryRoot::ClassesRoot, ".twk", "", data));
    }
}

TEST(RegisterFileType, WritesAValidAssociation) {
    XdgHome home;
    RegisterFileType("twk", "/opt/My Player/tunewick");

    const QString mime =
        QString::fromUtf8(XdgHome::Read(home.Data() + "/mime/packages/tunewick-twk.xml"));
    EXPECT_TRUE(mime.contains("type=\"application/x-tunewick-playlist\""));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.twk\"/>"));

    const QString entry = QString::fromUtf8(XdgHome::Read(DesktopFile(home)));
    // The leading newline ties a key to the start of its line, and the semicolons on both sides
    // tie a MIME type to a whole list entry, so a longer name cannot match by accident.
    for (const char* line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Tunewick\n", "\nIcon=tunewick\n",
          "\nMimeType=application/x-tunewick-playlist;audio/x-mpegurl;application/vnd.apple.mpegurl;"
          "audio/x-scpls;audio/mpeg;",
          ";audio/flac;", ";audio/x-opus+ogg;", ";audio/mp4;", ";audio/aac;"})
        EXPECT_TRUE(entry.contains(line)) << line;

    // The home started empty, so the exact comparison also shows that nothing else was written to
    // the list.
    EXPECT_EQ(XdgHome::Read(home.Config() + "/mimeapps.list"),
              "[Default Applications]\napplication/x-tunewick-playlist=org.tunewick.Tunewick.desktop\n");

    // The databases are built by external tools, so their contents are checked only where those
    // are installed. A line in globs2 starts with a weight, and the search covers the part after
    // it.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(XdgHome::Read(home.Data() + "/mime/globs2")
                        .contains("application/x-tunewick-playlist:*.twk"));
    }
    if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty()) {
        EXPECT_TRUE(XdgHome::Read(home.Data() + "/applications/mimeinfo.cache")
                        .contains("org.tunewick.Tunewick.desktop"));
    }

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess p;
        // Merged so that the failure text below shows the validator's complaints whichever stream
        // they came on.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(validator, {DesktopFile(home)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
}

TEST(SetDefaultApplication, MergesIntoAnExistingFile) {
    XdgHome home;
    const QString list = home.Config() + "/mimeapps.list";
    // The same MIME type stands in two groups: the entry under Added Associations must survive,
    // while the one under Default Applications, written with blanks around its equals sign, must
    // be replaced in place.
    XdgHome::Write(list,
                   "[Added Associations]\n"
                   "application/x-tunewick-playlist=other.desktop;\n"
                   "\n"
                   "[Default Applications]\n"
                   "text/html=browser.desktop\n"
                   "application/x-tunewick-playlist = other.desktop\n"
                   "\n"
                   "[Removed Associations]\n"
                   "image/png=viewer.desktop\n");
    ASSERT_TRUE(SetDefaultApplication(kPlaylistMimeType, kDesktopId));
    // The second call must change nothing: the comparison below allows one entry, not two.
    ASSERT_TRUE(SetDefaultApplication(kPlaylistMimeType, kDesktopId));
    EXPECT_EQ(XdgHome::Read(list),
              "[Added Associations]\n"
              "application/x-tunewick-playlist=other.desktop;\n"
              "\n"
              "[Default Applications]\n"
              "text/html=browser.desktop\n"
              "application/x-tunewick-playlist=org.tunewick.Tunewick.desktop\n"
              "\n"
              "[Removed Associations]\n"
              "image/png=viewer.desktop\n");

    // The group exists without the key, so the new entry goes to the end of that group, before the
    // blank line that separates it from the next.
    XdgHome::Write(list,
                   "[Default Applications]\ntext/html=browser.desktop\n\n[Added Associations]\n"
                   "a/b=c.desktop;\n");
    ASSERT_TRUE(SetDefaultApplication(kPlaylistMimeType, kDesktopId));
    EXPECT_EQ(XdgHome::Read(list),
              "[Default Applications]\ntext/html=browser.desktop\n"
              "application/x-tunewick-playlist=org.tunewick.Tunewick.desktop\n\n[Added Associations]\n"
              "a/b=c.desktop;\n");

    // With no such group at all, it is added at the end of the file after a blank line.
    XdgHome::Write(list, "[Added Associations]\na/b=c.desktop;\n");
    ASSERT_TRUE(SetDefaultApplication(kPlaylistMimeType, kDesktopId));
    EXPECT_EQ(XdgHome::Read(list),
              "[Added Associations]\na/b=c.desktop;\n\n[Default Applications]\n"
              "application/x-tunewick-playlist=org.tunewick.Tunewick.desktop\n");
}

TEST(WriteMimePackage, RefusesExtensionsThatAreNotPlain) {
    XdgHome home;
    for (const char* ext : {"", "../x", "a b", "t\"k", "x/y"})
        EXPECT_FALSE(WriteMimePackage(ext)) << ext;
    // XdgHome creates only the data folder itself, so a mime folder here would mean that a refused
    // extension had still touched the disk.
    EXPECT_FALSE(QDir(home.Data() + "/mime").exists());
}

QProcessEnvironment GenericDesktopEnvironment() {
    // Copies the environment as it is now, so this must be called after XdgHome has set its
    // variables, or the child would look in the real home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The xdg-utils scripts choose a desktop's own tools by such variables. Without them the
    // generic lookup is used, and the result does not depend on the desktop the test runs under.
    for (const char* var : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                            "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
        env.remove(var);
    return env;
}

TEST(RegisterFileType, DesktopNamesTheProgramAsDefault) {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) GTEST_SKIP() << "xdg-utils is not installed";
    XdgHome home;
    RegisterFileType("twk", "/opt/My Player/tunewick");
    QProcess p;
    p.setProcessEnvironment(GenericDesktopEnvironment());
    p.start(xdgMime, {"query", "default", kPlaylistMimeType});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "org.tunewick.Tunewick.desktop");
}

// The desktop's own launcher starts the registered program with the playlist as its one
// argument, from a folder whose name holds quotes, '$', '`', blanks and a backslash. ('%'
// is left to the parser test: GLib looks the program up before it undoes "%%".)
TEST(RegisterFileType, DesktopLauncherPassesOneArgument) {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
    XdgHome home;
    const QString folder = home.Root() + "/my \"odd\" $HOME `id` back\\slash";
    const QString program = folder + "/run me";
    const QString output = home.Root() + "/args.txt";
    // printf repeats its format for each argument, so the script writes the argument count and
    // then every argument, each followed by a bar. It writes to a temporary name and renames it,
    // so the waiting loop below cannot find a half-written file.
    XdgHome::Write(program, QString("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.tmp'\n"
                                    "mv '%1.tmp' '%1'\n")
                                .arg(output)
                                .toUtf8());
    // The helper writes an ordinary file; the script needs the execute bit before it can be
    // launched.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RegisterFileType("twk", program.toStdString());

    const QString playlist = home.Root() + "/a list $x.twk";
    QProcess p;
    p.setProcessEnvironment(GenericDesktopEnvironment());
    p.start(gio, {"launch", DesktopFile(home), playlist});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The launcher may return before the program has written its output, so the test waits up to
    // 100 times 100 ms, ten seconds in all.
    for (int i = 0; i < 100 && !QFile::exists(output); ++i) QThread::msleep(100);
    // The leading 1 is the argument count: had the playlist path been split at its blank, it would
    // read 2.
    EXPECT_EQ(QString::fromUtf8(XdgHome::Read(output)), "1|" + playlist + "|");
}

}  // namespace
