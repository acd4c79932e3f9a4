#include <gtest/gtest.h>

#include <QApplication>

// Every test program has an application object, so that event loops, timers and widgets work;
// without a display the widgets are drawn off screen.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
