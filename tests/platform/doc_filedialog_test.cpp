// The open dialog as File > Open Settings makes it: the last settings file's full path as
// the file name and its folder as the initial folder. The toolkit's dialog opens in that
// folder with the file's name in its name field, wherever the file lies.
#include "platform/afx.h"
#include "platform/doc_filedialog.h"
#include "platform/gui_internal.h"
#include "tests/support/test_folder.h"
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Shown {
    std::string folder, name;
};

// Runs the dialog and reads what it shows before closing it.
Shown ShowAndRead(CFileDialog& dlg)
{
    Shown shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                shown.folder = d->directory().absolutePath().toStdString();
                if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit"))
                    shown.name = edit->text().toStdString();
                d->reject();
            }
    });
    poll.start(20);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    return shown;
}

}  // namespace

TEST(FileDialog, OpenSettingsShowsTheLastFilesNameInItsFolder)
{
    NXEnsureApplication();
    const std::string root = MakeTestFolder("nx_filedialog_");
    ASSERT_FALSE(root.empty());
    const std::filesystem::path own = std::filesystem::path(root) / "Evening.NX3";
    const std::filesystem::path program = std::filesystem::path(root) / "program";
    std::filesystem::create_directories(program);
    std::ofstream(own) << "x";
    std::ofstream(program / "Default.NX3") << "x";
    const struct {
        const char* what;
        std::filesystem::path last;   // the settings file last opened
    } rows[] = {
        {"the user's own settings file", own},
        {"the default settings, the program started from another folder", program / "Default.NX3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string last = r.last.string(), folder = r.last.parent_path().string() + "/";
        CFileDialog dlg(TRUE, nullptr, last.c_str(), OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        "NX3 files (*.nx3)|*.NX3|All Nimbolux files (*.nx?)|*.NX?||");
        dlg.m_ofn.lpstrInitialDir = folder.c_str();
        const Shown shown = ShowAndRead(dlg);
        EXPECT_EQ(shown.folder, r.last.parent_path().string());
        EXPECT_EQ(shown.name, r.last.filename().string());
    }
    std::filesystem::remove_all(root);
}
