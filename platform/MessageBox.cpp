#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (DialogAnswer answer : {DialogAnswer::Continue, DialogAnswer::Cancel, DialogAnswer::No,
                                DialogAnswer::Ignore, DialogAnswer::Ok})
        if (Offers(request, answer))
            return answer;
    return request.buttons.empty() ? DialogAnswer::Ok : request.buttons.front().answer;
}

DialogAnswer HeadlessAnswer(const MessageBoxRequest& request) {
    if (auto word = Answers().Take()) {
        auto answer = DialogAnswerFromName(*word);
        if (answer && (Offers(request, *answer) || request.buttons.empty()))
            return *answer;
        std::fprintf(stderr, "Dialog answer \"%s\" does not fit this box; taking the default\n", word->c_str());
    }
    return LosesNothing(request);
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

std::optional<DialogAnswer> ShowWithSdl(const MessageBoxRequest& request) {
    std::vector<MessageBoxButton> buttons = request.buttons;
    if (buttons.empty())
        buttons.push_back({DialogAnswer::Ok, "OK", true, true});
    std::vector<std::string> texts;
    texts.reserve(buttons.size());
    for (const auto& button : buttons)
        texts.push_back(WithoutAccessKeys(button.text));
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        if (buttons[i].isDefault)
            b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].isEscape)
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
    box.window = nullptr;
    box.title = request.caption.c_str();
    box.message = request.text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0)
        return std::nullopt;  // no window could be shown
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= buttons.size())
        return LosesNothing(request);  // the box was closed without a button
    return buttons[static_cast<std::size_t>(chosen)].answer;
}

}  // namespace

const char* DialogAnswerName(DialogAnswer answer) {
    return kNames[static_cast<int>(answer)];
}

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

DialogAnswer ShowMessageBox(const MessageBoxRequest& request) {
    std::optional<DialogAnswer> answer;
    if (!IsHeadless())
        answer = ShowWithSdl(request);
    if (!answer)
        answer = HeadlessAnswer(request);
    std::fprintf(stderr, "Dialog: %s\n%s\nAnswer: %s\n", request.caption.c_str(), request.text.c_str(),
                 DialogAnswerName(*answer));
    std::fflush(stderr);
    return *answer;
}

}  // namespace platform
