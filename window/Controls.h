// The window's controls, on top of Qt's widgets: each one adds only what the
// viewer expects of it and Qt does not already do.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

// A label that sizes itself to its text, keeping its left edge.
//
// Measuring a text shapes it, which costs more than the rest of a new
// caption. Where every caption to come is no wider than the widest of a
// few, the label takes that width with its next caption and keeps it,
// measuring no caption after.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  void FitCaptionsLike(QStringList widest) { widest_ = std::move(widest); }

 protected:
  bool event(QEvent* event) override;

 private:
  void Fit();

  QStringList widest_;
  bool fitted_ = false;  // to the widest of them
};

// A push button that is never a default button and clicks on Enter while
// it has the focus, as well as on a release of the mouse over it.
class TButton : public QPushButton {
  Q_OBJECT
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
  Q_OBJECT
 public:
  explicit TScrollBar(QWidget* parent = nullptr);
  int Position() const { return value(); }
  // Clamps the position into the new range; a position that moves raises
  // valueChanged before this returns.
  void SetMax(int maximum) { setMaximum(maximum); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A move repaints the thumb's old and new places and what lies between
  // them, not the whole bar.
  void sliderChange(SliderChange change) override;

 private:
  QRect Thumb() const;
  QRect shownThumb_;  // where the last paint put the thumb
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
  Q_OBJECT
 public:
  explicit TClientArea(QWidget* parent = nullptr);
};
