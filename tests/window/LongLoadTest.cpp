// Open of a file that takes long to read: the busy cursor, the window
// painted first, the progress dialog with its Cancel, and no handler of the
// window running meanwhile. The read is made slow on the load's clock, on
// which every piece of it takes 200 ms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QAccessible>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "FailedLoads.h"
#include "ReadoutText.h"
#include "SparseFile.h"
#include "TApplication.h"
#include "TempDir.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

constexpr std::uint32_t kMiB = 1u << 20;
constexpr std::uint32_t kFileSize = 24 * kMiB;  // six pieces of the read

std::optional<Qt::CursorShape> OverrideCursor() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

QProgressDialog* ShownProgress() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<QProgressDialog*>(window);
    if (progress && progress->isVisible()) return progress;
  }
  return nullptr;
}

// Whether the events posted until now have reached their receivers: they
// go in the order posted, so they have once one posted after them has.
bool EveryPostedEventDelivered() {
  bool delivered = false;
  QMetaObject::invokeMethod(qApp, [&delivered] { delivered = true; }, Qt::QueuedConnection);
  return QTest::qWaitFor([&delivered] { return delivered; });
}

class LongLoadTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    if (HasFatalFailure()) return;
    form->SetLoadClockForTesting([this] {
      const int reading = readings++;
      if (during) during(reading);
      return reading * pieceMs;
    });
  }

  void Open(const std::string& path) {
    form->OpenDialog1->SetRunnerForTesting([this, path](const TOpenDialog&) {
      ++dialogsRun;
      if (dialogClosing) dialogClosing();
      return std::optional(QString::fromStdString(path));
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
  }
  void Draw() { QTest::mouseClick(form->Button2, Qt::LeftButton); }

  // Where a control's point lies in the window, as the window system tells it.
  QPoint InWindow(const QWidget* control, QPoint at) const { return control->mapTo(form.get(), at); }
  QPoint InWindow(const QWidget* control) const { return InWindow(control, control->rect().center()); }

  // A click that reaches the window while the program is busy: queued until
  // the program next takes events.
  void QueueClick(QPoint at) const {
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const auto buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(form->windowHandle(),
                                  new QMouseEvent(type, at, form->mapToGlobal(at), Qt::LeftButton,
                                                  buttons, Qt::NoModifier));
    }
  }

  TempDir dir;
  int readings = 0;     // of the load's clock: one as the read starts, one after each piece
  std::int64_t pieceMs = 200;
  std::function<void(int reading)> during;
  std::function<void()> dialogClosing;
  int dialogsRun = 0;
};

TEST_F(LongLoadTest, ProgressShowsAfterHalfASecondWithHowMuchIsRead) {
  const auto bytes = CountingBytes(kFileSize);
  const auto path = dir.Write("data.bin", bytes);
  std::vector<std::string> shown;
  std::vector<std::optional<Qt::CursorShape>> cursors;
  during = [&](int) {
    const QProgressDialog* progress = ShownProgress();
    shown.push_back(progress ? progress->labelText().toStdString() : "");
    cursors.push_back(OverrideCursor());
    if (!progress) return;
    const auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_FALSE(progress->windowTitle().contains("data")) << "the file's name is shown nowhere";
  };
  Open(path);

  // Readings at 0, 200 and 400 ms, then 600: the dialog comes up after that
  // piece, the third.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", "", "Reading 12 of 24 MiB",
                                             "Reading 16 of 24 MiB", "Reading 20 of 24 MiB"}));
  EXPECT_EQ(cursors, decltype(cursors)(shown.size(), Qt::WaitCursor)) << "busy throughout";
  EXPECT_EQ(ShownProgress(), nullptr);
  EXPECT_EQ(OverrideCursor(), std::nullopt);
  ASSERT_EQ(form->LoadedSize(), kFileSize);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
}

TEST_F(LongLoadTest, QuickLoadShowsNoProgress) {
  pieceMs = 0;
  bool progressShown = false;
  during = [&](int) { progressShown = progressShown || ShownProgress(); };
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));
  EXPECT_EQ(readings, 7);
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(form->LoadedSize(), kFileSize);
}

struct CancelCase {
  const char* name;
  void (*cancel)(QProgressDialog&);
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class CancelTest : public LongLoadTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, EndsTheOpenWithNoDataNoMessageAndTheNewRange) {
  Open(dir.Write("small.bin", CountingBytes(100)));
  ASSERT_EQ(form->ScrollBar1->maximum(), 1024);
  readings = 0;
  during = [&](int reading) {
    if (reading != 4) return;
    GetParam().cancel(*ShownProgress());
    // A click that comes with the cancel still finds the window held.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, InWindow(form->Button2));
  };
  const auto path = dir.Write("data.bin", CountingBytes(kFileSize));
  const auto message = AnswerMessageBox([&] { Open(path); });

  EXPECT_FALSE(message.has_value()) << "no message";
  EXPECT_EQ(readings, 5) << "nothing is read after the cancel";
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  EXPECT_EQ(form->ScrollBar1->maximum(), static_cast<int>(kFileSize >> 8));
  EXPECT_EQ(ShownProgress(), nullptr);
  EXPECT_EQ(OverrideCursor(), std::nullopt);
  EXPECT_EQ(form->Label1->text(), "Label1") << "Draw ran inside the load";
  Draw();
  EXPECT_EQ(form->Label1->text(), "0x00000000");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(
        CancelCase{"button",
                   [](QProgressDialog& d) {
                     QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);
                   }},
        CancelCase{"escape", [](QProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        CancelCase{"close", [](QProgressDialog& d) { d.windowHandle()->close(); }}),
    [](const auto& test) { return std::string(test.param.name); });

// The window system's request to close the main window, taken when the
// program next takes events.
void QueueCloseOf(QWidget& window) {
  QWindow* handle = window.windowHandle();
  QMetaObject::invokeMethod(handle, [handle] { handle->close(); }, Qt::QueuedConnection);
}

struct CloseCase {
  const char* name;
  int closedAt;       // the reading of the load's clock at which the close comes
  int readingsTaken;  // by the load's end
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseDuringTheLoadTest : public LongLoadTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringTheLoadTest, StopsTheReadAsCancelDoesAndClosesTheWindowAfterTheOpen) {
  Open(dir.Write("small.bin", CountingBytes(100)));
  readings = 0;
  std::vector<bool> shownDuringTheLoad;
  during = [&](int reading) {
    shownDuringTheLoad.push_back(form->isVisible());
    if (reading != GetParam().closedAt) return;
    QueueCloseOf(*form);
    // A click that comes with the close runs no handler, then or later.
    QueueClick(InWindow(form->Button2));
  };
  const auto path = dir.Write("data.bin", CountingBytes(kFileSize));
  const auto message = AnswerMessageBox([&] { Open(path); });

  EXPECT_FALSE(message.has_value()) << "no message";
  EXPECT_EQ(readings, GetParam().readingsTaken) << "the read went on after the close";
  EXPECT_EQ(shownDuringTheLoad, std::vector<bool>(readings, true)) << "closed inside the load";
  EXPECT_FALSE(form->isVisible()) << "the window stayed";
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  EXPECT_EQ(form->ScrollBar1->maximum(), static_cast<int>(kFileSize >> 8));
  EXPECT_EQ(ShownProgress(), nullptr);
  EXPECT_EQ(OverrideCursor(), std::nullopt);
  ASSERT_TRUE(EveryPostedEventDelivered());
  EXPECT_EQ(form->Label1->text(), "Label1") << "Draw ran";
}

// Events are first taken once the progress shows, after the reading at
// 600 ms: a close that comes before waits for it, and nothing more is read.
INSTANTIATE_TEST_SUITE_P(Moments, CloseDuringTheLoadTest,
                         ::testing::Values(CloseCase{"while_the_progress_shows", 4, 5},
                                           CloseCase{"before_the_progress_shows", 1, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LongLoadTest, CloseDuringAQuickLoadClosesTheWindowAfterIt) {
  pieceMs = 0;
  during = [&](int reading) {
    if (reading == 1) QueueCloseOf(*form);
  };
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));
  EXPECT_EQ(readings, 7);
  EXPECT_EQ(form->LoadedSize(), kFileSize) << "a load that takes no events is not stopped";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); })) << "the close was lost";
}

// What the user can see of the handlers: a nested Open runs the file dialog
// again, a redraw writes the label, a move of a bar moves it.
struct Handlers {
  int dialogsRun;
  QString label;
  int coarse, fine;
  bool operator==(const Handlers&) const = default;
};

void PrintTo(const Handlers& h, std::ostream* out) {
  *out << "dialogs " << h.dialogsRun << ", label " << h.label.toStdString() << ", bars "
       << h.coarse << " " << h.fine;
}

TEST_F(LongLoadTest, InputToTheWindowDuringTheLoadRunsNoHandler) {
  const auto seen = [&] {
    return Handlers{dialogsRun, form->Label1->text(), form->ScrollBar1->value(),
                    form->ScrollBar2->value()};
  };
  const auto untouched = Handlers{1, "Label1", 0, 0};
  const auto clickTargets = {
      InWindow(form->Button2), InWindow(form->Button1),
      InWindow(form->ScrollBar1, PartOf(form->ScrollBar1, QStyle::SC_ScrollBarAddLine)),
      InWindow(form->ScrollBar2, PartOf(form->ScrollBar2, QStyle::SC_ScrollBarAddPage))};
  EXPECT_EQ(seen(), (Handlers{0, "Label1", 0, 0}));
  std::vector<Handlers> duringLoad;
  during = [&](int reading) {
    if (reading == 1) {
      // Clicks made before the progress shows wait for the program.
      for (const QPoint at : clickTargets) QueueClick(at);
    } else if (reading == 4) {
      // While it shows, input goes through the window system as a user's.
      for (const QPoint at : clickTargets) QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
    }
    duringLoad.push_back(seen());
  };
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));

  EXPECT_EQ(duringLoad, std::vector<Handlers>(7, untouched));
  ASSERT_TRUE(EveryPostedEventDelivered());
  EXPECT_EQ(seen(), untouched) << "nor after it";
  EXPECT_EQ(form->LoadedSize(), kFileSize);
}

// A timer that comes due while the file is read, as a future one of the
// window's might, runs no handler then or later: RunHandler holds every
// handler back inside a load. Once the load is over, the same slot runs.
TEST_F(LongLoadTest, ATimerThatFiresDuringTheLoadRunsNoHandler) {
  QTimer timer;
  timer.setSingleShot(true);
  int fired = 0;
  const auto draw = Handler(form.get(), &TForm1::Button2Click);
  QObject::connect(&timer, &QTimer::timeout, form.get(), [&] {
    ++fired;
    draw();
  });
  std::vector<int> firedDuringLoad;
  during = [&](int reading) {
    if (reading == 1) timer.start(0);  // due at once, taken once the progress shows
    firedDuringLoad.push_back(fired);
  };
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));

  EXPECT_EQ(firedDuringLoad, (std::vector<int>{0, 0, 0, 0, 1, 1, 1})) << "the timer did not fire in the load";
  EXPECT_EQ(form->Label1->text().toStdString(), "Label1") << "Draw ran inside the load";
  EXPECT_EQ(form->LoadedSize(), kFileSize);
  ASSERT_TRUE(EveryPostedEventDelivered());
  EXPECT_EQ(form->Label1->text().toStdString(), "Label1") << "Draw ran after the load";
  timer.start(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 2; })) << "the timer did not fire again";
  EXPECT_EQ(form->Label1->text().toStdString(), "0x00000000") << "Draw did not run once the load was over";
}

// Keys, the wheel, a dropped file and the pointer on the picture while the
// progress shows, through the window system as a user's: the control that
// had the focus (Open File, as it was clicked) takes no key, no bar moves,
// no file is taken, the picture tells no pixel, and the focus is back on
// Open File once the load is over.
TEST_F(LongLoadTest, KeysTheWheelAndADropDuringTheLoadRunNoHandler) {
  const auto path = dir.Write("data.bin", CountingBytes(kFileSize));
  const QString dropped = QString::fromStdString(dir.Write("dropped.bin", CountingBytes(100)));
  std::vector<int> dialogsDuringLoad;
  bool dropTaken = true;
  bool pictureTold = true;
  during = [&](int reading) {
    if (reading == 4) {
      QWindow* window = form->windowHandle();
      for (const auto key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Down, Qt::Key_End, Qt::Key_Tab}) {
        QTest::keyClick(window, key);
      }
      for (QWidget* over : std::initializer_list<QWidget*>{form->Image1, form->ScrollBar1, form->ScrollBar2}) {
        const QPointF at = over->mapTo(form.get(), QPointF(over->rect().center()));
        QWheelEvent wheel(at, form->mapToGlobal(at), QPoint(), {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
      }
      dropTaken = DragAndDrop(*form, *Urls({QUrl::fromLocalFile(dropped)})).accepted;
      const QPoint onPicture = InWindow(form->Image1, {37, 5});
      QEnterEvent enter(onPicture, onPicture, form->mapToGlobal(onPicture));
      QCoreApplication::sendEvent(window, &enter);
      QTest::mouseMove(window, onPicture + QPoint(1, 0));
      // The readout tells a pixel at once, as the pointer comes.
      pictureTold = QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Description) !=
                    QLatin1String(kPictureAsAWhole);
    }
    dialogsDuringLoad.push_back(dialogsRun);
  };
  Open(path);

  EXPECT_FALSE(dropTaken) << "a file was taken during the load";
  EXPECT_FALSE(pictureTold) << "the picture told a pixel during the load";
  EXPECT_EQ(dialogsDuringLoad, std::vector<int>(7, 1));
  ASSERT_TRUE(EveryPostedEventDelivered());
  EXPECT_EQ(dialogsRun, 1) << "Open ran again";
  EXPECT_EQ(form->Label1->text(), "Label1") << "a redraw ran";
  EXPECT_EQ(form->ScrollBar1->value(), 0);
  EXPECT_EQ(form->ScrollBar2->value(), 0);
  EXPECT_EQ(form->LoadedSize(), kFileSize) << "another file was loaded";
  EXPECT_EQ(form->OpenDialog1->FileName().toStdString(), path);
  EXPECT_EQ(form->focusWidget(), form->Button1) << "the focus is not where it was";
}

TEST_F(LongLoadTest, ClicksDuringAQuickLoadWaitForItsEnd) {
  pieceMs = 0;
  // One as the file dialog closes, one while the file is read.
  dialogClosing = [&] { QueueClick(InWindow(form->Button2)); };
  std::vector<QString> labels;
  during = [&](int reading) {
    if (reading == 1) QueueClick(InWindow(form->Button2));
    labels.push_back(form->Label1->text());
  };
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));
  EXPECT_EQ(labels, std::vector<QString>(7, "Label1"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label1->text() == "0x00000000"; }))
      << "Draw did not run after the Open";
}

// The moment just before the read: Open asks for the block then.
struct BeforeTheRead {
  int paints = -1;
  std::optional<Qt::CursorShape> cursor;
};
BeforeTheRead beforeTheRead;
int paints = 0;

std::uint8_t* NoticeTheMomentBeforeTheRead(std::uint32_t size) noexcept {
  beforeTheRead = {paints, OverrideCursor()};
  return viewer::AllocateBlock(size);
}

// Calls notice(object) for each event of the given type that reaches it.
class EventWatch : public QObject {
 public:
  EventWatch(QEvent::Type type, std::function<void(QObject*)> notice)
      : type_(type), notice_(std::move(notice)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == type_) notice_(object);
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void(QObject*)> notice_;
};

TEST_F(LongLoadTest, WindowIsPaintedBusyBeforeTheReadStarts) {
  EventWatch counter(QEvent::Paint, [](QObject*) { ++paints; });
  form->Button2->installEventFilter(&counter);
  int paintsWithTheDialogUp = -1;
  form->OpenDialog1->SetRunnerForTesting([&](const TOpenDialog&) {
    // Closing the dialog leaves the window to be painted.
    form->Button2->update();
    paintsWithTheDialogUp = paints;
    return std::optional(QString::fromStdString(dir.Write("data.bin", CountingBytes(kFileSize))));
  });
  form->SetBlockAllocatorForTesting(NoticeTheMomentBeforeTheRead);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_GT(beforeTheRead.paints, paintsWithTheDialogUp) << "not painted";
  EXPECT_EQ(beforeTheRead.cursor, Qt::WaitCursor);
  EXPECT_EQ(form->LoadedSize(), kFileSize);
}

// A regular file of length 0 whose first read fails.
constexpr const char* kUnreadable = "/proc/self/mem";

TEST_F(LongLoadTest, ReadThatFailsIsReportedAndLeavesNoDataButTheNewRange) {
  Open(dir.Write("data.bin", CountingBytes(kFileSize)));
  ASSERT_EQ(form->ScrollBar1->maximum(), static_cast<int>(kFileSize >> 8));
  const auto message = AnswerMessageBox([&] { Open(kUnreadable); });
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "Cannot read \"/proc/self/mem\": Input/output error.");
  EXPECT_EQ(message->icon, QMessageBox::Critical);
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
  EXPECT_EQ(form->ScrollBar1->maximum(), 1024) << "the range of the block that was to be read";
  EXPECT_EQ(ShownProgress(), nullptr);
  // The program carries on.
  Draw();
  EXPECT_EQ(form->Label1->text(), "0x00000000");
}

struct FailureCase {
  const char* name;
  bool refuseMemory;
  std::string (*make)(const TempDir&);
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailedLoadTest : public LongLoadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedLoadTest, RestoresTheCursorBeforeTheMessage) {
  if (GetParam().refuseMemory) form->SetBlockAllocatorForTesting(NoMemory);
  std::optional<Qt::CursorShape> cursorAtStart;
  during = [&](int reading) {
    if (reading == 0) cursorAtStart = OverrideCursor();
  };
  std::optional<Qt::CursorShape> cursorAtMessage = Qt::BlankCursor;
  EventWatch shows(QEvent::Show, [&](QObject* shown) {
    if (qobject_cast<QMessageBox*>(shown)) cursorAtMessage = OverrideCursor();
  });
  qApp->installEventFilter(&shows);
  const std::string path = GetParam().make(dir);
  const auto message = AnswerMessageBox([&] { Open(path); });
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(cursorAtStart, Qt::WaitCursor);
  EXPECT_EQ(cursorAtMessage, std::nullopt);
  EXPECT_EQ(OverrideCursor(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FailedLoadTest,
    ::testing::Values(
        FailureCase{"out_of_memory", true,
                    [](const TempDir& d) { return d.Write("data.bin", CountingBytes(kFileSize)); }},
        FailureCase{"missing", false,
                    [](const TempDir& d) { return (d.path() / "none.bin").string(); }},
        FailureCase{"unreadable", false, [](const TempDir&) { return std::string(kUnreadable); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LongLoadTest, FileOfFourGiBOrMoreSetsTheRangeForItsFirst0xFFFFFFFFBytes) {
  const auto file = SparseFile::Make(0x140000000);  // 5 GiB
  if (!file) GTEST_SKIP() << "the system makes no sparse file in memory";
  form->SetBlockAllocatorForTesting(NoMemory);
  const auto message = AnswerMessageBox([&] { Open(file->path()); });
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "Out of memory.");
  EXPECT_EQ(form->ScrollBar1->maximum(), 0xFFFFFF);
  EXPECT_EQ(form->LoadedData(), nullptr);
}

}  // namespace
