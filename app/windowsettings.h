// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

namespace melvora {

// The sheet's type sizes a settings file may ask for.
inline constexpr double MinSheetPoints = 4;
inline constexpr double MaxSheetPoints = 96;

// The files opened last, newest first, each once.
class RecentFiles {
public:
    static constexpr int Max = 8;

    const QStringList &paths() const { return m_paths; }
    void setPaths(QStringList paths);
    void add(const QString &absolutePath);
    void remove(const QString &absolutePath);

private:
    QStringList m_paths;
};

// What the main window keeps from one run to the next.
struct WindowSettings {
    QByteArray geometry;
    // The sheet's type size at the window's design size; nothing when never chosen.
    std::optional<double> designPointSize;
    bool englishSteps = false;
    QString lastFolder;
    RecentFiles recent;

    static WindowSettings load(const QSettings &store);
    void save(QSettings &store) const;
};

} // namespace melvora
