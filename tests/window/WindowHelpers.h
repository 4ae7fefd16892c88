// Driving the window as a user would, and reading back what it shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "PlainFrame.h"
#include "ScrollBarParts.h"
#include "Unit1.h"

// Readable failures for Qt's geometry types.
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << "," << p.y(); }

namespace testing_support {

// A test that starts with the main window shown and active, as the program
// starts it.
class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On Windows' own platform the system's pointer stays where the last
    // program left it, and a control under it would show itself hovered.
    if (QGuiApplication::platformName() == QLatin1String("windows")) QCursor::setPos(0, 0);
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window never became active";
  }

  std::unique_ptr<TForm1> form;
};

inline void ClickPart(QScrollBar* bar, QStyle::SubControl part) {
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, part));
}

// The user's steps with the window.
// Answers the next Open's dialog with path, or cancels it.
inline void AnswerDialog(TForm1& form, const std::optional<QString>& path) {
  form.OpenDialog1->SetRunnerForTesting([path](const TOpenDialog&) { return path; });
}
inline void OpenWithDialog(TForm1& form, const std::string& path) {
  AnswerDialog(form, QString::fromStdString(path));
  QTest::mouseClick(form.Button1, Qt::LeftButton);
}
inline void ClickDraw(TForm1& form) { QTest::mouseClick(form.Button2, Qt::LeftButton); }
// Types text over the width field's text; it is not taken until the field is left.
inline void TypeWidth(TForm1& form, const QString& text) {
  QTest::mouseClick(form.Edit1, Qt::LeftButton);
  form.Edit1->selectAll();
  QTest::keyClicks(form.Edit1, text);
}

struct ShownMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

// Runs action and answers the message box it shows, if any, with OK; inspect
// sees the box first, as it is shown.
inline std::optional<ShownMessage> AnswerMessageBox(
    const std::function<void()>& action, const std::function<void(QMessageBox&)>& inspect = {}) {
  std::optional<ShownMessage> shown;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = ShownMessage{box->windowTitle(), box->text(), box->icon(),
                         static_cast<int>(box->buttons().size())};
    if (inspect) inspect(*box);
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  action();
  return shown;
}

// A drag as the window system delivers it: enter, a move, and the drop, to
// the window at a point over the picture; Qt finds the control to take it.
struct DragResult {
  bool accepted = false;          // the pointer shows that it may be dropped
  Qt::DropAction action = Qt::IgnoreAction;
};

inline DragResult DragAndDrop(TForm1& form, const QMimeData& data,
                              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  QWindow* window = form.windowHandle();
  const QPoint at = form.Image1->mapTo(&form, QPoint(100, 100));
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  move.setAccepted(enter.isAccepted());
  move.setDropAction(enter.dropAction());
  QCoreApplication::sendEvent(window, &move);
  DragResult result{move.isAccepted(), move.dropAction()};
  if (result.accepted) {
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    result.accepted = drop.isAccepted();
    result.action = drop.dropAction();
  } else {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
  }
  QCoreApplication::processEvents();  // the Open runs once the drag is over
  return result;
}

inline std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

inline Pixels WhiteFrame() {
  Pixels pixels;
  pixels.fill(viewer::kWhitePixel);
  return pixels;
}

// Where a picture read back from the screen differs from frame widened to
// 32 bits by Qt's own conversion, said in words; empty when it shows the
// frame exactly.
inline std::string ScreenDifference(const QImage& shown, const Pixels& frame) {
  const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
  if (picture.size() != QSize(viewer::kFrameSize, viewer::kFrameSize)) return "not 256 x 256";
  const QImage widened = QImage(reinterpret_cast<const uchar*>(frame.data()), viewer::kFrameSize,
                                viewer::kFrameSize, 2 * viewer::kFrameSize, QImage::Format_RGB16)
                             .convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < viewer::kFrameSize; ++y) {
    for (int x = 0; x < viewer::kFrameSize; ++x) {
      const QRgb expected = widened.pixel(x, y);
      if (picture.pixel(x, y) != expected) {
        return QString("pixel %1,%2 is #%3, not #%4")
            .arg(x).arg(y).arg(picture.pixel(x, y), 8, 16).arg(expected, 8, 16).toStdString();
      }
    }
  }
  return {};
}

inline Pixels BitmapPixels(TForm1& form) {
  Pixels pixels{};
  const QImage& bitmap = form.Image1->Bitmap();
  for (int y = 0; y < viewer::kFrameSize; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(bitmap.constScanLine(y));
    std::copy(row, row + viewer::kFrameSize, pixels.begin() + y * viewer::kFrameSize);
  }
  return pixels;
}

}  // namespace testing_support
