#pragma once

#include <type_traits>

// The compiler we build with (GCC 12) hands the operand of `co_return` to the promise as an
// rvalue even when it names a member, a shared state or a reference, not only a local: so
// `co_return m_cache;` or `co_return flight->result;` moves the value out and leaves the source
// empty for the next reader. Such values go back through copyOf(), which returns a temporary
// copy and leaves the source whole. Locals need no wrapper.
template <class T>
std::decay_t<T> copyOf(const T &value)
{
    return value;
}
