/*
 * Drives the main window with simulated clicks, keys, drags and wheel turns, then checks the bars,
 * label, view offset and picture. The usual path writes a file into the test's own folder, answers
 * the Open dialog with its path, draws, and compares the bitmap with a frame that the separate
 * word by word routine computes from the form's present state. Several tests go on to read the
 * grabbed screen or the window's backing store, since a correct bitmap does not prove correct
 * painting. Open loads without drawing, so a test must draw or move a bar before it looks for data
 * in the picture. The last two tests need no window and compare colour conversions with Qt's.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QLineEdit>
#include <QKeySequence>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>


#include "ViewState.h"
#include "DisplayConversion.h"
#include "NearestPixel.h"
#include "TApplication.h"
#include "FailedLoads.h"
#include "ScreenChecks.h"
#include "TempDir.h"
#include "TestBytes.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

// What the drawn columns hold where the view has no data to show: nothing loaded, or an offset
// past the block. It differs from kWhite only in bit 5, the lowest bit of green's six, so
// comparisons must be exact to tell a drawn empty frame from an untouched one.
constexpr std::uint16_t kFill = 0xFFDF;
constexpr std::uint16_t kWhite = 0xFFFF;

// Binds the free helpers to the fixture's form, so that the tests read as a list of user steps.
// The base class has the window shown and active before a test body runs, which the focus and key
// tests depend on.
class WindowTest : public ShownWindowTest {
 protected:

  // The namespace must be spelled out here and in TypeWidth: inside the class the plain name finds
  // the member, which hides the free function of the same name.
  void AnswerDialog(const std::optional<QString>& path) { testing_support::AnswerDialog(*form, path); }
  void Open(const std::string& path) { OpenWithDialog(*form, path); }
  void Draw() { ClickDraw(*form); }
  void TypeWidth(const QString& text) { testing_support::TypeWidth(*form, text); }

  // The frame that the loaded data should give now, drawn over what the
  // picture showed before.
  Pixels Expected(const Pixels& before) const {
    // Starts from the earlier picture because drawing need not cover the whole frame: at a row
    // width of 240, columns 240 to 255 keep what they had. The state is read from the form at the
    // time of the call, so call this after the step under test and before the next one.
    Pixels expected = before;
    DrawWordByWord({form->LoadedData(),
                    {form->LoadedSize(), form->ViewOffset(), form->ViewRowWidth(), form->ScrollBar2->value()}},
                   expected);
    return expected;
  }

  // Looks at the leftmost columns of every row and ignores the rest. Tests pass 240, the starting
  // row width, after a draw, and 256 when the whole frame should still be white.
  static bool AllDrawnColumns(const Pixels& pixels, int columns, std::uint16_t value) {
    for (int y = 0; y < viewer::kFrameSize; ++y) {
      for (int x = 0; x < columns; ++x) {
        if (pixels[static_cast<std::size_t>(y * viewer::kFrameSize + x)] != value) return false;
      }
    }
    return true;
  }

  // A member of the derived fixture, so it is destroyed before the base's form.
  TempDir dir;
};

// These values are the baseline of the later tests: a row width of 240 makes one coarse step 480
// bytes, and the coarse maximum of 65536 stands until an Open sets another.
TEST_F(WindowTest, StartsWhiteWithStoredSettingsAndFocusOnOpen) {
  EXPECT_EQ(form->windowTitle(), "Form1");
  EXPECT_EQ(form->Label1->text(), "Label1");
  EXPECT_EQ(form->Edit1->text(), "240");
  EXPECT_EQ(form->Button1->text(), "Open File");
  EXPECT_EQ(form->Button2->text(), "Draw");
  EXPECT_EQ(form->ScrollBar1->value(), 0);
  EXPECT_EQ(form->ScrollBar1->maximum(), 65536);
  EXPECT_EQ(form->ScrollBar2->value(), 0);
  EXPECT_EQ(form->ScrollBar2->maximum(), 256);
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  EXPECT_EQ(form->ViewOffset(), 0u);
  EXPECT_EQ(form->ViewRowWidth(), 240);
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  const QImage& bitmap = form->Image1->Bitmap();
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB16);
  EXPECT_EQ(bitmap.size(), QSize(256, 256));
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 256, kWhite));
}

struct PlacedControl {
  const char* name;
  QRect geometry;
};

// Looks the controls up by object name, so the names are checked along with the places. The label
// is left out of the table because its size follows the font; only its position is fixed, and its
// width need only hold the caption.
TEST_F(WindowTest, ControlsStandAtTheirStoredPlaces) {
  const PlacedControl controls[] = {
      {"Image1", {8, 8, 256, 256}},     {"Button1", {312, 8, 65, 25}},
      {"Button2", {312, 40, 65, 25}},   {"ScrollBar1", {273, 8, 16, 257}},
      {"Edit1", {312, 112, 57, 21}},    {"ScrollBar2", {8, 272, 257, 17}},
  };
  for (const auto& control : controls) {
    const auto* widget = form->findChild<QWidget*>(control.name);
    ASSERT_NE(widget, nullptr) << control.name;
    EXPECT_EQ(widget->geometry(), control.geometry) << control.name;
  }
  EXPECT_EQ(form->Label1->pos(), QPoint(8, 296));
  EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width()) << "the caption fits";
  EXPECT_EQ(form->ScrollBar1->singleStep(), 1);
  EXPECT_EQ(form->ScrollBar1->pageStep(), 256);
  EXPECT_EQ(form->ScrollBar2->singleStep(), 2);
  EXPECT_EQ(form->ScrollBar2->pageStep(), 16);
  EXPECT_FALSE(form->Button1->isDefault() || form->Button1->autoDefault());
  EXPECT_FALSE(form->Button2->isDefault() || form->Button2->autoDefault());
}

// frameGeometry counts the title bar and borders, so the stored 397 x 350 is the outer size and
// not that of the client area.
TEST_F(WindowTest, OpensAtItsStoredPlaceAndOuterSize) {
  const QRect stored(218, 99, 397, 350);
  // The window system may place the window after it is shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() == stored; }))
      << "the window stands at " << ::testing::PrintToString(form->frameGeometry());
}

// The controls sit in a scroll area, so a small window gains bars where a layout would have moved
// or squeezed them. The picture's position in the window is taken first and compared after both
// the shrink and the growth.
TEST_F(WindowTest, ResizingMovesNoControlAndScrollsWhenTooSmall) {
  const auto* client = form->findChild<QScrollArea*>();
  ASSERT_NE(client, nullptr);
  const QPoint image = form->Image1->mapTo(form.get(), QPoint(0, 0));
  EXPECT_FALSE(client->verticalScrollBar()->isVisible());
  // The client area lays its bars out once the window system has taken the
  // new size.
  form->resize(200, 150);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return client->verticalScrollBar()->isVisible() && client->horizontalScrollBar()->isVisible();
  })) << "too small, and not both bars shown";
  EXPECT_EQ(form->Image1->mapTo(form.get(), QPoint(0, 0)), image);
  form->resize(600, 500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !client->verticalScrollBar()->isVisible(); }))
      << "large enough, and still a vertical bar";
  EXPECT_EQ(form->Image1->mapTo(form.get(), QPoint(0, 0)), image);
}

// Focus starts on Button1, so the list begins with the control after it and ends with Button1
// again, which proves that the order wraps round. The step back from there must then reach the
// last control before it, ScrollBar2.
TEST_F(WindowTest, TabVisitsControlsInTabOrder) {
  const std::vector<QWidget*> order = {form->Button2, form->ScrollBar1, form->Edit1,
                                       form->ScrollBar2, form->Button1};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBar2);
}

// The file's 70000 bytes are fewer than the 0x40000 of the block, so the loaded size is the
// block's and only the file's own bytes are compared. The bar's maximum follows the block: 0x40000
// / 256 = 1024.
TEST_F(WindowTest, OpenThenDrawShowsTheFileWordByWord) {
  const auto bytes = CountingBytes(70000);
  Open(dir.Write("counting.bin", bytes));
  ASSERT_EQ(form->LoadedSize(), 0x40000u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
  EXPECT_EQ(form->ScrollBar1->maximum(), 1024);
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 256, kWhite)) << "Open alone draws nothing";

  Draw();
  const Pixels expected = Expected(WhiteFrame());
  EXPECT_EQ(BitmapPixels(*form), expected);
  EXPECT_EQ(form->Label1->text(), "0x00000000");
  EXPECT_EQ(form->Label1->pos(), QPoint(8, 296));
  EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width()) << "the label grew";

  // What reaches the screen is the same frame, widened to 32 bits.
  EXPECT_EQ(ScreenDifference(form->Image1->grab().toImage(), expected), "");
}

// The frame is drawn in place into the bitmap's own rows.
TEST_F(WindowTest, FrameIsDrawnInPlaceIntoTheBitmap) {
  // Read through constBits, because the non-const bits() would itself detach a shared QImage and
  // change the address. If the image were shared at the moment of drawing, Qt would copy it and
  // the later comparison of addresses would fail.
  const uchar* const pixels = form->Image1->Bitmap().constBits();
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  Draw();
  EXPECT_EQ(form->Image1->Bitmap().constBits(), pixels) << "the frame was copied";
  EXPECT_EQ(BitmapPixels(*form), Expected(WhiteFrame()));
}

// Guards the synchronous repaint: a redraw that merely scheduled a paint would leave the old
// picture on the screen here.
TEST_F(WindowTest, RedrawReachesTheScreenBeforeItReturns) {
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  // Clears the paints still waiting from the Open, so that what the grab shows comes from the
  // setValue below.
  QCoreApplication::processEvents();
  form->ScrollBar1->setValue(7);  // no event is processed after this
  const Pixels expected = Expected(WhiteFrame());
  const QPoint at = form->Image1->mapTo(form.get(), QPoint(0, 0));
  // Grabs from the screen and not from the widget, since QWidget::grab would render the control
  // afresh and hide a missing repaint.
  const QImage screen =
      QGuiApplication::primaryScreen()->grabWindow(form->winId(), at.x(), at.y(), 256, 256).toImage();
  EXPECT_EQ(ScreenDifference(screen, expected), "");
}

// One step is one row of words: 1 * 240 * 2 = 480, or 0x1E0. Page Down adds 256, giving 257. The
// maximum is 0x80000 / 256 = 2048 whatever the row width, so End gives 2048 * 480 = 0xF0000, which
// lies beyond the 0x80000 bytes loaded.
TEST_F(WindowTest, CoarseBarMovesByRowsAndRedraws) {
  Open(dir.Write("data.bin", CountingBytes(0x80000)));
  form->ScrollBar1->setFocus();
  QTest::keyClick(form->ScrollBar1, Qt::Key_Down);
  EXPECT_EQ(form->ScrollBar1->value(), 1);
  EXPECT_EQ(form->ViewOffset(), 480u);
  EXPECT_EQ(form->Label1->text(), "0x000001E0");
  EXPECT_EQ(BitmapPixels(*form), Expected(WhiteFrame()));

  QTest::keyClick(form->ScrollBar1, Qt::Key_PageDown);
  EXPECT_EQ(form->ScrollBar1->value(), 257);
  QTest::keyClick(form->ScrollBar1, Qt::Key_End);
  EXPECT_EQ(form->ScrollBar1->value(), 2048);
  EXPECT_EQ(form->Label1->text(), "0x000F0000");
  QTest::keyClick(form->ScrollBar1, Qt::Key_Home);
  EXPECT_EQ(form->ScrollBar1->value(), 0);
  EXPECT_EQ(form->Label1->text(), "0x00000000");
}

// One line step gives 2, and a page of 16 more gives 18. The fine position is handed to the
// drawing apart from ViewOffset, which is why the picture moves while the label stays at zero.
TEST_F(WindowTest, FineBarStepsByTwoAndSixteenAndLeavesTheLabel) {
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  ClickPart(form->ScrollBar2, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(form->ScrollBar2->value(), 2);
  EXPECT_EQ(QApplication::focusWidget(), form->ScrollBar2);
  ClickPart(form->ScrollBar2, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(form->ScrollBar2->value(), 18);
  EXPECT_EQ(form->Label1->text(), "0x00000000");
  EXPECT_EQ(BitmapPixels(*form), Expected(WhiteFrame()));
}

// The label is read after each mouse move with the button still down, so a bar that reported its
// value only on release would fail. Five different labels show that no move was skipped.
TEST_F(WindowTest, DraggingTheThumbRedrawsAtEveryStep) {
  Open(dir.Write("data.bin", CountingBytes(0x1000000)));  // 65,536 rows of 256 bytes
  QScrollBar* bar = form->ScrollBar1;
  QPoint at = PartOf(bar, QStyle::SC_ScrollBarSlider);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
  QStringList labels;
  for (int step = 0; step < 5; ++step) {
    at += QPoint(0, 10);
    QTest::mouseMove(bar, at);
    labels << form->Label1->text();
    EXPECT_EQ(form->ViewOffset(), viewer::CoarseOffset(bar->value(), 240)) << step;
  }
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_GT(bar->value(), 0);
  labels.removeDuplicates();
  EXPECT_EQ(labels.size(), 5) << labels.join(' ').toStdString();
}

// The bar as the window's backing store holds it, from which the screen is
// shown, in device pixels.
QImage BarOnScreen(QScrollBar* bar) {
  // The cast gives null where the backing store is not a QImage; the empty picture returned then
  // makes ImageDifference report a difference.
  const auto* store = dynamic_cast<const QImage*>(bar->window()->backingStore()->paintDevice());
  if (!store) return {};
  const qreal scale = store->devicePixelRatio();
  // Position and size are scaled before they are rounded: at scale 1.5 the bar's width of 16
  // becomes 24 device pixels.
  const QRect device(QPointF(QPointF(bar->mapTo(bar->window(), QPoint(0, 0))) * scale).toPoint(),
                     QSizeF(QSizeF(bar->size()) * scale).toSize());
  return store->copy(device).convertToFormat(QImage::Format_RGB32);
}

// Where two pictures differ, in words; empty when they are the same.
std::string ImageDifference(const QImage& shown, const QImage& expected) {
  // The null check matters when both reads fail: two empty pictures have equal sizes and would
  // otherwise pass as the same.
  if (shown.isNull() || shown.size() != expected.size()) return "no picture, or pictures of two sizes";
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) != expected.pixel(x, y)) {
        return QString("pixel %1,%2 is #%3, not #%4")
            .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16).toStdString();
      }
    }
  }
  return {};
}

// A move repaints only the part of the bar it changes: after every kind of
// move, long and short, each way, the bar shows what a paint of all of it
// shows then. (Run again at scale 1.5 and 2.)
TEST_F(WindowTest, EveryMoveLeavesTheBarAsAWholePaintShowsIt) {
  if (const QString scale = qEnvironmentVariable("WINDOW_TESTS_SCALE"); !scale.isEmpty()) {
    ASSERT_EQ(form->devicePixelRatio(), scale.toDouble()) << "the window is not at the scale asked for";
  }
  Open(dir.Write("data.bin", CountingBytes(0x1000000)));  // 65,536 rows of 256 bytes
  QScrollBar* bar = form->ScrollBar1;
  // Takes the bar as the partial repaint left it, then forces a full paint and compares. The
  // events must be processed first, or a pending partial paint would not be in the first picture.
  // The ASSERT leaves only this lambda, so the moves after a failure are still tried.
  const auto expectWhole = [&](const std::string& move) {
    QCoreApplication::processEvents();
    const QImage shown = BarOnScreen(bar);
    bar->repaint();
    ASSERT_EQ(ImageDifference(shown, BarOnScreen(bar)), "") << move << ", at " << bar->value();
  };
  QPoint at = PartOf(bar, QStyle::SC_ScrollBarSlider);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
  // Small moves leave the old and new thumb overlapping, and large ones set them apart. The steps
  // add up to 32 pixels down, so the thumb does not end where it began.
  for (const int by : {1, 2, 3, 5, 8, 13, 40, -1, -2, -7, -30, 1, -1}) {
    at += QPoint(0, by);
    QTest::mouseMove(bar, at);
    expectWhole("a drag by " + std::to_string(by));
  }
  // Qt repaints the thumb's own rectangle alone as it is let go
  // (QScrollBarPrivate::stopRepeatAction), and Fusion's outline above and
  // below it keeps the pressed shade: that is Qt's, and the bar is
  // painted whole again here.
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
  bar->repaint();
  for (const auto key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home}) {
    QTest::keyClick(bar, key);
    expectWhole("key " + QKeySequence(key).toString().toStdString());
  }
  const QPointF over(PartOf(bar, QStyle::SC_ScrollBarAddPage));
  // An angle delta of -120 is one notch towards the user, which moves the bar down.
  QWheelEvent notch(over, bar->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &notch);
  expectWhole("a notch of the wheel");
}

// The picture as the window's backing store holds it at the window's own
// scale: every device pixel shows the colour of the pixel NearestPixel
// names for it, which the readout tells, and the window's own colour
// where it names none. (Run again at scale 1.5 and 2.)
TEST_F(WindowTest, PictureOnScreenShowsTheNearestPixelAtEveryDevicePixel) {
  Open(dir.Write("data.bin", RandomBytes(0x40000, 3)));
  Draw();
  QCoreApplication::processEvents();
  const auto* store = dynamic_cast<const QImage*>(form->backingStore()->paintDevice());
  ASSERT_NE(store, nullptr) << "the window has no backing store of pixels";
  const double scale = form->devicePixelRatio();
  // Kept unrounded, because at a fractional scale the picture's corner may fall inside a device
  // pixel, and NearestPixel is given that exact place.
  const QPointF origin = QPointF(form->Image1->mapTo(form.get(), QPoint(0, 0))) * scale;
  const QImage colours = form->Image1->Bitmap().convertToFormat(QImage::Format_RGB32);
  const QRgb window = form->palette().color(QPalette::Window).rgb();
  // Three device pixels more on each side, so that paint spilling over the picture's edge is
  // caught as well as pixels left out.
  const QRect around = QRect(origin.toPoint(), QSize(256, 256) * scale).adjusted(-3, -3, 3, 3);
  int named = 0;
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) {
      const std::optional<QPoint> pixel = NearestPixel({x, y}, origin, scale, {256, 256});
      // Forces the alpha byte to opaque, so that only the colour is compared, whatever the store
      // keeps there.
      const QRgb shown = store->pixel(x, y) | 0xFF000000;
      ASSERT_EQ(shown, pixel ? colours.pixel(*pixel) : window)
          << "device pixel " << x << "," << y << " at scale " << scale;
      named += pixel.has_value();
    }
  }
  // Guards against a NearestPixel that names too few or too many pixels, which the loop alone
  // would accept if the screen agreed with it. At scale 1.5 the count is 384 * 384 = 147456.
  EXPECT_EQ(named, qRound(256 * scale) * qRound(256 * scale));
}

// Where the screen shows the picture, the wheel moves the bars, and beside
// it not: on a scaled display Qt gives the picture's last device pixels to
// the control around it.
TEST_F(WindowTest, PictureOnScreenTakesTheWheelWhereverItShows) {
  std::vector<std::uint8_t> magenta(0x400000);
  // Stores the word 0x7C1F low byte first: red 31, green 0, blue 31. The file is long enough that
  // position 100, at byte 48000, still shows data.
  for (std::size_t i = 0; i < magenta.size(); i += 2) magenta[i] = 0x1F, magenta[i + 1] = 0x7C;
  Open(dir.Write("data.bin", magenta));
  Draw();
  QCoreApplication::processEvents();
  const auto* store = dynamic_cast<const QImage*>(form->backingStore()->paintDevice());
  ASSERT_NE(store, nullptr) << "the window has no backing store of pixels";
  // A deep copy, as the wheel turns below repaint the store.
  const QImage screen = store->copy();  // as it is before any wheel
  const double scale = form->devicePixelRatio();
  const QRgb window = form->palette().color(QPalette::Window).rgb();
  const QRect picture(QPointF(QPointF(form->Image1->mapTo(form.get(), QPoint(0, 0))) * scale).toPoint(),
                      QSize(256, 256) * scale);
  const int middleX = picture.center().x(), middleY = picture.center().y();
  std::vector<QPoint> edges;
  // QRect's right and bottom are the last pixels inside, so d = 0 is on the picture there and d =
  // 1 is the first beside it. Seven offsets on four edges give 28 points.
  for (int d = -3; d <= 3; ++d) {
    edges.insert(edges.end(), {{middleX, picture.top() + d}, {middleX, picture.bottom() + d},
                               {picture.left() + d, middleY}, {picture.right() + d, middleY}});
  }
  int shown = 0;
  for (const QPoint device : edges) {
    // Put back for each point, so that any other value afterwards means that this wheel turn moved
    // the bar.
    form->ScrollBar1->setValue(100);
    // Where a server puts the pointer on that device pixel: at its corner.
    const QPointF at = QPointF(device) / scale;
    QWheelEvent wheel(at, form->mapToGlobal(at), QPoint(), {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the window and not to a widget, so that Qt's own search for the control under the
    // pointer is part of the test.
    QCoreApplication::sendEvent(form->windowHandle(), &wheel);
    const bool onPicture = (screen.pixel(device) | 0xFF000000) != window;
    shown += onPicture;
    EXPECT_EQ(form->ScrollBar1->value() != 100, onPicture)
        << "device pixel " << device.x() << "," << device.y() << " at scale " << scale
        << (onPicture ? " shows the picture" : " shows none of it");
  }
  // Both kinds of point must occur; otherwise the agreement above would say nothing about the
  // edge.
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, static_cast<int>(edges.size()));
}

// Clicking Draw takes the focus from the field, and that commits the width before the draw runs.
// The offset stays at the 480 bytes set under the old width, since it is worked out anew only when
// the coarse bar moves.
TEST_F(WindowTest, WidthCommitsWhenDrawIsPressedAndKeepsTheOffset) {
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  form->ScrollBar1->setValue(1);
  ASSERT_EQ(form->ViewOffset(), 480u);

  TypeWidth("100");
  EXPECT_EQ(form->ViewRowWidth(), 240) << "not before the field is left";
  Draw();
  EXPECT_EQ(form->ViewRowWidth(), 100);
  EXPECT_EQ(form->ViewOffset(), 480u);
  EXPECT_EQ(form->Label1->text(), "0x000001E0");
  const QImage& bitmap = form->Image1->Bitmap();
  // Row 1 starts 100 words on: at byte 480 + 200.
  const std::uint8_t* data = form->LoadedData();
  // Words in the file are stored low byte first, so the byte at 681 is the upper half.
  const auto word = static_cast<std::uint16_t>(data[680] | data[681] << 8);
  EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(bitmap.constScanLine(1))[0], viewer::ConvertWord(word));
}

// The order shows in the offset: with the new width committed first, one step is 1 * 100 * 2 =
// 200, or 0xC8. Had the bar moved first, it would be 480.
TEST_F(WindowTest, PressOnTheCoarseBarCommitsTheWidthBeforeItMoves) {
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  TypeWidth("100");
  ClickPart(form->ScrollBar1, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(form->ScrollBar1->value(), 1);
  EXPECT_EQ(form->ViewRowWidth(), 100);
  EXPECT_EQ(form->ViewOffset(), 200u);
  EXPECT_EQ(form->Label1->text(), "0x000000C8");
}

// The field takes a dollar sign as the mark of a hexadecimal number, so $80 is 128, and it accepts
// negative widths.
TEST_F(WindowTest, TabAndShiftTabCommitTheWidth) {
  TypeWidth("$80");
  QTest::keyClick(form->Edit1, Qt::Key_Tab);
  EXPECT_EQ(form->ViewRowWidth(), 128);
  TypeWidth("-1");
  QTest::keyClick(form->Edit1, Qt::Key_Backtab);
  EXPECT_EQ(form->ViewRowWidth(), -1);
}

// The width is taken only when the field loses the focus, and none of these steps moves it. The
// point 300,200 is bare client area, right of the coarse bar and below the field.
TEST_F(WindowTest, EnterAndClicksOutsideTheControlsCommitNothing) {
  TypeWidth("100");
  QTest::keyClick(form->Edit1, Qt::Key_Return);
  QTest::keyClick(form->Edit1, Qt::Key_Enter);
  QTest::mouseClick(form->Image1, Qt::LeftButton);
  QTest::mouseClick(form->Label1, Qt::LeftButton);
  QTest::mouseClick(form->Edit1->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
  EXPECT_EQ(form->ViewRowWidth(), 240);
  EXPECT_EQ(form->Label1->text(), "Label1") << "Enter ran no command";
}

// Here the field loses the focus because its window does, which must not count as leaving it. On
// return the field has the focus again with its text still not taken. The form can be read after
// close because the fixture still owns it.
TEST_F(WindowTest, LeavingTheWindowOrClosingItCommitsNothing) {
  TypeWidth("100");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "the other window never became active";
  EXPECT_EQ(form->ViewRowWidth(), 240);

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window never became active again";
  EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
  form->close();
  EXPECT_EQ(form->ViewRowWidth(), 240);
}

// The old width stays in force while the field keeps the text as typed, so the two may disagree.
TEST_F(WindowTest, WidthTextThatIsNoNumberIsIgnored) {
  TypeWidth("12a");
  QTest::keyClick(form->Edit1, Qt::Key_Tab);
  EXPECT_EQ(form->ViewRowWidth(), 240);
  EXPECT_EQ(form->Edit1->text(), "12a");
}

// The offset is unsigned and wraps: 1 * -1 * 2 = -2 becomes 0xFFFFFFFE. The first Draw puts a
// frame and an offset label in place, so that there is something to compare with.
TEST_F(WindowTest, NegativeWidthMovesTheOffsetButDrawsNothing) {
  Draw();
  const Pixels before = BitmapPixels(*form);
  const QRect label = form->Label1->geometry();
  TypeWidth("-1");
  ClickPart(form->ScrollBar1, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(form->ViewOffset(), 0xFFFFFFFEu);
  EXPECT_EQ(form->Label1->text(), "0xFFFFFFFE");
  EXPECT_EQ(BitmapPixels(*form), before);
  // The label was sized once for any offset: "0x00000000" and the far
  // wider "0xFFFFFFFE" both fit it as it stands.
  EXPECT_EQ(form->Label1->geometry(), label);
  EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width()) << "the caption does not fit";
}

// Neither button is a default button, so this checks that Enter works through the focus alone.
// With nothing loaded, Draw still fills its columns and sets the label.
TEST_F(WindowTest, EnterOnAFocusedButtonClicksIt) {
  form->Button2->setFocus();
  QTest::keyClick(form->Button2, Qt::Key_Return);
  EXPECT_EQ(form->Label1->text(), "0x00000000");
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 240, kFill));
}

// At 5000 the offset is 5000 * 480 = 0x249F00. The small file lowers the maximum to 1024, which
// pulls the bar back and so causes a redraw during the Open, before the new data is in place. The
// offset is then 1024 * 480 = 491520, beyond the block's 262144 bytes, so a later Draw shows no
// data either.
TEST_F(WindowTest, OpenMovesAnOutOfRangeBarAndRedrawsWithoutData) {
  Open(dir.Write("big.bin", CountingBytes(0x400000)));
  form->ScrollBar1->setValue(5000);
  EXPECT_EQ(form->Label1->text(), "0x00249F00");
  EXPECT_FALSE(AllDrawnColumns(BitmapPixels(*form), 240, kFill));

  Open(dir.Write("small.bin", CountingBytes(0x40000)));
  EXPECT_EQ(form->ScrollBar1->maximum(), 1024);
  EXPECT_EQ(form->ScrollBar1->value(), 1024);
  EXPECT_EQ(form->ViewOffset(), 491520u);
  EXPECT_EQ(form->Label1->text(), "0x00078000");
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 240, kFill)) << "drawn while there was no data";
  EXPECT_EQ(form->LoadedSize(), 0x40000u);
  Draw();
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 240, kFill)) << "the offset is past the block";
}

// Open gives up the old data even when the dialog is cancelled, but the bars and the offset stay:
// 3 * 480 = 1440, or 0x5A0.
TEST_F(WindowTest, CancelledOpenLeavesNoDataAndKeepsTheRest) {
  Open(dir.Write("data.bin", CountingBytes(0x40000)));
  form->ScrollBar1->setValue(3);
  form->ScrollBar2->setValue(4);
  AnswerDialog(std::nullopt);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  EXPECT_EQ(form->ScrollBar1->value(), 3);
  EXPECT_EQ(form->ScrollBar2->value(), 4);
  Draw();
  EXPECT_TRUE(AllDrawnColumns(BitmapPixels(*form), 240, kFill));
  EXPECT_EQ(form->Label1->text(), "0x000005A0");
}

TEST_F(WindowTest, DialogIsAskedWithTheFilterAndOffersTheLastPath) {
  std::vector<QString> filters, offered;
  const auto path = QString::fromStdString(dir.Write("a.bin", CountingBytes(10)));
  // Sets its own runner and clicks the button directly, because the fixture's Open would replace
  // the runner. The captured locals must outlive both clicks.
  form->OpenDialog1->SetRunnerForTesting([&](const TOpenDialog& dialog) -> std::optional<QString> {
    filters.push_back(dialog.Filter());
    offered.push_back(dialog.FileName());
    return path;
  });
  EXPECT_TRUE(form->OpenDialog1->Filter().isEmpty()) << "no filter before the first Open";
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(filters, (std::vector<QString>{"GBA Binary (*.bin)|*.bin", "GBA Binary (*.bin)|*.bin"}));
  EXPECT_EQ(offered, (std::vector<QString>{QString(), path}));
}

struct FailedOpenCase {
  const char* name;
  // A plain function pointer, so the lambdas given for it can capture nothing; the path is made
  // inside the running test's own folder.
  std::string (*make)(const TempDir&);
  std::string reason;
};

// Lets GoogleTest show a parameter by its name in place of its raw bytes.
void PrintTo(const FailedOpenCase& c, std::ostream* out) { *out << c.name; }

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class FailedOpenTest : public WindowTest, public ::testing::WithParamInterface<FailedOpenCase> {};

TEST_P(FailedOpenTest, ShowsAMessageNamingTheFileAndKeepsNoData) {
  // A good file first, so that the failed Open has data to drop and a bar range to keep.
  Open(dir.Write("first.bin", CountingBytes(100)));
  ASSERT_NE(form->LoadedData(), nullptr);
  const std::string path = GetParam().make(dir);
  const auto shown = AnswerMessageBox([&] { Open(path); });
  ASSERT_TRUE(shown.has_value()) << "no message box";
  EXPECT_EQ(shown->text.toStdString(), "Cannot open \"" + path + "\": " + GetParam().reason + ".");
  // The unchecked cast requires that the test program's application object is a TApplication.
  EXPECT_EQ(shown->title, static_cast<TApplication*>(qApp)->Title());
  EXPECT_EQ(shown->icon, QMessageBox::Critical);
  EXPECT_EQ(shown->buttons, 1);
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  EXPECT_EQ(form->ScrollBar1->maximum(), 1024) << "the bar keeps its range";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FailedOpenTest,
    ::testing::Values(
        FailedOpenCase{"missing", [](const TempDir& d) { return (d.path() / "none.bin").string(); },
                       testing_support::kNoSuchFile},
        FailedOpenCase{"folder", [](const TempDir& d) { return d.path().string(); }, "it is a folder"},
        FailedOpenCase{"fifo",
                       [](const TempDir& d) { return d.Fifo("pipe.bin"); },
                       "it is not a regular file"}),
    [](const auto& test) { return std::string(test.param.name); });

// The maximum of 2048 is 0x80000 / 256, so the range already follows the new file although no
// block could be had for it.
TEST_F(WindowTest, OutOfMemoryIsReportedAndTheRangeStays) {
  form->SetBlockAllocatorForTesting(NoMemory);
  const auto path = dir.Write("big.bin", CountingBytes(0x80000));
  const auto shown = AnswerMessageBox([&] { Open(path); });
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text, "Out of memory.");
  EXPECT_EQ(shown->icon, QMessageBox::Critical);
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->ScrollBar1->maximum(), 2048);
  // The program carries on.
  Draw();
  EXPECT_EQ(form->Label1->text(), "0x00000000");
}

TEST_F(WindowTest, OpensAFileWhoseNameHasLettersBeyondAscii) {
  const auto bytes = CountingBytes(5000);
  // The name is in UTF-8. The literal is split before the letter e, which would otherwise be read
  // as a further digit of the \x9F escape.
  const auto path = dir.Write("Gr\xC3\xBC\xC3\x9F" "e \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.bin", bytes);
  const auto shown = AnswerMessageBox([&] { Open(path); });
  // The message is read only if the check fails, which is just when there is one.
  EXPECT_FALSE(shown.has_value()) << shown->text.toStdString();
  ASSERT_NE(form->LoadedData(), nullptr);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
}

TEST_F(WindowTest, ControlsCarryAccessibleNames) {
  for (QWidget* widget : {static_cast<QWidget*>(form->Image1), static_cast<QWidget*>(form->ScrollBar1),
                          static_cast<QWidget*>(form->ScrollBar2), static_cast<QWidget*>(form->Edit1)}) {
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
  }
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->Button1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(QAccessible::Name), "Open File");
}

// The program tests' own colour of a word on the screen (ScreenChecks.h)
// is Qt's widening of the word's 5-6-5 pixel, built here from the word's
// fields by hand: red at the top, green's five bits at the top of six,
// blue at the bottom.
TEST(ScreenColour, IsQtsWideningOfTheWordsFiveSixFivePixel) {
  QImage pixels(256, 128, QImage::Format_RGB16);
  for (unsigned word = 0; word < 0x8000; ++word) {
    const unsigned red = word & 31, green = word >> 5 & 31, blue = word >> 10 & 31;
    reinterpret_cast<std::uint16_t*>(pixels.scanLine(static_cast<int>(word / 256)))[word % 256] =
        static_cast<std::uint16_t>(red << 11 | green << 6 | blue);
  }
  const QImage qt = pixels.convertToFormat(QImage::Format_RGB32);
  for (unsigned word = 0; word < 0x8000; ++word) {
    const QRgb expected = qt.pixel(static_cast<int>(word % 256), static_cast<int>(word / 256));
    ASSERT_EQ(ScreenColour(static_cast<std::uint16_t>(word)), expected) << std::hex << word;
    ASSERT_EQ(ScreenColour(static_cast<std::uint16_t>(word | 0x8000)), expected) << "bit 15 " << std::hex << word;
  }
}

// Puts the value v at row v / 256, column v % 256, so the image holds all 65536 pixel values once.
// The row conversion and the single pixel one are both held to Qt's result, so they cannot drift
// apart.
TEST(DisplayConversion, MatchesQtForEveryPixelValue) {
  QImage all(256, 256, QImage::Format_RGB16);
  for (int v = 0; v < 65536; ++v) {
    reinterpret_cast<std::uint16_t*>(all.scanLine(v / 256))[v % 256] = static_cast<std::uint16_t>(v);
  }
  const QImage qt = all.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> ours(65536);
  for (int y = 0; y < 256; ++y) {
    ConvertRgb16ToRgb32(reinterpret_cast<const std::uint16_t*>(all.constScanLine(y)), ours.data() + y * 256, 256);
  }
  for (int v = 0; v < 65536; ++v) {
    const QRgb expected = qt.pixel(v % 256, v / 256);
    ASSERT_EQ(ours[static_cast<std::size_t>(v)], expected) << std::hex << v;
    ASSERT_EQ(Rgb16ToRgb32(static_cast<std::uint16_t>(v)), expected) << std::hex << v;
  }
}

}  // namespace
