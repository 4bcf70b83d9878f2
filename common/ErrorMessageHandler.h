#pragma once
// Every error that reaches the user goes through the error message handler:
// a catalogue message (tag and index, with printf-style arguments), a fixed
// text or a caught exception's text is shown in the error dialog, whose
// buttons go on ("&Continue"), quit in order ("&Quit") or end the process at
// once ("Brutal &Abort"). The handler also builds the message texts the
// engine's exceptions carry (Format).
#include "common/BasicException.h"
#include "common/TextFormat.h"
#include "platform/MessageBox.h"

#include <functional>
#include <string>

class ErrorMessageHandler {
public:
    // The error dialog's answers.
    enum Answer { Continue = 0, Quit = 1, BrutalAbort = 2 };

    // Shows the dialog: title and text (lines ended by "\n") in, answer out.
    // The default is a platform message box with the three buttons.
    using Dialog = std::function<int(const std::string& title, const std::string& text)>;

    // The source, "\n\n" and catalogue string (tag, index) formatted with
    // args: the message of the engine's exceptions. Throws Catalogue::Err
    // when the tag or index is missing.
    template <class... A>
    static std::string Format(const std::string& tag, int index, const std::string& source, const A&... args) {
        const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
        return FormatArgs(tag, index, source, std::span<const FormatArg>(list.data(), list.size()));
    }
    static std::string FormatArgs(const std::string& tag, int index, const std::string& source,
                                  std::span<const FormatArg> args);

    // Formats catalogue string (tag, index) with args and shows it under
    // source. Catalogue errors are thrown to the caller; nothing is shown.
    template <class... A>
    static int Show(const std::string& tag, int index, const std::string& source, const A&... args) {
        const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
        return ShowErrorMessage(FormatCatalogueText(tag, index, std::span<const FormatArg>(list.data(), list.size())),
                                source);
    }

    // Shows a fixed printf-style text (not from the catalogue).
    template <class... A>
    static int ShowText(std::string_view format, const std::string& source, const A&... args) {
        return ShowErrorMessage(FormatTextLimited(kTextLimit, format, args...), source);
    }

    static int ShowException(const BasicException& e, const std::string& source);

    // The error dialog: logs the source and message, shows the dialog text
    // (the message, an empty line, the time line), logs the button chosen and
    // acts on it: Quit calls the quit handler, Brutal Abort ends the process.
    // Answers the button (0 Continue, 1 Quit; Brutal Abort never returns).
    static int ShowErrorMessage(const std::string& message, const std::string& source);

    // The message, with a line end added when it has none, an empty line and
    // the time, user and version line.
    static std::string MakeDialogText(const std::string& message);

    // Catalogue string (tag, index) formatted with args (at most 4,095 bytes).
    static std::string FormatCatalogueText(const std::string& tag, int index, std::span<const FormatArg> args);

    // The platform box with the three buttons, answered as above; the main
    // window's dialog wraps it with what the display needs around a box.
    static int ShowStandardDialog(const std::string& title, const std::string& text);

    // The dialog that shows error messages (the main window's, once it exists).
    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    // What the "&Quit" answer does: asks the program to shut down in order.
    void SetQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

private:
    static constexpr std::size_t kTextLimit = 4095;

    Dialog m_dialog;
    std::function<void()> m_quitHandler;
};

// The handler of the program, made on first use.
ErrorMessageHandler& theErrorMessageHandler();

// A platform message box whose caption, text and answer are also logged
// (category 1), for the engine's other boxes (yes/no questions and prompts).
platform::DialogAnswer ShowLoggedMessageBox(const platform::MessageBoxRequest& request);
