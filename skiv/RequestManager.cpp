/*
 * Answers script requests that reach the engine through a shared data area. HandleIncoming copies
 * the request out, lets Answer split it and pass the source to a ScriptRunner, and collects the
 * output in a ReplyStream over a separate buffer; only the finished, zero-terminated reply goes
 * back to the area. Serve takes the same path for a request held in memory. A shared counter keeps
 * HandleIncoming from starting a second request while one is under way.
 */
#include "skiv/RequestManager.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"

int RequestManager::ourRequestsBeingHandled = 0;

// The ostream base is built before m_buffer, so it starts without a buffer, which sets badbit; the
// rdbuf call then attaches the buffer and clears that state.
RequestManager::ReplyStream::ReplyStream(char* data, std::size_t dataSize)
    : std::ostream(nullptr), m_buffer(data, dataSize > 0 ? dataSize - 1 : 0) {
    rdbuf(&m_buffer);
}

// Writing past the capacity sets an error bit that would make the stream drop later output, so
// emptying the buffer alone is not enough.
void RequestManager::ReplyStream::Rewind() {
    m_buffer.Rewind();
    clear();
}

std::size_t RequestManager::ReplyStream::Written() const { return m_buffer.Written(); }

std::size_t RequestManager::ReplyStream::Terminate() {
    flush();
    *m_buffer.End() = '\0';
    return m_buffer.Written() + 1;
}

namespace {

bool EndsFirstLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

}  // namespace

// The value is capped after every digit, so the next multiplication cannot overflow, and at
// INT_MAX + 1 so that -2147483648 survives; a larger positive number ends as INT_MAX.
int RequestManager::LeadingNumber(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    long long value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (word[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : std::min<long long>(value, INT_MAX);
    return static_cast<int>(value);
}

// A blank at the start of the line gives an empty first word. After the words at most one line
// ending is skipped (CR, LF or CR LF), so further empty lines stay in the source.
void RequestManager::SplitRequest(const std::string& request, std::vector<std::string>& words, std::string& source) {
    words.clear();
    const char* p = request.c_str();
    while (!EndsFirstLine(*p)) {
        std::string& word = words.emplace_back();
        while (!EndsFirstLine(*p) && *p != '\t' && *p != ' ')
            word += *p++;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    if (*p == '\r')
        ++p;
    if (*p == '\n')
        ++p;
    source = p;
}

// The runner answers true for success and this method true for an error, hence the negations. An
// unknown word leaves the reply empty and does not count as an error.
bool RequestManager::Answer(const std::string& request, ReplyStream& reply, ScriptRunner& runner) {
    std::vector<std::string> words;
    std::string source;
    SplitRequest(request, words, source);
    // A first line without words is answered as an unknown word.
    const std::string command = words.empty() ? std::string() : words[0];
    if (command == "execute" || command == "iscr")
        return !runner.Execute(source, reply);
    if (command == "scrp") {
        if (words.size() < 5) {
            reply.Rewind();
            reply << theCatalogue().Get("script_error", scriptErrorScrpArguments);
            return true;
        }
        return !runner.Install(LeadingNumber(words[1]), LeadingNumber(words[2]), LeadingNumber(words[3]),
                               LeadingNumber(words[4]), source, reply);
    }
    return false;
}

int RequestManager::Serve(const std::string& request, std::string& replyText, ScriptRunner& runner) {
    // Only what the reply writes is read back: the area is not cleared
    // first, which for a megabyte a request cost more than most answers.
    const std::unique_ptr<char[]> area(new char[kEngineDataSize]);
    ReplyStream reply(area.get(), kEngineDataSize);
    const bool error = Answer(std::string(request.c_str()), reply, runner);
    const std::size_t length = reply.Terminate();
    replyText.assign(area.get(), length > 0 ? length - 1 : 0);
    return error ? 1 : 0;
}

void RequestManager::HandleIncoming(RequestArea& area) {
    std::unique_ptr<ScriptRunner> runner = MakeRequestScriptRunner();
    HandleIncoming(area, *runner);
}

void RequestManager::HandleIncoming(RequestArea& area, ScriptRunner& runner) {
    static const std::string kSource = "RequestManager::HandleIncoming";
    if (ourRequestsBeingHandled > 0) {
        ErrorMessageHandler::Show("script_error", scriptErrorRequestWhileBusy, kSource);
        return;
    }
    char* data = area.GetData();
    // Only the size this engine made is trusted, never the header's word.
    const std::size_t dataSize = static_cast<std::size_t>(area.GetDataSize());
    if (!data || dataSize == 0)
        return;
    ++ourRequestsBeingHandled;
    // The request ends at its first zero byte or at the end of the area.
    const std::string request(data, strnlen(data, dataSize));
    try {
        // The reply is made aside: the area holds the request until the
        // reply is put in its place.
        std::unique_ptr<char[]> replyArea(new char[dataSize]);
        ReplyStream reply(replyArea.get(), dataSize);
        const bool error = Answer(request, reply, runner);
        const std::size_t length = reply.Terminate();
        // The original request goes along so that SendReply can tell whether the area still holds
        // it.
        area.SendReply(request, std::string_view(replyArea.get(), length), static_cast<int>(length), error ? 1 : 0);
    } catch (const BasicException& e) {
        area.SendReply(request, std::string_view("", 1), 0, 1);
        // The count drops before the message is shown, so a request arriving meanwhile is not
        // refused as busy.
        --ourRequestsBeingHandled;
        ErrorMessageHandler::ShowException(e, kSource);
        return;
    } catch (...) {
        area.SendReply(request, std::string_view("", 1), 0, 1);
        --ourRequestsBeingHandled;
        ErrorMessageHandler::ShowText("NLE0005: Unknown exception caught in request manager", kSource);
        return;
    }
    --ourRequestsBeingHandled;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
