#pragma once
// Serves the requests of outside tools that arrive in the shared block: the
// first line's words choose what is done with the script source after it,
// and the reply is written back over the request.
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// Where a request arrives: the data area of the shared block, the size of the
// area as the engine made it, and the sending of the reply.
class RequestArea {
public:
    virtual char* GetData() const = 0;
    virtual int GetDataSize() const = 0;
    // Writes the reply (its bytes as they are to stand in the area) over the
    // request it answers, stores its length and result code and wakes the
    // client; but only while the area still holds that request. A client of
    // the first layout may have written another one over it meanwhile (its
    // sender having given up): nothing is then written or signalled, and the
    // request there is served at its own wake.
    virtual void SendReply(std::string_view request, std::string_view replyBytes, int length, int resultCode) = 0;

protected:
    ~RequestArea() = default;
};

class RequestManager {
public:
    // The size of the data area the engine makes for requests and replies.
    static constexpr std::size_t kEngineDataSize = 1048576;

    // An output stream over the block's data area. It holds at most one byte
    // less than the area, so the final zero always fits inside it.
    class ReplyStream : public std::ostream {
    public:
        ReplyStream(char* data, std::size_t dataSize);
        // Discards everything written so far.
        void Rewind();
        // Bytes written since the last rewind (the final zero not counted).
        std::size_t Written() const;
        // Writes the final zero after the text; answers the reply's length,
        // the zero included.
        std::size_t Terminate();

    private:
        class Buffer : public std::streambuf {
        public:
            Buffer(char* data, std::size_t capacity) : m_data(data), m_capacity(capacity) { Rewind(); }
            void Rewind() { setp(m_data, m_data + m_capacity); }
            std::size_t Written() const { return static_cast<std::size_t>(pptr() - pbase()); }
            char* End() const { return pptr(); }

        private:
            char* m_data;
            std::size_t m_capacity;
        };
        Buffer m_buffer;
    };

    // Compiles and runs the scripts of requests, writing what the tool is
    // to read into the reply stream.
    class ScriptRunner {
    public:
        virtual ~ScriptRunner() = default;
        // "execute" and "iscr": compiles the source and runs it at once; its
        // output is the reply. False when the reply reports an error.
        virtual bool Execute(const std::string& source, ReplyStream& reply) = 0;
        // "scrp": compiles the source and installs it as the event script of
        // the classifier. False when the reply reports an error.
        virtual bool Install(int family, int genus, int species, int event, const std::string& source,
                             ReplyStream& reply) = 0;
    };

    // Serves the request in the block and sends the result.
    static void HandleIncoming(RequestArea& area);
    static void HandleIncoming(RequestArea& area, ScriptRunner& runner);

    // The words of the request's first line, and the script source after it.
    static void SplitRequest(const std::string& request, std::vector<std::string>& words, std::string& source);
    // Does what the request's first word asks and writes the reply text
    // (without its final zero); true when the reply reports an error.
    static bool Answer(const std::string& request, ReplyStream& reply, ScriptRunner& runner);
    // Serves a request held in memory as the engine serves one from its
    // block (up to its first zero byte, the reply within a data area of the
    // engine's size): writes the reply text without its final zero and
    // answers the result code, 0 or 1. A BasicException goes to the caller.
    static int Serve(const std::string& request, std::string& replyText, ScriptRunner& runner);
    // A number word of a request or script file: leading digits with an
    // optional sign, 0 when there are none, kept within int.
    static int LeadingNumber(const std::string& word);

private:
    // Requests being handled: 0, or 1 while one is (a second one arriving
    // meanwhile, through the single-step wait, is refused).
    static int ourRequestsBeingHandled;
};

// The runner the engine uses for requests.
std::unique_ptr<RequestManager::ScriptRunner> MakeRequestScriptRunner();
