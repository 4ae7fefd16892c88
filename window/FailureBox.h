// The box a failure is shown in: the failure's text, the program's title,
// OK and a stop icon, standing centred over the window the failure came
// from, with its text in lines that fit the screen however long a path it
// names (MessageText.h). Runs until the box is answered.
#pragma once

class QString;
class QWidget;

void ShowFailureBox(QWidget* window, const QString& title, const QString& text);
