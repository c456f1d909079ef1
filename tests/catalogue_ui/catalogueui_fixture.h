// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace melvora {

// Writes bytes to folder/relative, creating the folders on the way.
inline bool writeFile(const QString &folder, const QString &relative, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + relative;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Record {
    QByteArray title, author, code;
    int scores, midi, karaoke, mp3;
    QByteArray notes, use, text; // notes and text: whole lines, each ending in "\n"
};

inline QByteArray recordBytes(const Record &r)
{
    return "-Titolo\n" + r.title + "\n-\n" + r.author + "\n-\n" + r.code + "\n-\n-\n-\n" +
           "Spartiti: " + QByteArray::number(r.scores) + ".\n" +
           "Midi: " + QByteArray::number(r.midi) + ".\n" +
           "Karaoke: " + QByteArray::number(r.karaoke) + ".\n" +
           "Mp3: " + QByteArray::number(r.mp3) + ".\n-\n" + r.notes + "-Uso\n" + r.use + "\n-\n" +
           r.text + ":Canti\n";
}

} // namespace melvora
