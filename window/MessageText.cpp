/*
 * Measures and paints a message through one line-breaking routine, so the height reported to the
 * layout matches the lines drawn. Each size query or paint builds a fresh QTextLayout from the
 * current text and font, and nothing is cached between them. The last function swaps such a label
 * into a message box's layout.
 */
#include "MessageText.h"

#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounding up keeps a fractional size from clipping the last line or forcing an extra wrap.
int Ceil(qreal value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

MessageText::MessageText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
}

int MessageText::heightForWidth(int width) const {
  QTextLayout layout;
  const QMargins margins = contentsMargins();
  return Ceil(Lay(layout, width - margins.left() - margins.right()).height()) + margins.top() +
         margins.bottom();
}

QSize MessageText::sizeHint() const {
  QTextLayout layout;
  // With practically unlimited width only the message's own newlines break it, so this is its
  // widest line.
  const int oneLine = Ceil(Lay(layout, std::numeric_limits<int>::max() / 2).width());
  const int margins = contentsMargins().left() + contentsMargins().right();
  const int width = std::min(oneLine, ComfortableWidth()) + margins;
  return {width, heightForWidth(width)};
}

void MessageText::paintEvent(QPaintEvent*) {
  const QRect area = contentsRect();
  QTextLayout layout;
  const qreal height = Lay(layout, area.width()).height();
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  // Centred from top to bottom, as Qt's own message text is.
  layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
}

int MessageText::ComfortableWidth() const {
  const QScreen* where = screen();
  const int half = where ? where->availableGeometry().width() / 2 : 500;
  // With 8-pixel average characters on a 1920-pixel screen, this is min(480, 960) = 480.
  return std::min(fontMetrics().averageCharWidth() * 60, half);
}

QSizeF MessageText::Lay(QTextLayout& layout, int width) const {
  QString shown = text();
  // QTextLayout breaks at line separators, not at '\n'; only this copy changes.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(shown);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  qreal height = 0;
  qreal widest = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Margins wider than the label would make the width negative.
    line.setLineWidth(std::max(width, 1));
    line.setPosition(QPointF(0, height));
    height += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  return {widest, height};
}

void ShowWholeText(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || !box.layout()) return;
  auto* shown = new MessageText(box.text(), &box);
  // replaceWidget hands back the old layout item, which the caller owns; deleting it leaves the
  // label alive.
  delete box.layout()->replaceWidget(label, shown);
  label->hide();
}
