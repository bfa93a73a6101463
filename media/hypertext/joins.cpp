/*
 * Defines the shared join table with real modal boxes; its other members keep the header's
 * do-nothing defaults until InstallHypertext sets them.
 */
#include "media/hypertext/joins.h"
#include "media/hypertext/reminder.h"
#include "platform/afxwin.h"

namespace {

int ShowMessage(const char* text) { return AfxMessageBox(text, MB_OK); }
INT_PTR RunReminderModally(CReminderDialog& dialog) { return dialog.DoModal(); }

}  // namespace

HypertextJoins g_HypertextJoins = {
    .messageBox = ShowMessage,
    .runReminder = RunReminderModally,
};
