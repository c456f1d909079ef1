// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowsettings.h"

#include <QSettings>

#include <cmath>

namespace melvora {

namespace {

const QString GeometryKey = QStringLiteral("window/geometry");
const QString PointSizeKey = QStringLiteral("sheet/pointSize");
const QString EnglishKey = QStringLiteral("steps/english");
const QString LastFolderKey = QStringLiteral("files/lastFolder");
const QString RecentKey = QStringLiteral("files/recent");

} // namespace

void RecentFiles::setPaths(QStringList paths)
{
    m_paths = std::move(paths);
    m_paths.removeDuplicates();
    while (m_paths.size() > Max)
        m_paths.removeLast();
}

void RecentFiles::add(const QString &absolutePath)
{
    m_paths.removeAll(absolutePath);
    m_paths.prepend(absolutePath);
    while (m_paths.size() > Max)
        m_paths.removeLast();
}

void RecentFiles::remove(const QString &absolutePath)
{
    m_paths.removeAll(absolutePath);
}

WindowSettings WindowSettings::load(const QSettings &store)
{
    WindowSettings settings;
    settings.geometry = store.value(GeometryKey).toByteArray();
    if (const QVariant points = store.value(PointSizeKey); points.isValid()) {
        bool number = false;
        const double value = points.toDouble(&number);
        // A hand-edited file may hold anything; a size no one could read ("nan", "1e308",
        // "-5", "0.1") is ignored and the sheet keeps its own.
        if (number && std::isfinite(value) && value >= MinSheetPoints && value <= MaxSheetPoints)
            settings.designPointSize = value;
    }
    settings.englishSteps = store.value(EnglishKey, false).toBool();
    settings.lastFolder = store.value(LastFolderKey).toString();
    settings.recent.setPaths(store.value(RecentKey).toStringList());
    return settings;
}

void WindowSettings::save(QSettings &store) const
{
    store.setValue(GeometryKey, geometry);
    if (designPointSize)
        store.setValue(PointSizeKey, *designPointSize);
    store.setValue(EnglishKey, englishSteps);
    store.setValue(LastFolderKey, lastFolder);
    store.setValue(RecentKey, recent.paths());
}

} // namespace melvora
