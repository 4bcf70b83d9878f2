/*
 * Turns a script error report into a platform message box, and the button pressed into a number
 * from 1 to 5. SetText stores the report with carriage returns, which Show strips again for the
 * box. The check box state goes in with the request and comes back into m_checked, so it carries
 * over to the next Show.
 */
#include "app/RuntimeErrorDialog.h"

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "display/MainCamera.h"
#include "platform/MessageBox.h"

void RuntimeErrorDialog::SetText(const std::string& message) {
    m_text.clear();
    for (char c : message) {
        // A report that already holds "\r\n" gets a second '\r' here; Show drops both.
        if (c == '\n')
            m_text += '\r';
        m_text += c;
    }
}

int RuntimeErrorDialog::Show(HWND parent) {
    Catalogue& catalogue = theCatalogue();
    platform::MessageBoxRequest request;
    request.caption = catalogue.Get("system_title", systemTitleCaption);
    // The platform's box shows plain line ends.
    for (char c : m_text)
        if (c != '\r')
            request.text += c;
    request.checkBox = platform::MessageBoxCheckBox{catalogue.Get("runtime_error", runtimeErrorShowAgent), m_checked,
                                                    m_checkBoxEnabled};
    request.owner = parent;
    request.icon = platform::MessageBoxIcon::Error;
    // Left to right as the dialog places them.
    request.buttons = {
        {platform::DialogAnswer::Ok, catalogue.Get("runtime_error", runtimeErrorStopScript), true, false},
        {platform::DialogAnswer::Abort, catalogue.Get("runtime_error", runtimeErrorKillAgent), false, false},
        {platform::DialogAnswer::No, catalogue.Get("runtime_error", runtimeErrorPauseAgent), false, false},
        {platform::DialogAnswer::Continue, catalogue.Get("runtime_error", runtimeErrorIgnore), false, true},
        {platform::DialogAnswer::Quit, catalogue.Get("runtime_error", runtimeErrorPauseGame), false, false},
    };
    request.headlessAnswer = platform::DialogAnswer::Continue;
    // Every caption lookup is done by now, so one that throws cannot leave the camera prepared
    // without its EndMessageBox.
    theMainCamera().PrepareForMessageBox();
    const platform::MessageBoxResult result = platform::ShowMessageBoxWithCheckBox(request);
    theMainCamera().EndMessageBox();
    m_checked = result.checked;
    switch (result.answer) {
    case platform::DialogAnswer::No: return 2;
    case platform::DialogAnswer::Abort: return 3;
    case platform::DialogAnswer::Quit: return 4;
    case platform::DialogAnswer::Ok: return 5;
    // Continue lands here along with any answer not listed, so an unexpected one counts as
    // ignoring the error.
    default: return 1;
    }
}
