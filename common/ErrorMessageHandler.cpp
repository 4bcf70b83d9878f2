/*
 * Turns an error into log entries, a dialog and an action. The ways in all end in
 * ShowErrorMessage, which completes the text with MakeDialogText, writes it to the flight
 * recorder, asks the user and acts on the answer. The one shared handler object holds the
 * installed dialog and quit handler; until a dialog is installed, the platform box is used.
 * ShowLoggedMessageBox stands apart: it logs and asks, but leaves acting on the answer to its
 * caller.
 */
#include "common/ErrorMessageHandler.h"

#include "common/Catalogue.h"
#include "common/FlightRecorder.h"
#include "common/Version.h"

#include <cstdlib>

ErrorMessageHandler& theErrorMessageHandler() {
    static ErrorMessageHandler handler;
    return handler;
}

int ErrorMessageHandler::ShowStandardDialog(const std::string& title, const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = title;
    request.text = text;
    request.icon = platform::MessageBoxIcon::Error;
    request.buttons = {
        {platform::DialogAnswer::Continue, "&Continue", true, true},
        {platform::DialogAnswer::Quit, "&Quit", false, false},
        {platform::DialogAnswer::Abort, "Brutal &Abort", false, false},
    };
    request.headlessAnswer = platform::DialogAnswer::Continue;
    switch (platform::ShowMessageBox(request)) {
    case platform::DialogAnswer::Quit: return ErrorMessageHandler::Quit;
    case platform::DialogAnswer::Abort: return ErrorMessageHandler::BrutalAbort;
    default: return ErrorMessageHandler::Continue;
    }
}

std::string ErrorMessageHandler::FormatCatalogueText(const std::string& tag, int index,
                                                     std::span<const FormatArg> args) {
    // Catalogue::Get checks the tag, its count and the index.
    return FormatTextArgs(theCatalogue().Get(tag, index), args, kTextLimit);
}

std::string ErrorMessageHandler::FormatArgs(const std::string& tag, int index, const std::string& source,
                                            std::span<const FormatArg> args) {
    return source + "\n\n" + FormatCatalogueText(tag, index, args);
}

int ErrorMessageHandler::ShowException(const BasicException& e, const std::string& source) {
    return ShowErrorMessage(e.what(), source);
}

// "Bad" and "Bad\n" both become "Bad\n\n" plus the time line. The empty() test must come first,
// since back() on an empty string is undefined.
std::string ErrorMessageHandler::MakeDialogText(const std::string& message) {
    std::string text = message;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text + "\n" + MakeTimeUserVersionLine();
}

int ErrorMessageHandler::ShowErrorMessage(const std::string& message, const std::string& source) {
    ErrorMessageHandler& handler = theErrorMessageHandler();
    const std::string text = MakeDialogText(message);

    // Logged before the dialog opens, so the error is on record while the box waits and also when
    // the answer ends the process.
    theFlightRecorder().Log(FlightRecorder::Errors, "Error in: %s", source);
    theFlightRecorder().Log(FlightRecorder::Errors, "%s", text);
    const int answer = handler.m_dialog ? handler.m_dialog(source, text) : ShowStandardDialog(source, text);

    switch (answer) {
    case Quit:
        theFlightRecorder().Log(FlightRecorder::Errors, "Action: Quit");
        theFlightRecorder().Log(FlightRecorder::SystemTrace,
                                "Quit button for the ShowErrorMessage() clicked... Signalling Termination...\n");
        // Calling an empty std::function throws std::bad_function_call; without a handler, Quit is
        // merely returned to the caller.
        if (handler.m_quitHandler)
            handler.m_quitHandler();
        return Quit;
    case BrutalAbort:
        theFlightRecorder().Log(FlightRecorder::Errors, "Action: Brutal Abort");
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "Dozare, BRUTAL ABORT!!!!!!!");
        // At once, without the program's shutdown (exit code 0xFFFFFFFF).
        std::_Exit(-1);
    // An installed dialog may return any int: whatever is neither 1 nor 2 counts as Continue.
    default: theFlightRecorder().Log(FlightRecorder::Errors, "Action: Continue"); return Continue;
    }
}

platform::DialogAnswer ShowLoggedMessageBox(const platform::MessageBoxRequest& request) {
    theFlightRecorder().Log(FlightRecorder::Errors, "Message box: %s", request.caption);
    theFlightRecorder().Log(FlightRecorder::Errors, "%s", request.text);
    const platform::DialogAnswer answer = platform::ShowMessageBox(request);
    theFlightRecorder().Log(FlightRecorder::Errors, "Answer: %s", platform::DialogAnswerName(answer));
    return answer;
}
