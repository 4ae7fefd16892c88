// The window's controls, on top of Qt's widgets: each one adds only what the
// viewer expects of it and Qt does not already do.
#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <optional>

// Shows a bitmap unscaled from its top-left corner. The bitmap is 5-6-5 as
// the viewer writes it; it is converted for the screen at each paint, so the
// screen always shows what the bitmap holds.
//
// What a pixel shows can be told in words: a tooltip that follows the
// pointer from pixel to pixel tells it, and so does the picture's accessible
// description while the pointer is on the picture.
class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent = nullptr);

  QImage& Bitmap() { return bitmap_; }
  void SetBitmap(QImage bitmap);
  // Repaints the picture on screen at once, before returning, and brings
  // the words for the pixel under the pointer up to date.
  void Refresh();

  // Gives the words for a pixel of the bitmap.
  using PixelText = std::function<QString(QPoint pixel)>;
  void SetPixelText(PixelText text) { pixelText_ = std::move(text); }
  // The words for the pixel under the pointer; empty when it is elsewhere.
  QString PointedPixelText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pointer is now at global over pixel, or off the bitmap.
  void PointAt(std::optional<QPoint> pixel, const QPoint& global);
  void ShowTip();
  void PointedPixelChanged();

  QImage bitmap_;
  QImage display_;  // the bitmap as 32-bit pixels, reused from paint to paint
  PixelText pixelText_;
  std::optional<QPoint> pointed_;  // the pixel under the pointer
  QPoint pointer_;                 // and where the pointer is on the screen
};

// A label that sizes itself to its text, keeping its left edge.
class TLabel : public QLabel {
 public:
  explicit TLabel(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);

 protected:
  bool event(QEvent* event) override;
};

// A push button that is never a default button and clicks on Enter while
// it has the focus, as well as on a release of the mouse over it.
class TButton : public QPushButton {
 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A scroll bar that takes the focus when pressed and in the tab chain, so
// that leaving the width field commits it before the bar moves. Its arrow
// keys move toward the end they point at, and while it has the focus it
// shows a mark, so that a keyboard user can see where the keys go.
class TScrollBar : public QScrollBar {
 public:
  explicit TScrollBar(QWidget* parent = nullptr);
  int Position() const { return value(); }
  // Clamps the position into the new range; a position that moves raises
  // valueChanged before this returns.
  void SetMax(int maximum) { setMaximum(maximum); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A one-line text field whose exited() is raised only when the keyboard
// focus moves from it to another control of the same window: not on Enter,
// not when the window loses activation, a popup or a dialog opens, or the
// window closes.
class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);
  QString Text() const { return text(); }

 signals:
  void exited();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

// The window's client area: shows scroll bars of its own when the window is
// made smaller than the controls, and otherwise looks like the window.
class TClientArea : public QScrollArea {
 public:
  explicit TClientArea(QWidget* parent = nullptr);
};
