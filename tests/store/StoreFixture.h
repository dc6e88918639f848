#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh folder per test, with helpers to make and look into files.
class StoreTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A calendar database made by the program itself.
    QString MakeCalendar(const QString& name = QStringLiteral("Cal.mdb"));
    // Runs SQL on a file directly, outside the program's own layer.
    void Sql(const QString& path, const QString& sql);
    QVariant Scalar(const QString& path, const QString& sql);
    static QByteArray ReadAll(const QString& path);
    QStringList FolderEntries() const;

    QTemporaryDir dir_;
};
