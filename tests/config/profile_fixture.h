// Points the profile at a fresh temporary folder for each test, so that no test sees another's values
// or the user's own settings.
#pragma once

#include "profile.h"
#include "qt_test_environment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CProfile::SetStorageRoot(m_dir.path());
    }

    QString Root() const { return m_dir.path(); }
    QString IniPath() const { return m_dir.path() + "/Morvenic/Scrivolo.ini"; }

    // Must run before the first profile access of the test, while Qt holds no copy of the file.
    void WriteRawIni(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/Morvenic"));
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    QByteArray IniBytes() const {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList KeysOf(const QString& section) const {
        QSettings settings(IniPath(), QSettings::IniFormat);
        settings.beginGroup(section);
        return settings.childKeys();
    }

private:
    QTemporaryDir m_dir;
};
