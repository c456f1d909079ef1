// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings file, edited by hand or damaged: whatever it holds, the values taken
// are ones the window can use, and they come back the same through a save and a load.

#include "fuzz/reference.h"

#include "app/windowsettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>

using namespace melvora;

// A value in Qt's binary form ("@Variant(...)") may name any count, and Qt reserves room for
// it before reading a single item: past this bound the allocation fails, which Qt copes with
// (the value reads as empty), instead of reaching libFuzzer's memory limit. The program itself
// starts with such a file, the room reserved but never touched.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    // Names of their own, so no file is read from an earlier input's cache.
    static unsigned long round = 0;
    ++round;
    const QString path = folder.filePath(QStringLiteral("in-%1.conf").arg(round));
    const QString copyPath = folder.filePath(QStringLiteral("out-%1.conf").arg(round));
    if (!writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;

    WindowSettings taken;
    {
        const QSettings store(path, QSettings::IniFormat);
        taken = WindowSettings::load(store);
    }
    if (taken.designPointSize) {
        const double points = *taken.designPointSize;
        FUZZ_CHECK(std::isfinite(points) && points >= MinSheetPoints && points <= MaxSheetPoints,
                   "a type size taken is one the sheet can be drawn at");
    }
    const QStringList &recent = taken.recent.paths();
    FUZZ_CHECK(recent.size() <= RecentFiles::Max, "the recent files are a short list");
    FUZZ_CHECK(QStringList(recent).removeDuplicates() == 0, "each recent file is listed once");

    {
        QSettings copy(copyPath, QSettings::IniFormat);
        taken.save(copy);
        copy.sync();
        FUZZ_CHECK(copy.status() == QSettings::NoError, "the settings taken can be saved");
    }
    WindowSettings again;
    {
        const QSettings copy(copyPath, QSettings::IniFormat);
        again = WindowSettings::load(copy);
    }
    FUZZ_CHECK(again.geometry == taken.geometry && again.designPointSize == taken.designPointSize &&
                   again.englishSteps == taken.englishSteps &&
                   again.lastFolder == taken.lastFolder && again.recent.paths() == recent,
               "saved settings load back the same");
    QFile::remove(path);
    QFile::remove(copyPath);
    return 0;
}
