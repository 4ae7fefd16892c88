// What the pointer does over the picture: the readout of the pixel under
// it, and the wheel over it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include "ViewState.h"
#include "ScreenChecks.h"
#include "TempDir.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

void Wheel(TForm1& form, QWidget* over, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// On Windows' own platform the system keeps a pointer of its own, which
// QTest's moves leave where it was, and the moves the system makes up (as a
// window shows or goes) bring that place back to the picture. There the
// resting pointer is tried with the system's own pointer, in win32_tests.
bool MovesMissTheSystemsPointer() { return QGuiApplication::platformName() == QLatin1String("windows"); }
constexpr const char* kRealPointerElsewhere =
    "QTest's moves miss Windows' own pointer; win32_tests rests the real one";

class PointerTest : public ShownWindowTest {
 public:
  using ShownWindowTest::form;  // the readout cases drive the window

  void TearDown() override {
    // The tooltip belongs to the picture; take it down with the window.
    QTest::mouseMove(form->Button1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
        << "the tooltip stays after the pointer left the picture";
  }

  void Open(const std::string& path) { OpenWithDialog(*form, path); }
  void Draw() { ClickDraw(*form); }
  void CommitWidth(const QString& text) {
    TypeWidth(*form, text);
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
  }

  // Rests the pointer on a pixel of the picture and reads the tooltip,
  // which comes up after Qt's usual delay and then follows the pointer.
  QString TipAt(QPoint pixel) {
    PointAt(pixel);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) return "(no tooltip)";
    return QToolTip::text();
  }
  // Through the picture's parent: QTest takes the point 0,0 for a widget's
  // centre.
  void PointAt(QPoint pixel) { QTest::mouseMove(form->Image1->parentWidget(), form->Image1->pos() + pixel); }
  QString PictureDescription() const {
    return QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Description);
  }

  TempDir dir;
};

struct ReadoutCase {
  const char* name;
  std::size_t fileSize;  // the block is at least 256 KiB, zeros after the file
  // Runs the steps of the case and gives the pixels to point at with what
  // the readout must say of each, in terms of the block's bytes.
  std::vector<std::pair<QPoint, QString>> (*steps)(PointerTest& test,
                                                   const std::vector<std::uint8_t>& block);
};

void PrintTo(const ReadoutCase& c, std::ostream* out) { *out << c.name; }

class ReadoutTest : public PointerTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTest, TellsThePositionAndColourOfTheWordDrawnAtEachPixel) {
  if (MovesMissTheSystemsPointer()) GTEST_SKIP() << kRealPointerElsewhere;
  const ReadoutCase& c = GetParam();
  std::vector<std::uint8_t> block = CountingBytes(c.fileSize);
  Open(dir.Write("data.bin", block));
  block.resize(std::max<std::size_t>(c.fileSize, viewer::kMinimumBlockSize), 0);
  const auto points = c.steps(*this, block);
  bool first = true;
  for (const auto& [pixel, expected] : points) {
    const QString shown = first ? TipAt(pixel) : (PointAt(pixel), QToolTip::text());
    first = false;
    EXPECT_EQ(shown.toStdString(), expected.toStdString()) << "pixel " << pixel.x() << "," << pixel.y();
    EXPECT_TRUE(QToolTip::isVisible()) << "the tooltip follows the pointer";
    EXPECT_EQ(PictureDescription().toStdString(), expected.toStdString()) << "read by a screen reader";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReadoutTest,
    ::testing::Values(
        ReadoutCase{"widths_240_then_100", 0x40000,
                    [](PointerTest& test, const std::vector<std::uint8_t>& b) {
                      test.Draw();
                      test.CommitWidth("100");
                      test.Draw();
                      return std::vector<std::pair<QPoint, QString>>{
                          {{99, 3}, Readout(3 * 200 + 198, b)},   // the redraw at 100
                          {{100, 3}, Readout(3 * 480 + 200, b)},  // still the one at 240
                          {{239, 255}, Readout(255 * 480 + 478, b)},
                          {{240, 3}, "Not drawn yet"}};
                    }},
        ReadoutCase{"fine_shift", 0x40000,
                    [](PointerTest& test, const std::vector<std::uint8_t>& b) {
                      test.form->ScrollBar2->setValue(3);
                      test.form->ScrollBar1->setValue(1);
                      return std::vector<std::pair<QPoint, QString>>{
                          {{0, 0}, Readout(480 + 6, b)}, {{7, 2}, Readout(480 + 6 + 960 + 14, b)}};
                    }},
        // A block of 0x40001 bytes: its last byte, at 0x40000, makes no whole word.
        ReadoutCase{"past_the_end_of_an_odd_block", 0x40001,
                    [](PointerTest& test, const std::vector<std::uint8_t>& b) {
                      test.CommitWidth("256");
                      test.form->ScrollBar1->setValue(511);  // rows of 512 bytes: 0x3FE00
                      return std::vector<std::pair<QPoint, QString>>{
                          {{255, 0}, Readout(0x3FFFE, b)},
                          {{0, 1}, "0x00040000: past the end of the data"},
                          {{1, 1}, "0x00040002: past the end of the data"}};
                    }},
        ReadoutCase{"offset_near_2_32", 0x40000,
                    [](PointerTest& test, const std::vector<std::uint8_t>& b) {
                      test.CommitWidth("-1");
                      test.form->ScrollBar1->setValue(1);  // the offset becomes 0xFFFFFFFE
                      test.CommitWidth("240");
                      test.Draw();
                      return std::vector<std::pair<QPoint, QString>>{
                          {{0, 0}, "0xFFFFFFFE: past the end of the data"},
                          {{1, 0}, Readout(0, b)},  // wrapped past 2^32 into the block
                          {{0, 1}, Readout(478, b)}};
                    }},
        ReadoutCase{"no_redraw_yet", 0x40000,
                    [](PointerTest&, const std::vector<std::uint8_t>&) {
                      return std::vector<std::pair<QPoint, QString>>{{{0, 0}, "Not drawn yet"},
                                                                     {{255, 255}, "Not drawn yet"}};
                    }},
        ReadoutCase{"open_without_a_redraw", 0x40000,
                    [](PointerTest& test, const std::vector<std::uint8_t>& b) {
                      test.Draw();
                      // Other bytes, a smaller block: nothing on screen changes yet.
                      test.Open(test.dir.Write("other.bin", std::vector<std::uint8_t>(0x100, 0x55)));
                      return std::vector<std::pair<QPoint, QString>>{
                          {{5, 0}, Readout(10, b)}, {{10, 200}, Readout(200 * 480 + 20, b)}};
                    }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PointerTest, ARedrawUnderTheRestingPointerIsToldAtOnceAndLeavingEndsIt) {
  if (MovesMissTheSystemsPointer()) GTEST_SKIP() << kRealPointerElsewhere;
  const auto bytes = CountingBytes(0x40000);
  Open(dir.Write("data.bin", bytes));
  Draw();
  form->ScrollBar1->setFocus();
  EXPECT_EQ(TipAt({3, 0}), Readout(6, bytes));
  QTest::keyClick(form->ScrollBar1, Qt::Key_Down);  // the picture moves on by one row
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), Readout(480 + 6, bytes));
  EXPECT_EQ(PictureDescription(), Readout(480 + 6, bytes));

  QTest::mouseMove(form->ScrollBar2);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "the tooltip stayed on the fine bar";
  EXPECT_EQ(PictureDescription().toStdString(), kPictureAsAWhole) << "the picture as a whole";
}

// The pointer comes to the picture as the window system tells it when no
// move comes with it: the pointer entering the window at its place, as
// when the window is placed under a resting pointer, the pointer jumps in
// from another window, or comes back to where it left.
void EnterWindowAt(TForm1& form, QPoint pixel) {
  const QPointF at = form.Image1->mapTo(&form, QPointF(pixel));
  QEnterEvent enter(at, at, form.mapToGlobal(at));
  QCoreApplication::sendEvent(form.windowHandle(), &enter);
}
void LeaveWindow(TForm1& form) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(form.windowHandle(), &leave);
}

struct ArrivalCase {
  const char* name;
  bool beenThere;  // the pointer rested on the same pixel and left the window before
};

void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.name; }

class ArrivalTest : public PointerTest, public ::testing::WithParamInterface<ArrivalCase> {};

// An arrival with no move is a rest like any other: the description tells
// the pixel at once, and the tooltip comes after Qt's usual delay.
TEST_P(ArrivalTest, APointerThatArrivesWithoutAMoveRestsThere) {
  if (MovesMissTheSystemsPointer()) GTEST_SKIP() << kRealPointerElsewhere;
  const auto bytes = CountingBytes(0x40000);
  Open(dir.Write("data.bin", bytes));
  Draw();
  const QPoint pixel{37, 5};
  const QString expected = Readout(2 * (5 * 240 + 37), bytes);
  if (GetParam().beenThere) {
    ASSERT_EQ(TipAt(pixel).toStdString(), expected.toStdString());
    LeaveWindow(*form);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "the tooltip stayed";
    ASSERT_EQ(PictureDescription().toStdString(), kPictureAsAWhole);
  }
  EnterWindowAt(*form, pixel);
  EXPECT_EQ(PictureDescription().toStdString(), expected.toStdString()) << "read by a screen reader";
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000)) << "no tooltip came up";
  EXPECT_EQ(QToolTip::text().toStdString(), expected.toStdString());
  // And out again the same way, where the window system saw it go.
  LeaveWindow(*form);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ArrivalTest,
                         ::testing::Values(ArrivalCase{"in_one_jump", false},
                                           ArrivalCase{"back_to_the_same_place", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Qt takes every tooltip down at a wheel event; over the picture a notch
// moves the picture under the resting pointer, as a key does, and the
// tooltip stays and tells the new pixel, in both directions.
TEST_F(PointerTest, AWheelNotchUnderTheRestingPointerKeepsTheTooltipAndTellsTheNewPixel) {
  if (MovesMissTheSystemsPointer()) GTEST_SKIP() << kRealPointerElsewhere;
  const auto bytes = CountingBytes(0x40000);
  Open(dir.Write("data.bin", bytes));
  Draw();
  EXPECT_EQ(TipAt({3, 0}), Readout(6, bytes));
  const std::uint32_t rows = static_cast<std::uint32_t>(QApplication::wheelScrollLines());
  for (const auto& [notch, row] : {std::pair{-120, rows}, std::pair{120, 0u}}) {
    Wheel(*form, form->Image1, {0, notch});
    EXPECT_TRUE(QToolTip::isVisible()) << "notch " << notch;
    EXPECT_EQ(QToolTip::text(), Readout(row * 480 + 6, bytes)) << "notch " << notch;
    EXPECT_EQ(PictureDescription(), Readout(row * 480 + 6, bytes));
  }
}

// A wheel event to the window at the centre of a control; Qt finds the
// control under the pointer. (The real wheel, which Qt also passes on to
// the controls around when refused, is tried on the X server.)
void Wheel(TForm1& form, QWidget* over, QPoint angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at = over->mapTo(&form, QPointF(over->rect().center()));
  QWheelEvent wheel(at, form.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form.windowHandle(), &wheel);
}

struct WheelCase {
  const char* name;
  std::vector<QPoint> angles;
  Qt::KeyboardModifiers modifiers;
  int coarseMove, fineMove;  // in lines: wheelScrollLines() x the bar's small change each
};

void PrintTo(const WheelCase& c, std::ostream* out) { *out << c.name; }

class WheelTest : public PointerTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, OverThePictureMovesTheBarsAsOverTheBars) {
  const WheelCase& c = GetParam();
  Open(dir.Write("data.bin", CountingBytes(0x400000)));
  form->ScrollBar1->setValue(100);
  form->ScrollBar2->setValue(100);
  QTest::mouseClick(form->Edit1, Qt::LeftButton);
  QTest::keyClicks(form->Edit1, "0");  // 2400, typed and not yet taken

  for (const QPoint& angle : c.angles) Wheel(*form, form->Image1, angle, c.modifiers);
  const int lines = QApplication::wheelScrollLines();
  EXPECT_EQ(form->ScrollBar1->value(), 100 + c.coarseMove * lines);
  EXPECT_EQ(form->ScrollBar2->value(), 100 + c.fineMove * lines * 2);
  EXPECT_EQ(form->ViewOffset(), viewer::CoarseOffset(form->ScrollBar1->value(), 240)) << "no width taken";
  EXPECT_EQ(QApplication::focusWidget(), form->Edit1) << "the wheel moves no focus";
  EXPECT_EQ(form->Label1->text().toStdString(), viewer::OffsetLabel(form->ViewOffset())) << "redrawn";

  // The same wheel over the bar the picture handed it to moves it the same.
  if (c.modifiers & Qt::ShiftModifier) return;  // over a bar, Shift means a page
  form->ScrollBar1->setValue(100);
  form->ScrollBar2->setValue(100);
  for (const QPoint& angle : c.angles) {
    if (angle.y() != 0) Wheel(*form, form->ScrollBar1, {0, angle.y()});
    if (angle.x() != 0) Wheel(*form, form->ScrollBar2, {angle.x(), 0});
  }
  EXPECT_EQ(form->ScrollBar1->value(), 100 + c.coarseMove * lines);
  EXPECT_EQ(form->ScrollBar2->value(), 100 + c.fineMove * lines * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelTest,
    ::testing::Values(
        WheelCase{"notch_down", {{0, -120}}, Qt::NoModifier, 1, 0},
        WheelCase{"two_notches_up", {{0, 120}, {0, 120}}, Qt::NoModifier, -2, 0},
        // A fine wheel or touchpad: steps of a third of a notch add up.
        WheelCase{"small_steps", {{0, -40}, {0, -40}, {0, -40}, {0, -40}, {0, -40}, {0, -40}},
                  Qt::NoModifier, 2, 0},
        WheelCase{"shift_notch_down", {{0, -120}}, Qt::ShiftModifier, 0, 1},
        WheelCase{"shift_small_steps", {{0, -40}, {0, -40}, {0, -40}}, Qt::ShiftModifier, 0, 1},
        WheelCase{"horizontal_notch", {{-120, 0}}, Qt::NoModifier, 0, 1},
        WheelCase{"horizontal_back", {{120, 0}, {120, 0}}, Qt::NoModifier, 0, -2},
        WheelCase{"both_ways_at_once", {{-120, -120}}, Qt::NoModifier, 1, 1}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
