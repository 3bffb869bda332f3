#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace quelmora::test {

// Runs the QtTest object `TestCase` on an offscreen desktop of known size and density, so that the window's
// sizes are those of its definition.
template <typename TestCase> int runWindowTest(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUELMORA_TEST_SCREEN);
    // The tests' settings are kept apart from the user's, and start from the defaults.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication application(argc, argv);
    TestCase test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace quelmora::test

#define QUELMORA_WINDOW_TEST_MAIN(TestCase)                                                                  \
    int main(int argc, char** argv) {                                                                        \
        return quelmora::test::runWindowTest<TestCase>(argc, argv);                                          \
    }
