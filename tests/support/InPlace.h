#pragma once
// Puts a value of the test's own in a global's place for the guard's life;
// the global's own value waits in the guard and comes back after, when the
// test's value goes.
#include <utility>

template <class T>
class InPlace {
public:
    InPlace(T& global, T value) : m_global(global), m_kept(std::exchange(global, std::move(value))) {}
    ~InPlace() { m_global = std::move(m_kept); }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;

private:
    T& m_global;
    T m_kept;
};
