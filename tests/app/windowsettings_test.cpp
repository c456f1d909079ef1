// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace melvora;
using namespace Qt::StringLiterals;

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void recentFilesNewestFirstEachOnce();
    void keptFromOneRunToTheNext();
    void damagedStoreGivesDefaults();
};

void WindowSettingsTest::recentFilesNewestFirstEachOnce()
{
    RecentFiles recent;
    // The expected ends below hold only if Max is 8: adds 0 to 9 keep the newest eight, 9 down to
    // 2.
    for (int i = 0; i < RecentFiles::Max + 2; ++i)
        recent.add(u"/canti/%1.txt"_s.arg(i));
    QCOMPARE(recent.paths().size(), RecentFiles::Max);
    QCOMPARE(recent.paths().front(), u"/canti/9.txt"_s);
    QCOMPARE(recent.paths().back(), u"/canti/2.txt"_s);
    // Adding a path that is already listed moves it to the front instead of listing it twice.
    recent.add(u"/canti/5.txt"_s);
    QCOMPARE(recent.paths().front(), u"/canti/5.txt"_s);
    QCOMPARE(recent.paths().count(u"/canti/5.txt"_s), 1);
    recent.remove(u"/canti/5.txt"_s);
    QVERIFY(!recent.paths().contains(u"/canti/5.txt"_s));
    // Duplicates given to setPaths are dropped, and the first occurrence keeps its place.
    recent.setPaths({u"/a"_s, u"/b"_s, u"/a"_s});
    QCOMPARE(recent.paths(), (QStringList{u"/a"_s, u"/b"_s}));
}

void WindowSettingsTest::keptFromOneRunToTheNext()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"melvora.conf"_s);
    WindowSettings saved;
    // Arbitrary bytes, to check that geometry comes back byte for byte.
    saved.geometry = QByteArrayLiteral("\x01\x02geometry");
    saved.designPointSize = 10.5;
    saved.englishSteps = true;
    saved.lastFolder = u"/home/coro/canti"_s;
    saved.recent.setPaths({u"/home/coro/canti/Salve Regina.txt"_s, u"/tmp/Perché.txt"_s});
    {
        // The store is written when it is destroyed at the end of this scope, so load reads a file
        // that is complete.
        QSettings store(file, QSettings::IniFormat);
        saved.save(store);
    }
    // The paths include a space and an accented letter, so they check that non-ASCII names survive
    // the round trip.
    const WindowSettings loaded = WindowSettings::load(QSettings(file, QSettings::IniFormat));
    QCOMPARE(loaded.geometry, saved.geometry);
    QCOMPARE(loaded.designPointSize, saved.designPointSize);
    QCOMPARE(loaded.englishSteps, true);
    QCOMPARE(loaded.lastFolder, saved.lastFolder);
    QCOMPARE(loaded.recent.paths(), saved.recent.paths());
}

void WindowSettingsTest::damagedStoreGivesDefaults()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"melvora.conf"_s);
    {
        QSettings store(file, QSettings::IniFormat);
        // A word where a number belongs must yield no size rather than a failure. The other
        // settings, absent from the file, must come back with their defaults.
        store.setValue(u"sheet/pointSize"_s, u"grande"_s);
    }
    const WindowSettings loaded = WindowSettings::load(QSettings(file, QSettings::IniFormat));
    QVERIFY(!loaded.designPointSize);
    QVERIFY(!loaded.englishSteps);
    QVERIFY(loaded.recent.paths().isEmpty());
    // Sizes no one could read are no size either.
    for (const QString &size : {u"nan"_s, u"inf"_s, u"1e308"_s, u"-5"_s, u"0.1"_s}) {
        {
            // Each value is written in its own scope so that it is on disk before load reads it
            // again.
            QSettings store(file, QSettings::IniFormat);
            store.setValue(u"sheet/pointSize"_s, size);
        }
        QVERIFY2(!WindowSettings::load(QSettings(file, QSettings::IniFormat)).designPointSize,
                 qPrintable(size));
    }
}

QTEST_MAIN(WindowSettingsTest)
#include "windowsettings_test.moc"
