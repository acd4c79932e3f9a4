/*
 * Tests for the touch keyboard. The fixture lays out two keys that the tests treat as the left and
 * right halves of a 200 by 100 widget, and it records every index that OnKeyClick reports. The
 * tests check three things: a press and release on one key reports that key; sliding off the key
 * before release reports nothing; and only keys flagged to post type into the focused field, while
 * every click is still reported.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "platform/touchkeys/TouchKeyboard.h"

namespace {

struct Keypad : testing::Test {
    TTouchKeyboard keyb;
    QList<int> clicks;

    void SetUp() override {
        keyb.resize(200, 100);
        keyb.AddKey({1, "1", "", 0, 0, 100, 100, {}, false});
        keyb.AddKey({2, "2", "", 100, 0, 100, 100, {}, false});
        // Each reported index is appended in order, so a test can compare the whole sequence of
        // clicks at once.
        keyb.OnKeyClick = [this](QObject*, int index) { clicks << index; };
    }
    void press(QPoint p) { QTest::mousePress(&keyb, Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(&keyb, Qt::LeftButton, {}, p); }
};

}  // namespace

// The point (150, 50) lies on the second key, which is reported as 1, its place in the list, even
// though its own number is 2.
TEST_F(Keypad, ATouchIsReportedByTheKeysIndex) {
    press({150, 50});
    release({150, 50});
    EXPECT_EQ(clicks, QList<int>{1});
}

TEST_F(Keypad, AFingerSlidingOffTheKeyCancelsIt) {
    press({50, 50});
    // The buttons argument says the left button is still held during the move, so the finger is
    // dragging rather than hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 50), QPointF(150, 50), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&keyb, &move);
    release({150, 50});
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(Keypad, OnlyPostingKeysTypeIntoTheFocusedField) {
    // After ClearKeys a point that lay on a key maps to no key, which KeyAt reports as -1.
    keyb.ClearKeys();
    EXPECT_EQ(keyb.KeyAt({50, 50}), -1);
    keyb.AddKey({7, "7", "7", 0, 0, 100, 100, {}, true});
    keyb.AddKey({8, "8", "8", 100, 0, 100, 100, {}, false});
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    // The window has to be active, or the line edit cannot take focus and nothing would be typed.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    keyb.Click(0);
    keyb.Click(1);
    EXPECT_EQ(field->text(), "7");
    EXPECT_EQ(clicks, (QList<int>{0, 1}));
}
