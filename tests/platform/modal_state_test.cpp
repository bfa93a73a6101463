// The modal state of a modal dialog or message box: the main window and every top-level
// window it owns are disabled while it runs and take no close; afterwards exactly the
// windows it disabled are enabled again, nested dialogs giving their windows back in turn.
#include "platform/afx.h"
#include "platform/doc_dialog.h"
#include "platform/gui_internal.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs `step` from inside the modal loop that runs next, through a timer of a window no
// modal state touches.
class Stepper {
public:
    Stepper()
    {
        m_wnd.CreateEx(0, AfxRegisterWndClass(0), "stepper", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        s_self = this;
    }
    ~Stepper()
    {
        s_self = nullptr;
        m_wnd.DestroyWindow();
    }
    void After(int ms, std::function<void()> step)
    {
        m_step = std::move(step);
        ::SetTimer(m_wnd.GetSafeHwnd(), 1, UINT(ms), Fire);
    }
    HWND Window() const { return m_wnd.GetSafeHwnd(); }

private:
    static void Fire(HWND h, UINT, UINT id, DWORD)
    {
        ::KillTimer(h, id);
        if (s_self && s_self->m_step) {
            std::function<void()> step = std::move(s_self->m_step);
            s_self->m_step = nullptr;
            step();
        }
    }
    CWnd m_wnd;
    std::function<void()> m_step;
    static Stepper* s_self;
};
Stepper* Stepper::s_self = nullptr;

// A top-level pop-up owned by `owner` (none: a window of its own).
std::unique_ptr<CWnd> Popup(const char* name, CWnd* owner, DWORD extra = 0)
{
    auto w = std::make_unique<CWnd>();
    w->CreateEx(0, AfxRegisterWndClass(0), name, WS_POPUP | WS_CAPTION | WS_VISIBLE | extra, 40, 40, 120, 80,
                owner ? owner->GetSafeHwnd() : nullptr, nullptr);
    return w;
}

bool Enabled(HWND h) { return ::IsWindow(h) && ::IsWindowEnabled(h); }
// Whether the toolkit lets the window take input (a window of ours may be enabled in name
// only when the toolkit disabled it with its owner).
bool TakesInput(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w && w->widget && w->widget->isEnabled();
}

// A window manager's close, as the title bar's close button asks for it.
void CloseAsTheWindowManager(HWND h)
{
    if (NXWindowHandle* w = NXWin(h))
        w->widget->close();
}

// The main window of a program, whose close ends the program: its window goes and the
// windows it owns with it.
class MainFrame : public CFrameWnd {
public:
    bool closed = false;

protected:
    afx_msg void OnClose()
    {
        closed = true;
        DestroyWindow();
    }
    void PostNcDestroy() override {}   // the test deletes it
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// A window whose close reaches the main window, as the panels' column's does.
class Column : public CWnd {
protected:
    afx_msg void OnClose()
    {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_CLOSE);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Column, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class ModalState : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = new MainFrame;
        ASSERT_TRUE(main->CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                   nullptr));
        app.m_pMainWnd = main;
        column = new Column;
        ASSERT_TRUE(column->CreateEx(0, AfxRegisterWndClass(0), "column", WS_POPUP | WS_VISIBLE, 0, 40, 60, 200,
                                     main->GetSafeHwnd(), nullptr));
        home = Popup("home", main);
        book = Popup("book", home.get());   // owned at the second step
        disabledBefore = Popup("disabled before", main, WS_DISABLED);
        stranger = Popup("stranger", nullptr);
        mainWindow = main->GetSafeHwnd();
    }
    void TearDown() override
    {
        // No longer the application's main window first: destroying that one would post the
        // end of the message loop, left waiting for whatever case runs next.
        app.m_pMainWnd = nullptr;
        for (std::unique_ptr<CWnd>* w : {&book, &home, &disabledBefore, &stranger})
            if ((*w)->GetSafeHwnd())
                (*w)->DestroyWindow();
        if (::IsWindow(column->GetSafeHwnd()))
            column->DestroyWindow();
        delete column;
        if (::IsWindow(mainWindow))
            main->DestroyWindow();
        delete main;
        app.m_pMainWnd = nullptr;
    }
    // Whether each window takes input now, by name.
    std::map<std::string, bool> Now()
    {
        std::map<std::string, bool> out;
        for (auto [name, h] : {std::pair<const char*, HWND>{"main", mainWindow},
                               {"column", column->GetSafeHwnd()},
                               {"home", home->GetSafeHwnd()},
                               {"book", book->GetSafeHwnd()},
                               {"disabled before", disabledBefore->GetSafeHwnd()},
                               {"stranger", stranger->GetSafeHwnd()}})
            out[name] = Enabled(h) && TakesInput(h);
        return out;
    }

    CWinApp app{"modal state test"};
    MainFrame* main = nullptr;
    HWND mainWindow = nullptr;
    Column* column = nullptr;
    std::unique_ptr<CWnd> home, book, disabledBefore, stranger;
    Stepper stepper;
};

using Enablement = std::map<std::string, bool>;
const Enablement kAllButTheDisabledOne = {{"main", true},  {"column", true},           {"home", true},
                                      {"book", true},  {"disabled before", false}, {"stranger", true}};
const Enablement kOnlyTheStranger = {{"main", false}, {"column", false},          {"home", false},
                                 {"book", false}, {"disabled before", false}, {"stranger", true}};

}  // namespace

TEST_F(ModalState, AModalDialogDisablesTheMainWindowAndAllItOwnsAndGivesBackWhatItTook)
{
    ASSERT_EQ(Now(), kAllButTheDisabledOne);
    CDialog dialog(static_cast<LPCSTR>(nullptr), home.get());
    Enablement during;
    bool dialogTakesInput = false;
    std::unique_ptr<CWnd> madeDuring;
    stepper.After(30, [&] {
        during = Now();
        dialogTakesInput = Enabled(dialog.GetSafeHwnd()) && TakesInput(dialog.GetSafeHwnd());
        // A window made while the dialog runs is none of its business.
        madeDuring = Popup("made during", main);
        ::EnableWindow(madeDuring->GetSafeHwnd(), FALSE);
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(during, kOnlyTheStranger);
    EXPECT_TRUE(dialogTakesInput) << "the dialog itself was disabled";
    EXPECT_EQ(Now(), kAllButTheDisabledOne);
    EXPECT_FALSE(Enabled(madeDuring->GetSafeHwnd()));
    madeDuring->DestroyWindow();
}

TEST_F(ModalState, TheWindowManagersCloseOfAnyWindowUnderAModalDialogIsRefused)
{
    // The column's close would end the program, the main window's too; a book's would
    // close the book.
    for (const char* which : {"column", "main", "home", "book"}) {
        SCOPED_TRACE(which);
        const std::map<std::string, HWND> windows = {{"column", column->GetSafeHwnd()},
                                                     {"main", mainWindow},
                                                     {"home", home->GetSafeHwnd()},
                                                     {"book", book->GetSafeHwnd()}};
        CDialog dialog(static_cast<LPCSTR>(nullptr), main);
        bool dialogLived = false;
        stepper.After(30, [&] {
            CloseAsTheWindowManager(windows.at(which));
            QApplication::processEvents();
            dialogLived = ::IsWindow(dialog.GetSafeHwnd());
            if (dialogLived)
                dialog.EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << "the dialog went with the window closed";
        EXPECT_TRUE(dialogLived);
        EXPECT_FALSE(main->closed) << "the program ended under the dialog";
        ASSERT_TRUE(::IsWindow(mainWindow));
        for (const auto& [name, h] : windows)
            EXPECT_TRUE(::IsWindow(h)) << name << " was closed";
    }
}

TEST_F(ModalState, NestedDialogsGiveTheirWindowsBackInTurn)
{
    // An information window owned by the main window runs a dialog, whose own dialog runs
    // in turn (as the ephemerides of an object do with its information).
    std::unique_ptr<CWnd> info = Popup("info", main);
    CDialog outer(static_cast<LPCSTR>(nullptr), info.get());
    CDialog inner(static_cast<LPCSTR>(nullptr), &outer);
    bool innerOuter = true, innerInfo = true, innerMain = true, innerItself = false;
    bool afterOuter = false, afterInfo = true, afterMain = true;
    stepper.After(30, [&] {
        stepper.After(30, [&] {
            innerOuter = Enabled(outer.GetSafeHwnd());
            innerInfo = Enabled(info->GetSafeHwnd());
            innerMain = Enabled(mainWindow);
            innerItself = Enabled(inner.GetSafeHwnd()) && TakesInput(inner.GetSafeHwnd());
            inner.EndDialog(IDOK);
        });
        inner.DoModal();
        afterOuter = Enabled(outer.GetSafeHwnd()) && TakesInput(outer.GetSafeHwnd());
        afterInfo = Enabled(info->GetSafeHwnd());
        afterMain = Enabled(mainWindow);
        outer.EndDialog(IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_FALSE(innerOuter);
    EXPECT_FALSE(innerInfo);
    EXPECT_FALSE(innerMain);
    EXPECT_TRUE(innerItself);
    EXPECT_TRUE(afterOuter) << "the outer dialog stayed disabled after the inner one";
    EXPECT_FALSE(afterInfo) << "the information window took input under the outer dialog";
    EXPECT_FALSE(afterMain) << "the main window took input under the outer dialog";
    EXPECT_TRUE(Enabled(info->GetSafeHwnd()));
    EXPECT_TRUE(Enabled(mainWindow));
    info->DestroyWindow();
}

TEST_F(ModalState, AMessageBoxDisablesTheProgramsWindowsAndTheirCloseIsRefused)
{
    Enablement during;
    bool boxStayed = false;
    stepper.After(30, [&] {
        during = Now();
        CloseAsTheWindowManager(column->GetSafeHwnd());
        CloseAsTheWindowManager(mainWindow);
        QApplication::processEvents();
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        boxStayed = box != nullptr;
        if (box)
            box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(::MessageBox(mainWindow, "Save the changes?", "question", MB_YESNO), IDNO);
    EXPECT_TRUE(boxStayed);
    EXPECT_EQ(during, kOnlyTheStranger);
    EXPECT_FALSE(main->closed) << "the program ended under the box";
    EXPECT_TRUE(::IsWindow(column->GetSafeHwnd()));
    EXPECT_EQ(Now(), kAllButTheDisabledOne);
}

TEST_F(ModalState, ARefusedCloseBringsTheModalDialogOrSheetToTheFrontWithTheFocus)
{
    // The close arrives as the toolkit's own close event (no request of a window manager),
    // while a window of another program's kind is the active one: the refused close makes
    // the modal window the active one, whatever windows the closed one owns.
    for (const bool sheet : {false, true}) {
        for (const char* which : {"column", "home", "book"}) {
            SCOPED_TRACE(std::string(sheet ? "a property sheet" : "a dialog") + ", the close of the " + which);
            const std::map<std::string, HWND> windows = {
                {"column", column->GetSafeHwnd()}, {"home", home->GetSafeHwnd()}, {"book", book->GetSafeHwnd()}};
            CDialog dialog(static_cast<LPCSTR>(nullptr), main);
            CPropertySheet propertySheet("sheet", main);
            CPropertyPage page;
            propertySheet.AddPage(&page);
            CWnd& modal = sheet ? static_cast<CWnd&>(propertySheet) : static_cast<CWnd&>(dialog);
            QWidget *activeBefore = nullptr, *activeAfter = nullptr, *modalWidget = nullptr;
            stepper.After(30, [&] {
                modalWidget = NXWin(modal.GetSafeHwnd()) ? NXWin(modal.GetSafeHwnd())->widget : nullptr;
                QWidget* other = NXWin(stranger->GetSafeHwnd())->widget;
                other->activateWindow();
                QApplication::processEvents();
                activeBefore = QApplication::activeWindow();
                CloseAsTheWindowManager(windows.at(which));
                QApplication::processEvents();
                activeAfter = QApplication::activeWindow();
                if (sheet)
                    propertySheet.EndDialog(IDOK);
                else
                    dialog.EndDialog(IDOK);
            });
            EXPECT_EQ(sheet ? propertySheet.DoModal() : dialog.DoModal(), IDOK);
            ASSERT_NE(modalWidget, nullptr);
            ASSERT_EQ(activeBefore, NXWin(stranger->GetSafeHwnd())->widget) << "the other window did not take the focus";
            EXPECT_EQ(activeAfter, modalWidget) << "the modal window is not the active one";
            for (const auto& [name, h] : windows)
                EXPECT_TRUE(::IsWindow(h)) << name << " was closed";
        }
    }
}
