// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <QString>

#include <array>
#include <functional>

namespace melvora {

// One row of the media list: the text shown, the media folder and the end of the file name that
// follows the song code.
struct MediaRow {
    const char *text;
    const char *folder;
    const char *fileEnd;
};

inline constexpr std::array<MediaRow, 29> MediaRows = {{
    {"Midi_1 [m]", "mid", "m.mid"},      {"Midi_2 [n]", "mid", "n.mid"},
    {"Midi_3 [o]", "mid", "o.mid"},      {"Midi_4 [p]", "mid", "p.mid"},
    {"Midi_5 [q]", "mid", "q.mid"},      {"Midi_6 [r]", "mid", "r.mid"},
    {"Midi_7 [s]", "mid", "s.mid"},      {"Midi_8 [t]", "mid", "t.mid"},
    {"Midi_9 [u]", "mid", "u.mid"},      {"Midi_10 [v]", "mid", "v.mid"},
    {"Midi_11 [w]", "mid", "w.mid"},     {"Midi_12 [x]", "mid", "x.mid"},
    {"Karaoke_1 [k]", "mid", "k.mid"},   {"Karaoke_2 [l]", "mid", "l.mid"},
    {"Karaoke_3 [y]", "mid", "y.mid"},   {"Karaoke_4 [z]", "mid", "z.mid"},
    {"Karaoke_5 [kk]", "mid", "kk.mid"}, {"Karaoke_6 [ll]", "mid", "ll.mid"},
    {"Karaoke_7 [yy]", "mid", "yy.mid"}, {"Karaoke_8 [zz]", "mid", "zz.mid"},
    {"Spartiti [a]", "pdf", "a.pdf"},    {"Spartiti [b]", "pdf", "b.pdf"},
    {"Spartiti [c]", "pdf", "c.pdf"},    {"Spartiti [d]", "pdf", "d.pdf"},
    {"Spartiti [e]", "pdf", "e.pdf"},    {"Spartiti [f]", "pdf", "f.pdf"},
    {"Mp3 [a]", "mp3", "a.mp3"},         {"Mp3 [b]", "mp3", "b.mp3"},
    {"Mp3 [c]", "mp3", "c.mp3"},
}};

// Results as the Windows shell numbers them: above 32 is success.
enum LaunchResult : int {
    LaunchFileNotFound = 2,
    LaunchPathNotFound = 3,
    LaunchNoAssociation = 31,
    LaunchOpened = 33,
};

// The message a result shows; empty for success and for results that stay silent.
QString launchMessage(int result);

// A code names files inside a media folder only if it cannot step out of it.
bool isSafeSongCode(const QString &code);

// Opens a song's media files with the desktop's program for their type.
class MediaLauncher {
public:
    // Hands a file to the program for its type; false when none takes it.
    using Opener = std::function<bool(const QString &path)>;

    MediaLauncher();

    // Opens through the desktop's opener program (xdg-open), which exits non-zero when no
    // program handles the file's type; an opener still running after waitMs has handed the
    // file on and counts as success.
    static Opener programOpener(const QString &program, int waitMs = 3000);

    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // programFolder ends with "/". Returns a LaunchResult.
    int open(const QString &programFolder, const QString &code, int row) const;

private:
    Opener m_opener;
};

// The media list: a left press picks a row, and Space or Enter picks the current row; the arrow
// keys only move through the rows. Rows are picked, never selected, so the same row can be
// picked twice.
class MediaList : public QListWidget {
    Q_OBJECT
public:
    // Holds the rows of MediaRows, in their order.
    explicit MediaList(QWidget *parent = nullptr);

signals:
    void rowPicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace melvora
