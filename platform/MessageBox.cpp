#include "platform/MessageBox.h"

#include <SDL.h>
#ifdef OMB_HAVE_X11
#include <SDL_syswm.h>
#endif

#include "platform/DialogLayout.h"
#include "platform/MessageBoxFont.h"
#include "platform/MessageQueue.h"
#include "platform/ScrollingMessageBox.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kNames[] = {"ok", "cancel", "yes", "no", "retry", "abort", "ignore", "continue", "quit"};

struct AnswerQueue {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::string> words;
    std::size_t next = 0;

    void LoadLocked() {
        words.clear();
        next = 0;
        loaded = true;
        const char* value = std::getenv("OMB_DIALOG_ANSWERS");
        if (!value)
            return;
        std::string word;
        for (const char* p = value;; ++p) {
            if (*p == ',' || *p == '\0') {
                // Blanks around a word are not part of it.
                auto first = word.find_first_not_of(" \t");
                auto last = word.find_last_not_of(" \t");
                words.push_back(first == std::string::npos ? std::string() : word.substr(first, last - first + 1));
                word.clear();
                if (*p == '\0')
                    break;
            } else {
                word.push_back(*p);
            }
        }
    }

    // The next word, or nothing when all are used.
    std::optional<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!loaded)
            LoadLocked();
        if (next >= words.size())
            return std::nullopt;
        return words[next++];
    }
};

AnswerQueue& Answers() {
    static AnswerQueue queue;
    return queue;
}

bool Offers(const MessageBoxRequest& request, DialogAnswer answer) {
    for (const auto& button : request.buttons)
        if (button.answer == answer)
            return true;
    return false;
}

DialogAnswer LosesNothing(const MessageBoxRequest& request) {
    if (request.headlessAnswer)
        return *request.headlessAnswer;
    for (DialogAnswer answer :
         {DialogAnswer::Continue, DialogAnswer::Cancel, DialogAnswer::No, DialogAnswer::Ignore, DialogAnswer::Ok})
        if (Offers(request, answer))
            return answer;
    return request.buttons.empty() ? DialogAnswer::Ok : request.buttons.front().answer;
}

MessageBoxResult HeadlessAnswer(const MessageBoxRequest& request, bool checked) {
    while (auto word = Answers().Take()) {
        // Ticks come before the button's word, as a person ticks first.
        if (*word == kTickAnswer && request.checkBox) {
            if (request.checkBox->enabled)
                checked = true;
            continue;
        }
        auto answer = DialogAnswerFromName(*word);
        if (answer && (Offers(request, *answer) || request.buttons.empty()))
            return {*answer, checked};
        std::fprintf(stderr, "Dialog answer \"%s\" does not fit this box; taking the default\n", word->c_str());
        break;
    }
    return {LosesNothing(request), checked};
}

std::string WithoutAccessKeys(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;  // "&&" shows one "&"
        }
        shown.push_back(text[i]);
    }
    return shown;
}

SDL_Window* OwnerOf(const MessageBoxRequest& request) {
    HWND owner = request.owner ? request.owner : GetMainWindow();
    // A box made the child of a hidden window may stay hidden with it.
    if (!SystemWindow::IsWindow(owner) || !owner->IsShown())
        return nullptr;
    return static_cast<SDL_Window*>(owner->SystemHandle());
}

// The box's text and button texts as shown. The check box is a line under
// the text that shows its state, with a button that flips it: a button
// showing the state itself would be the widest by far, and every button of
// the row is made as wide as the widest.
DialogContent Content(const MessageBoxRequest& request, const std::vector<MessageBoxButton>& buttons, bool hasToggle) {
    DialogContent content;
    content.text = request.text;
    if (!content.text.empty() && content.text.back() != '\n')
        content.text += '\n';
    for (const auto& button : buttons)
        content.buttons.push_back(WithoutAccessKeys(button.text));
    if (hasToggle)
        content.buttons.push_back(WithoutAccessKeys(request.checkBox->text));
    return content;
}

std::string CheckBoxFooter(const MessageBoxCheckBox& checkBox, bool checked) {
    return std::string("\n") + (checked ? "[x] " : "[ ] ") + WithoutAccessKeys(checkBox.text) + "\n";
}

// The room a box has on the smallest screen: the system centres a box over
// its owner, or on the screen when it has none.
TextExtent RoomFor(SDL_Window* owner) {
    if (!owner)
        return {kDialogMaxWidth, kDialogMaxHeight};
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(owner, &left, &top);
    SDL_GetWindowSize(owner, &width, &height);
    return DialogRoomOver(left, top, width, height);
}

// The system's own box with this content; false when no window could be
// shown. chosen is the button's index, -1 when closed without one.
bool ShowSystemBox(const MessageBoxRequest& request, const std::vector<MessageBoxButton>& buttons,
                   const DialogContent& content, SDL_Window* owner, int& chosen) {
    const std::vector<std::string>& texts = content.buttons;
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        if (i < buttons.size() && buttons[i].isDefault)
            b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i < buttons.size() && buttons[i].isEscape)
            b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        b.buttonid = static_cast<int>(i);
        b.text = texts[i].c_str();
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    switch (request.icon) {
    case MessageBoxIcon::Information: box.flags = SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxIcon::Warning: box.flags = SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Error: box.flags = SDL_MESSAGEBOX_ERROR; break;
    }
#if SDL_VERSION_ATLEAST(2, 0, 12)
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    box.window = owner;
    box.title = request.caption.c_str();
    box.message = content.text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    chosen = -1;
    return SDL_ShowMessageBox(&box, &chosen) == 0;
}

// A box's answer before any box was shown (buttons count from 0, and -1 is
// a box closed without one).
constexpr int kNotShownYet = -2;

// The owner's window as the system knows it (0 when there is none).
unsigned long SystemWindowOf(SDL_Window* owner) {
#ifdef OMB_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (owner && SDL_GetWindowWMInfo(owner, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
#endif
    (void)owner;
    return 0;
}

// What our own box shows of a request.
ScrollingBoxContent ScrollingContent(const MessageBoxRequest& request, const std::vector<MessageBoxButton>& buttons,
                                     const DialogContent& content, const std::string& footer) {
    ScrollingBoxContent box{request.caption, content.text, footer, content.buttons, -1, -1};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].isDefault)
            box.defaultButton = static_cast<int>(i);
        if (buttons[i].isEscape)
            box.escapeButton = static_cast<int>(i);
    }
    return box;
}

// Shows the box until a button other than the check box's is pressed; the
// check box's button flips its state and shows the box again. What the
// system's box would show whole it shows; a text it would cut, or a button
// text, goes to our own box, which scrolls.
std::optional<MessageBoxResult> ShowWithSdl(const MessageBoxRequest& request) {
    std::vector<MessageBoxButton> buttons = request.buttons;
    if (buttons.empty())
        buttons.push_back({DialogAnswer::Ok, "OK", true, true});
    const bool hasToggle = request.checkBox && request.checkBox->enabled;
    const int toggleId = static_cast<int>(buttons.size());
    bool checked = request.checkBox && request.checkBox->checked;
    SDL_Window* owner = OwnerOf(request);
    const TextExtent room = RoomFor(owner);
    int topLine = 0;
    for (;;) {
        DialogContent content = Content(request, buttons, hasToggle);
        const std::string footer = hasToggle ? CheckBoxFooter(*request.checkBox, checked) : std::string();
        int chosen = kNotShownYet;
        std::unique_ptr<MessageBoxFont> font = MessageBoxFont::Open();
        if (font) {
            const DialogContent fitted = FitDialog(
                content, footer, [&font](const std::string& text) { return font->Measure(text); }, room.width,
                room.height);
            if (fitted.text != content.text + footer || fitted.buttons != content.buttons) {
                // When ours cannot be shown, the system's shows what fits.
                if (const std::optional<int> answer =
                        ShowScrollingBox(ScrollingContent(request, buttons, content, footer), *font,
                                         SystemWindowOf(owner), room, topLine))
                    chosen = *answer;
            }
            content = fitted;
            font.reset();
        } else {
            content.text += footer;
        }
        if (chosen == kNotShownYet && !ShowSystemBox(request, buttons, content, owner, chosen))
            return std::nullopt;
        if (hasToggle && chosen == toggleId) {
            checked = !checked;
            continue;
        }
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= buttons.size())
            return MessageBoxResult{LosesNothing(request), checked};  // closed without a button
        return MessageBoxResult{buttons[static_cast<std::size_t>(chosen)].answer, checked};
    }
}

// A modal box takes what is pressed while it is open, as the system's modal
// loop hands the main window's keys to a window procedure that ignores
// Ctrl+Break inside it: a Ctrl+Break (or the interrupt signal that stands
// for it) that came while the box was open must not open the quit box
// again once this one is gone.
void DropControlBreakPresses() {
    MainMessageQueue().RemoveIf([](const MSG& message) {
        return message.message == WM_KEYDOWN && message.wParam == static_cast<std::uintptr_t>(VK_CANCEL);
    });
}

}  // namespace

const char* DialogAnswerName(DialogAnswer answer) { return kNames[static_cast<int>(answer)]; }

std::optional<DialogAnswer> DialogAnswerFromName(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (name == kNames[i])
            return static_cast<DialogAnswer>(i);
    return std::nullopt;
}

bool IsHeadless() {
    const char* driver = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && display[0]) && !(wayland && wayland[0]);
}

void ResetDialogAnswers() {
    auto& queue = Answers();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.LoadLocked();
}

MessageBoxResult ShowMessageBoxWithCheckBox(const MessageBoxRequest& request) {
    std::optional<MessageBoxResult> result;
    if (!IsHeadless())
        result = ShowWithSdl(request);
    if (!result)
        result = HeadlessAnswer(request, request.checkBox && request.checkBox->checked);
    DropControlBreakPresses();
    std::string checkLine;
    if (request.checkBox)
        checkLine = std::string(result->checked ? "[x] " : "[ ] ") + WithoutAccessKeys(request.checkBox->text) + "\n";
    std::fprintf(stderr, "Dialog: %s\n%s\n%sAnswer: %s\n", request.caption.c_str(), request.text.c_str(),
                 checkLine.c_str(), DialogAnswerName(result->answer));
    std::fflush(stderr);
    return *result;
}

DialogAnswer ShowMessageBox(const MessageBoxRequest& request) { return ShowMessageBoxWithCheckBox(request).answer; }

}  // namespace platform
