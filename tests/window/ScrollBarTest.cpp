// The scroll bars as a desktop user meets them: every key and the wheel on
// each bar, and the mark on a focused bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "ViewState.h"
#include "Frame.h"
#include "TempDir.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

class ScrollBarTest : public ShownWindowTest {
 protected:
  // A key as the window gets it: it goes to whichever control has the focus.
  void Press(Qt::Key key) { QTest::keyClick(form->windowHandle(), key); }

  TScrollBar* Bar(bool fine) const { return fine ? form->ScrollBar2 : form->ScrollBar1; }

  // The picture as it stands on the screen now.
  QImage Screen() const {
    const QPoint at = form->Image1->mapTo(form.get(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(form->winId(), at.x(), at.y(), 256, 256).toImage();
  }

  TempDir dir;
};

struct BarKey {
  const char* name;
  bool fine;  // ScrollBar2, else ScrollBar1
  Qt::Key key;
  int before;
  int after;
  bool mirrored = false;  // laid out right to left
};

void PrintTo(const BarKey& c, std::ostream* out) { *out << c.name; }

class BarKeyTest : public ScrollBarTest, public ::testing::WithParamInterface<BarKey> {};

// A key moves the focused bar from before to after; where it moves, the
// bar's change command runs and the new picture reaches the screen, and
// where it does not, nothing is drawn.
TEST_P(BarKeyTest, MovesTheFocusedBarAndRedraws) {
  const BarKey& c = GetParam();
  OpenWithDialog(*form, dir.Write("data.bin", CountingBytes(0x40000)));
  ASSERT_EQ(form->ScrollBar1->maximum(), 1024);
  TScrollBar* bar = Bar(c.fine);
  if (c.mirrored) bar->setLayoutDirection(Qt::RightToLeft);
  bar->setValue(c.before);
  bar->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), bar);

  // Marks that only a redraw replaces.
  form->Label1->SetCaption("not drawn");
  form->Image1->Bitmap().fill(0);
  const Pixels blank = BitmapPixels(*form);

  Press(c.key);
  EXPECT_EQ(bar->value(), c.after);
  if (c.after == c.before) {
    EXPECT_EQ(form->Label1->text(), "not drawn");
    EXPECT_EQ(BitmapPixels(*form), blank);
    return;
  }
  const std::uint32_t offset = viewer::CoarseOffset(form->ScrollBar1->value(), 240);
  EXPECT_EQ(form->ViewOffset(), offset);
  EXPECT_EQ(form->Label1->text().toStdString(), viewer::OffsetLabel(offset));
  Pixels expected = blank;
  DrawWordByWord({form->LoadedData(), {form->LoadedSize(), offset, 240, form->ScrollBar2->value()}},
                 expected);
  EXPECT_EQ(BitmapPixels(*form), expected);
  EXPECT_EQ(ScreenDifference(Screen(), expected), "");
}

// Right and Down go toward the maximum, Left and Up toward the minimum, on
// both bars; the coarse bar steps by 1 and 256, the fine one by 2 and 16.
INSTANTIATE_TEST_SUITE_P(
    EveryKey, BarKeyTest,
    ::testing::Values(BarKey{"CoarseLeft", false, Qt::Key_Left, 500, 499},
                      BarKey{"CoarseRight", false, Qt::Key_Right, 500, 501},
                      BarKey{"CoarseUp", false, Qt::Key_Up, 500, 499},
                      BarKey{"CoarseDown", false, Qt::Key_Down, 500, 501},
                      BarKey{"CoarsePageUp", false, Qt::Key_PageUp, 500, 244},
                      BarKey{"CoarsePageDown", false, Qt::Key_PageDown, 500, 756},
                      BarKey{"CoarseHome", false, Qt::Key_Home, 500, 0},
                      BarKey{"CoarseEnd", false, Qt::Key_End, 500, 1024},
                      BarKey{"CoarseLeftAtTheMinimum", false, Qt::Key_Left, 0, 0},
                      BarKey{"CoarseRightAtTheMaximum", false, Qt::Key_Right, 1024, 1024},
                      BarKey{"FineLeft", true, Qt::Key_Left, 100, 98},
                      BarKey{"FineRight", true, Qt::Key_Right, 100, 102},
                      BarKey{"FineUp", true, Qt::Key_Up, 100, 98},
                      BarKey{"FineDown", true, Qt::Key_Down, 100, 102},
                      BarKey{"FinePageUp", true, Qt::Key_PageUp, 100, 84},
                      BarKey{"FinePageDown", true, Qt::Key_PageDown, 100, 116},
                      BarKey{"FineHome", true, Qt::Key_Home, 100, 0},
                      BarKey{"FineEnd", true, Qt::Key_End, 100, 256},
                      BarKey{"FineLeftAtTheMinimum", true, Qt::Key_Left, 0, 0},
                      BarKey{"FineRightAtTheMaximum", true, Qt::Key_Right, 256, 256},
                      BarKey{"MirroredFineLeft", true, Qt::Key_Left, 100, 102, true},
                      BarKey{"MirroredFineRight", true, Qt::Key_Right, 100, 98, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The wheel moves each bar just as it moves a plain Qt scroll bar: turned
// away from the user, toward the minimum.
TEST_F(ScrollBarTest, WheelMovesTheBarsAsOnAPlainQtScrollBar) {
  OpenWithDialog(*form, dir.Write("data.bin", CountingBytes(0x40000)));
  for (const bool fine : {false, true}) {
    for (const QPoint angle : {QPoint(0, 120), QPoint(0, -120), QPoint(120, 0), QPoint(-120, 0)}) {
      TScrollBar* bar = Bar(fine);
      QScrollBar plain(bar->orientation());
      plain.setRange(bar->minimum(), bar->maximum());
      plain.setSingleStep(bar->singleStep());
      plain.setPageStep(bar->pageStep());
      for (QScrollBar* each : {static_cast<QScrollBar*>(bar), &plain}) {
        each->setValue(100);
        QWheelEvent turn(QPointF(5, 5), each->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(each, &turn);
      }
      const std::string what = (fine ? "fine " : "coarse ") + std::to_string(angle.x()) + "," +
                               std::to_string(angle.y());
      ASSERT_NE(plain.value(), 100) << what << ": the wheel moves a plain bar";
      EXPECT_EQ(bar->value(), plain.value()) << what;
      if (angle == QPoint(0, 120)) {
        EXPECT_LT(bar->value(), 100) << what;
      }
      if (!fine) {
        EXPECT_EQ(form->ViewOffset(), viewer::CoarseOffset(bar->value(), 240)) << what;
      }
    }
  }
}

// The pixels in the highlight colour of a control as the screen shows it.
// Not the control's own grab(): there the Windows style of Qt 6.8 draws
// the grip of a scroll bar's thumb through a buffer of its own, which can
// still hold the pixels of an earlier paint, the focus mark among them.
int HighlightPixels(QWidget& widget) {
  const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
  const QImage picture = QGuiApplication::primaryScreen()
                             ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
  const QRgb highlight = widget.palette().color(QPalette::Highlight).rgb();
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == highlight;
  }
  return count;
}

// Whichever way a bar gets the focus, by Tab or by the mouse, it shows a
// mark in the highlight colour all round its edge; its place stays, and the
// mark goes with the focus.
TEST_F(ScrollBarTest, FocusedBarShowsAMarkAndKeepsItsPlace) {
  for (TScrollBar* bar : {form->ScrollBar1, form->ScrollBar2}) {
    const QRect place = bar->geometry();
    const int ring = 2 * (place.width() + place.height()) - 4;
    const int unfocused = HighlightPixels(*bar);

    for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != bar; ++tabs) Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    (void)QTest::qWaitFor([&] { return HighlightPixels(*bar) - unfocused >= ring; }, 2000);
    EXPECT_GE(HighlightPixels(*bar) - unfocused, ring) << bar->objectName().toStdString();
    EXPECT_EQ(bar->geometry(), place);

    form->Button1->setFocus(Qt::TabFocusReason);
    // Windows' own style fades a bar from one look to the next.
    EXPECT_TRUE(QTest::qWaitFor([&] { return HighlightPixels(*bar) == unfocused; }, 2000))
        << bar->objectName().toStdString() << ": " << HighlightPixels(*bar) << " marked pixels";

    ClickPart(bar, QStyle::SC_ScrollBarSlider);  // the thumb: it gets the focus and stays
    ASSERT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(bar->value(), 0);
    (void)QTest::qWaitFor([&] { return HighlightPixels(*bar) - unfocused >= ring; }, 2000);
    EXPECT_GE(HighlightPixels(*bar) - unfocused, ring) << bar->objectName().toStdString();
    EXPECT_EQ(bar->geometry(), place);
    form->Button1->setFocus(Qt::TabFocusReason);
  }
}

}  // namespace
