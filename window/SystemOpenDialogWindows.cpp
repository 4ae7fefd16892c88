#include "SystemOpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <windows.h>
#include <shobjidl.h>

// Windows' own dialog, run here through COM rather than through Qt's
// QFileDialog: Qt's platform plugin always hands the system's dialog a
// title, the QFileDialog's, which is empty for a dialog of the system
// (QWindowsFileDialogHelper::createNativeDialog in qwindowsdialoghelpers.cpp
// calls IFileDialog::SetTitle whatever it is; 6.4.2 and 6.8.2), and the
// dialog then shows that empty title in place of its own. Run here, it keeps the system's
// title and, until a file has been accepted, its starting folder.

namespace {

// One reference to a COM object, released when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (object_) object_->Release();
  }
  Interface* operator->() const { return object_; }
  Interface* Get() const { return object_; }
  Interface** Out() { return &object_; }

 private:
  Interface* object_ = nullptr;
};

// COM on this thread for as long as it lives. Qt's platform plugin has it
// started already on the window's thread, so this only counts it up.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (started_) ::CoUninitialize();
  }

 private:
  bool started_;
};

std::wstring Wide(const QString& text) { return QDir::toNativeSeparators(text).toStdWString(); }

// A step of the dialog that fails, which none is known to, is reported
// with the system's reason.
void Check(HRESULT result) {
  if (FAILED(result)) {
    throw std::runtime_error("Cannot show the file dialog: " +
                             std::system_category().message(static_cast<int>(result)));
  }
}

// While the system's dialog is up, Qt takes its own windows as blocked, as
// under a modal dialog of its own: a hidden modal widget stands in for the
// system's, as QFileDialog::setVisible has one for a platform's dialog (a
// shown widget that is not on screen joins Qt's modal windows in
// QWidgetPrivate::show_sys; 6.4.2 and 6.8.2). So no drop that Qt takes
// reaches the window.
class QtSeesAModalDialog {
 public:
  explicit QtSeesAModalDialog(QWidget* owner)
      : standIn_(owner ? owner->window() : nullptr, Qt::Dialog) {
    standIn_.setAttribute(Qt::WA_DontShowOnScreen);
    standIn_.setWindowModality(Qt::ApplicationModal);
    standIn_.show();
  }

 private:
  QWidget standIn_;
};

}  // namespace

std::optional<QString> RunSystemOpenDialog(QWidget* owner, const QList<FileFilter>& filters,
                                           const QString& offered) {
  const ComApartment com;
  ComPtr<IFileOpenDialog> dialog;
  Check(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Out())));

  // A typed name need not exist; only files of the file system, which the
  // load opens, can be picked.
  FILEOPENDIALOGOPTIONS options = 0;
  Check(dialog->GetOptions(&options));
  Check(dialog->SetOptions((options & ~FOS_FILEMUSTEXIST) | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM |
                           FOS_NOCHANGEDIR));

  std::vector<std::pair<std::wstring, std::wstring>> texts;
  for (const FileFilter& filter : filters) {
    texts.emplace_back(filter.description.toStdWString(), filter.patterns.toStdWString());
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const auto& [description, patterns] : texts) specs.push_back({description.c_str(), patterns.c_str()});
  if (!specs.empty()) {
    Check(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data()));
    Check(dialog->SetFileTypeIndex(1));
  }

  // The path accepted before, in its own folder; a folder that has gone
  // leaves the system's own starting folder.
  if (!offered.isEmpty()) {
    const QFileInfo path(offered);
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(::SHCreateItemFromParsingName(Wide(path.absolutePath()).c_str(), nullptr,
                                                IID_PPV_ARGS(folder.Out())))) {
      dialog->SetFolder(folder.Get());
    }
    dialog->SetFileName(Wide(path.fileName()).c_str());
  }

  const HWND window = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
  HRESULT shown = S_OK;
  {
    const QtSeesAModalDialog modal(owner);
    shown = dialog->Show(window);  // runs the system's modal loop until the dialog goes
  }
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  Check(shown);

  ComPtr<IShellItem> picked;
  Check(dialog->GetResult(picked.Out()));
  PWSTR name = nullptr;
  Check(picked->GetDisplayName(SIGDN_FILESYSPATH, &name));
  const QString accepted = QString::fromWCharArray(name);
  ::CoTaskMemFree(name);
  return QDir::cleanPath(accepted);
}
