#pragma once

#include "ConverterSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// LibreOffice in a throw-away profile and HOME, so it needs no set-up and
// leaves nothing behind; the tests skip where it is not installed.
class LibreOfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ConverterSupport::onPath(QStringLiteral("libreoffice")))
            GTEST_SKIP() << "libreoffice is not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    // `input` converted by LibreOffice to the filter `to`; the converted
    // file's content, or nothing.
    QByteArray Convert(const QString& input, const QString& to, const QString& extension) {
        return ConverterSupport::libreOfficeConvert(dir_.path(), input, to, extension);
    }

    QTemporaryDir dir_;
};
