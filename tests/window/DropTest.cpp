// A file dropped on the window: one local file opens as Open opens it;
// anything else is refused and changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>

#include "TempDir.h"
#include "TestBytes.h"
#include "WindowHelpers.h"

using namespace testing_support;

namespace {

class DropTest : public ShownWindowTest {
 protected:
  void Open(const std::string& path) { OpenWithDialog(*form, path); }

  TempDir dir;
};

// The larger file comes first so that the bar can stand at 5000, beyond the 1024 that the smaller,
// dropped file allows. Fitting the bar to the new block must then move it, and the label and the
// bitmap show that move.
TEST_F(DropTest, OneDroppedFileOpensAsOpenDoesAndIsOfferedNextTime) {
  Open(dir.Write("big.bin", CountingBytes(0x400000)));
  form->ScrollBar1->setValue(5000);
  const QString label = form->Label1->text();
  const auto bytes = CountingBytes(0x40000);
  const QString path = QString::fromStdString(dir.Write("dropped.bin", bytes));

  const auto data = Urls({QUrl::fromLocalFile(path)});
  const DragResult result = DragAndDrop(*form, *data);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.action, Qt::CopyAction) << "a file that is only read is not moved";
  ASSERT_EQ(form->LoadedSize(), 0x40000u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
  // The bar was fitted to the new block and moved into it, with the redraw
  // that this brings while there is no data.
  EXPECT_EQ(form->ScrollBar1->maximum(), 1024);
  EXPECT_EQ(form->ScrollBar1->value(), 1024);
  EXPECT_NE(form->Label1->text(), label);
  // The address is 480 for each step of the bar: 1024 * 480 = 491520 = 0x78000, which lies past
  // the end of the 0x40000 bytes loaded.
  EXPECT_EQ(form->Label1->text(), "0x00078000");
  const Pixels afterOpen = BitmapPixels(*form);
  // ASSERT rather than EXPECT, so that a wrong row stops at its first pixel instead of failing 240
  // times.
  for (int x = 0; x < 240; ++x) ASSERT_EQ(afterOpen[static_cast<std::size_t>(x)], 0xFFDF) << x;
  EXPECT_EQ(form->windowTitle(), "Form1");

  std::vector<QString> offered;
  // The runner stands in for the dialog: it notes the name the dialog would start with and returns
  // none, so no file is picked. Separators are made native because path is compared in that form.
  form->OpenDialog1->SetRunnerForTesting([&](const TOpenDialog& dialog) -> std::optional<QString> {
    offered.push_back(QDir::toNativeSeparators(dialog.FileName()));
    return std::nullopt;
  });
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(offered, std::vector<QString>{path});
}

// Unlike in the test above, no file was open and the bar was not moved, so the label and the white
// bitmap stay as they were at the start. The 10 bytes still make a loaded size of 0x40000.
TEST_F(DropTest, ADroppedFileOpensWithoutARedraw) {
  const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(dir.Write("a.bin", CountingBytes(10))))});
  ASSERT_TRUE(DragAndDrop(*form, *data).accepted);
  EXPECT_EQ(form->LoadedSize(), 0x40000u);
  EXPECT_EQ(form->Label1->text(), "Label1");
  EXPECT_EQ(BitmapPixels(*form), WhiteFrame());
}

struct RefusedDrag {
  const char* name;
  // Called inside the test with its own folder, since the files cannot be written yet when the
  // parameters are listed. As a plain function pointer it takes only lambdas that capture nothing.
  std::unique_ptr<QMimeData> (*make)(const TempDir&);
  Qt::DropActions actions;
};

void PrintTo(const RefusedDrag& c, std::ostream* out) { *out << c.name; }

// DropTest already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class RefusedDragTest : public DropTest, public ::testing::WithParamInterface<RefusedDrag> {};

TEST_P(RefusedDragTest, IsRefusedAndChangesNothing) {
  const auto bytes = CountingBytes(0x40000);
  Open(dir.Write("kept.bin", bytes));
  const auto data = GetParam().make(dir);
  const DragResult result = DragAndDrop(*form, *data, GetParam().actions);
  EXPECT_FALSE(result.accepted);
  ASSERT_EQ(form->LoadedSize(), 0x40000u) << "the open file stays";
  // The size alone would not tell: a tiny file can load as 0x40000 too, as the 10-byte one does
  // above.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), form->LoadedData()));
  EXPECT_EQ(form->OpenDialog1->FileName().toStdString(), (dir.path() / "kept.bin").string());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, RefusedDragTest,
    ::testing::Values(
        RefusedDrag{"two_files",
                    [](const TempDir& d) {
                      // Either file alone could be opened; it is their number that is refused.
                      return Urls({QUrl::fromLocalFile(QString::fromStdString(d.Write("1.bin", {1, 2}))),
                                   QUrl::fromLocalFile(QString::fromStdString(d.Write("2.bin", {3, 4})))});
                    },
                    Qt::CopyAction},
        RefusedDrag{"remote_url",
                    [](const TempDir&) { return Urls({QUrl("https://example.org/rom.bin")}); },
                    Qt::CopyAction},
        RefusedDrag{"plain_text",
                    [](const TempDir& d) {
                      // The text is the path of a file that exists, but it is not given as a URL.
                      auto data = std::make_unique<QMimeData>();
                      data->setText(QString::fromStdString(d.Write("text.bin", {1, 2})));
                      return data;
                    },
                    Qt::CopyAction},
        RefusedDrag{"move_only",
                    [](const TempDir& d) {
                      // One local file, as in the accepted drops; only the action offered differs.
                      return Urls({QUrl::fromLocalFile(QString::fromStdString(d.Write("m.bin", {1, 2})))});
                    },
                    Qt::MoveAction}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DropTest, ADroppedFolderIsReportedAsOpenReportsIt) {
  Open(dir.Write("first.bin", CountingBytes(100)));
  const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(dir.path().string()))});
  DragResult result;
  // The drop runs inside the helper because the message box comes up during it, before DragAndDrop
  // has returned its result.
  const auto shown = AnswerMessageBox([&] { result = DragAndDrop(*form, *data); });
  EXPECT_TRUE(result.accepted) << "one local file: taken, and its failure told";
  ASSERT_TRUE(shown.has_value()) << "no message box";
  EXPECT_EQ(shown->text.toStdString(), "Cannot open \"" + dir.path().string() + "\": it is a folder.");
  EXPECT_EQ(shown->icon, QMessageBox::Critical);
  // Unlike a refused drag, a failed open also drops the file that was loaded before.
  EXPECT_EQ(form->LoadedData(), nullptr);
  EXPECT_EQ(form->LoadedSize(), 0u);
}

}  // namespace
