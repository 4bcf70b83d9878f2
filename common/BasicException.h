#pragma once
// Base of every exception of the engine: one message text.
#include <exception>
#include <string>

class BasicException : public std::exception {
public:
    BasicException() = default;
    explicit BasicException(std::string message) : m_message(std::move(message)) {}
    BasicException(const BasicException&) = default;
    BasicException& operator=(const BasicException&) = default;
    ~BasicException() override = default;

    // The message text, or an empty text; never null.
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const noexcept { return m_message; }

protected:
    void SetMessage(std::string message) { m_message = std::move(message); }

private:
    std::string m_message;
};
