// A failure's text in lines that break at spaces, after "/", and anywhere
// inside a run of characters too long for a line, so that a long path shows
// whole. Qt's label breaks only between words (QLabel::setWordWrap), and a
// path without spaces ran past the box's edge. The label's text is the message as it is, with no
// break characters put in, so a screen reader reads the real path; and it is
// plain text, also where a file name looks like markup.
#pragma once

#include <QLabel>
#include <QSizeF>

class QMessageBox;
class QTextLayout;

class MessageText : public QLabel {
 public:
  MessageText(const QString& text, QWidget* parent);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // As wide as the text on one line, up to a comfortable line length that
  // leaves the box well inside the screen; as high as that width needs.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int ComfortableWidth() const;
  // Lays the text out in lines at most width wide; the size it takes.
  QSizeF Lay(QTextLayout& layout, int width) const;
};

// Puts a MessageText where the box's own label stands. That label stays,
// hidden, with the same text: the box copies it to the clipboard (Ctrl+C, on
// Windows) and tells it to screen readers as the box's text. Qt offers no
// public way to the label, only its object name (qt_msgbox_label, in
// qmessagebox.cpp; 6.4.2 and 6.8.2); where a box has no child of that name,
// its own label is left to show the text.
void ShowWholeText(QMessageBox& box);
