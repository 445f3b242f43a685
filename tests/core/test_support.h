#pragma once
// Every test of the core library runs in its own program folder with fixed regional
// settings, so nothing depends on the machine it runs on.
#include <ostream>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/regional.h"

// Readable failure messages for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

// The message of the error of type E that `call` raises; a test failure when it raises
// none.
template <class E, class Call> QString messageOf(Call call) {
    try {
        call();
    } catch (const E& error) {
        return error.message();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        core::setProgramFolder(folder_.path());
        core::setRegionalOverride(core::testRegional());
    }
    void TearDown() override {
        core::setProgramFolder({});
        core::setRegionalOverride(std::nullopt);
    }

    // Replaces wivsar.ini with `text` as it stands.
    void writeIni(const QByteArray& text) {
        QFile file(core::iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray readIni() {
        QFile file(core::iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder_;
};
